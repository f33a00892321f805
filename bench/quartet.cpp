// The band of mode 6 on the phone screen: the game's CPU for one frame with all nine layers playing
// (update plus draw submission; the batcher's flush, where llvmpipe rasterises, is left out), the same
// during a firework show with its steady confetti, and the cost of mixing the band's ten streamed
// tracks, as a share of one core.
//   bench_quartet
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/game.h"
#include "bench/support/bench_game.h"
#include "core/game.h"
#include "core/global.h"
#include "engine/app/engine.h"
#include "engine/app/gfx_screen.h"
#include "engine/app/particle_art.h"
#include "engine/app/skeleton_art.h"
#include "engine/app/world.h"
#include "engine/audio/audio.h"
#include "engine/gfx/batcher.h"
#include "engine/io/log.h"
#include "games/quartet/quartet_buttons.h"
#include "games/quartet/quartet_ctl.h"
#include "phone/btn.h"

namespace {

struct BandOnStage : bench::BenchGame {
  BandOnStage() : BenchGame("quartet", {.mode = 6}) {
    global.current_mod = "en";
    // The curtain opens; then every layer goes on, as nine key presses would switch them.
    for (int i = 0; i < 120; ++i) engine->run_frame();
    for (int d = 1; d <= 9; ++d)
      if (auto* key = key_with_digit(d)) band()->key_pressed(*key);
    for (int i = 0; i < 60; ++i) engine->run_frame();
  }
  quartet_ctl* band() { return engine->world().first<quartet_ctl>(); }
  // Keeps a show going: a new one starts as soon as the last has ended.
  void keep_fireworks() {
    auto* button = engine->world().first<quartet_firework_btn>();
    if (button && !button->active) {
      button->active = true;
      band()->start_fireworks();
    }
  }
  // One frame's game CPU: the update callbacks, the skeletons' and particles' advance, the draw calls.
  void frame(benchmark::State& state) {
    auto& w = engine->world();
    auto* batcher = engine->batcher();
    w.run_begin_step();
    w.run_timers();
    w.run_step();
    w.run_end_step();
    engine->skeletons().step_all();
    batcher->begin_frame();
    w.run_draw();
    w.run_draw_overlay();
    state.PauseTiming();
    batcher->flush();
    game::audio().advance_headless();
    state.ResumeTiming();
  }
};

void BM_QuartetStage(benchmark::State& state) {
  BandOnStage stage;
  const bool show = state.range(0) == 1;
  if (show)
    for (int i = 0; i < 120; ++i) {
      stage.keep_fireworks();
      stage.engine->run_frame();  // the confetti reaches its steady thousand
    }
  int particles = 0;
  for (auto _ : state) {
    if (show) stage.keep_fireworks();
    stage.frame(state);
  }
  for (auto* host : stage.engine->world().by_kind("particle_system"))
    if (auto* s = eng::find_particles(stage.engine->world(), host->id())) particles += s->count();
  state.counters["layers_on"] = static_cast<double>(stage.band()->any_growth_play() ? 9 : 0);
  state.counters["confetti"] = particles;
}
BENCHMARK(BM_QuartetStage)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The ten streamed tracks of song 0 in one looping group, all audible, mixed one game frame at a
// time: CPU time over the audio time it makes.
void BM_QuartetMix(benchmark::State& state) {
  eng::audio::Audio audio;
  eng::audio::Group group = audio.create_group(true);
  for (int i = 0; i <= 9; ++i) {
    const std::string name = i == 0 ? "quartet_0" : "quartet_" + std::to_string(i) + "_0";
    const int track = audio.group_add(group, audio.load_builtin(name));
    if (track >= 0) audio.group_set_gain(group, track, 1);
  }
  audio.group_play(group);
  int64_t frames = 0;
  const auto t0 = std::clock();
  for (auto _ : state) {
    audio.advance_headless();
    frames += eng::audio::Audio::kFramesPerGameFrame;
  }
  const double cpu = static_cast<double>(std::clock() - t0) / CLOCKS_PER_SEC;
  state.counters["core_share"] = cpu / (static_cast<double>(frames) / eng::audio::kRate);
  state.counters["tracks"] = audio.group_tracks(group);
}
BENCHMARK(BM_QuartetMix)->Iterations(600)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
