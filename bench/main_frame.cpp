// The cost of one frame of the phone screen with the keypad and widgets: the game's update and its
// draw submission (the batcher's flush, where llvmpipe rasterises on this CPU, is timed apart), and
// the frames from a key press to the start of its sound.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <utility>

#include "app/game.h"
#include "bench/support/bench_game.h"
#include "core/global.h"
#include "engine/app/engine.h"
#include "engine/app/gfx_screen.h"
#include "engine/gfx/batcher.h"
#include "engine/io/log.h"
#include "engine/io/records.h"
#include "phone/panel.h"

namespace {
struct Phone : bench::BenchGame {
  explicit Phone(int mode) : BenchGame("main_frame", {.mode = mode}) {
    // The left panel peeks out over the first column at the start of a run: measure once both rest.
    for (int i = 0; i < 3600 && !(i > 0 && side_panels_at_rest()); ++i) engine->run_frame();
  }
};

// The whole frame as the loop runs it, rasterisation by llvmpipe included (wall time; its threads'
// CPU is not counted on this one).
void BM_MainFrame(benchmark::State& state) {
  Phone phone(static_cast<int>(state.range(0)));
  for (auto _ : state) phone.engine->run_frame();
}
BENCHMARK(BM_MainFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The game's draw submission: every entity's draw calls into the batcher, without the flush that
// hands the batch to the GPU.
void BM_MainDrawSubmit(benchmark::State& state) {
  Phone phone(static_cast<int>(state.range(0)));
  auto& w = phone.engine->world();
  auto* batcher = phone.engine->batcher();
  for (auto _ : state) {
    batcher->begin_frame();
    w.run_draw();
    w.run_draw_overlay();
    state.PauseTiming();
    batcher->flush();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MainDrawSubmit)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// Only the game's side: the update callbacks of one frame, without drawing.
void BM_MainUpdate(benchmark::State& state) {
  Phone phone(1);
  auto& w = phone.engine->world();
  for (auto _ : state) {
    w.run_begin_step();
    w.run_timers();
    w.run_step();
    w.run_end_step();
  }
}
BENCHMARK(BM_MainUpdate)->Unit(benchmark::kMicrosecond);

// Frames from the press of key 1 to the frame in which its sound starts (0 = the frame of the press).
void BM_KeyToSound(benchmark::State& state) {
  Phone phone(static_cast<int>(state.range(0)));
  long press = -1, heard = -1;
  eng::records::set_sink(eng::records::Channel::Sounds, [&](const nlohmann::json& r) {
    if (heard < 0 && press >= 0 && r["op"] == "play" && r["name"] != "snd_click")
      heard = r["frame"].get<long>();
  });
  double frames = 0;
  long n = 0;
  for (auto _ : state) {
    heard = -1;
    phone.at_frame_start = [&] {
      press = phone.engine->frame();
      phone.engine->input().touch_down(0, {96, 377});
    };
    phone.engine->run_frame();
    phone.at_frame_start = [&] { phone.engine->input().touch_up(0, std::nullopt); };
    for (int i = 0; i < 3 && heard < 0; ++i) phone.engine->run_frame();
    for (int i = 0; i < 90; ++i) phone.engine->run_frame();  // let the sound end
    if (heard < 0) {
      state.SkipWithError("the key press started no sound");
      break;
    }
    frames += static_cast<double>(heard - press);
    ++n;
  }
  eng::records::clear_sinks();
  state.counters["frames_to_sound"] = frames / static_cast<double>(std::max(n, 1L));
}
BENCHMARK(BM_KeyToSound)->Arg(0)->Arg(1)->Arg(2)->Iterations(5)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
