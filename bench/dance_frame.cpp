// The cost of one frame of each dance 20 s in (the new-year dance with its sparks burning): the game's
// update (timers, steps, skeleton animation, particles) and its draw submission, the batcher's flush
// (where llvmpipe rasterises) timed apart; and the memory over the eight dances played ten times.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "app/game.h"
#include "bench/support/bench_game.h"
#include "core/global.h"
#include "engine/app/engine.h"
#include "engine/app/gfx_screen.h"
#include "engine/app/skeleton_art.h"
#include "engine/gfx/batcher.h"
#include "engine/io/log.h"

namespace {
struct Stage : bench::BenchGame {
  Stage() : BenchGame("dance_frame", {.mode = 1}) { run(30); }
  void dance(int id, int frames) {
    global.dance_id = id;
    engine->world().go_to("dance");
    run(frames);
  }
};

double micros(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::micro>(d).count();
}

// 600 frames of dance d, 20 s after its music began; p50 and max of update plus submission.
void BM_DanceFrame(benchmark::State& state) {
  Stage stage;
  const int id = static_cast<int>(state.range(0));
  stage.dance(id, 250 + 20 * 60);
  auto& w = stage.engine->world();
  auto* batcher = stage.engine->batcher();
  std::vector<double> update, submit, total;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    w.run_begin_step();
    w.run_timers();
    w.run_step();
    stage.engine->skeletons().step_all();
    w.run_end_step();
    auto t1 = std::chrono::steady_clock::now();
    batcher->begin_frame();
    w.run_draw();
    w.run_draw_overlay();
    auto t2 = std::chrono::steady_clock::now();
    state.PauseTiming();
    batcher->flush();
    state.ResumeTiming();
    update.push_back(micros(t1 - t0));
    submit.push_back(micros(t2 - t1));
    total.push_back(micros(t2 - t0));
  }
  auto p50 = [](std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  state.counters["update_p50_us"] = p50(update);
  state.counters["submit_p50_us"] = p50(submit);
  state.counters["p50_us"] = p50(total);
  state.counters["max_us"] = *std::max_element(total.begin(), total.end());
  state.counters["dancing_skeletons"] = stage.engine->skeletons().instance_count();
  if (w.scene_name() != "dance") state.SkipWithError("the dance was over before it was measured");
}
BENCHMARK(BM_DanceFrame)->DenseRange(0, 7)->Iterations(600)->Unit(benchmark::kMicrosecond);

long resident_kb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The eight dances ten times in a row, 5 s of each and back to the phone: resident memory after the
// first round and after the last, and the skeleton instances left on the phone.
void BM_EightDancesTenTimes(benchmark::State& state) {
  Stage stage;
  long first = 0, last = 0;
  for (auto _ : state) {
    for (int round = 0; round < 10; ++round) {
      for (int id = 0; id < 8; ++id) {
        stage.dance(id, 300);
        stage.engine->world().go_to("main");
        stage.run(5);
      }
      if (round == 0) first = resident_kb();
    }
    last = resident_kb();
  }
  state.counters["rss_after_round_1_kb"] = static_cast<double>(first);
  state.counters["rss_after_round_10_kb"] = static_cast<double>(last);
  state.counters["skeleton_instances_on_phone"] = stage.engine->skeletons().instance_count();
}
BENCHMARK(BM_EightDancesTenTimes)->Iterations(1)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
