// The cost of the play games' frames: the game's update and its draw submission, run as the headless
// loop runs them (screens nobody reads are not rasterised, so llvmpipe's work is left out). The worst
// frame of the pop-it salvo, the swept board, and one busy frame of each hamster game.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "app/game.h"
#include "bench/thread_clock.h"
#include "core/global.h"
#include "engine/app/engine.h"
#include "engine/app/gfx_screen.h"
#include "engine/app/particle_art.h"
#include "engine/app/skeleton_art.h"
#include "engine/app/world.h"
#include "engine/gfx/batcher.h"
#include "engine/io/log.h"
#include "games/pop_it/pop_it_ctrl.h"
#include "games/pop_it/pop_it_item.h"

namespace {

struct Play {
  std::filesystem::path save = std::filesystem::temp_directory_path() / "dindolo_bench_play_games";
  std::unique_ptr<eng::Engine> engine;
  std::unique_ptr<Game> game;
  std::function<void()> at_frame_start;

  explicit Play(const std::string& scene) {
    eng::set_log_to_stderr(false);
    std::filesystem::remove_all(save);
    std::filesystem::create_directories(save);
    std::ofstream(save / "lang_new.ini") << "[main]\nlang=\"en\"\n";
    eng::Options o;
    o.headless = true;
    o.seed = 1;
    o.save_dir = save.string();
    o.data_dir = DINDOLO_DATA_DIR;
    o.platform = "android";
    std::string error;
    auto screen = eng::GfxScreen::open(o, &error);
    engine = std::make_unique<eng::Engine>(o);
    engine->attach_screen(std::move(screen));
    game = std::make_unique<Game>(*engine);
    engine->add_hook(eng::Phase::frame_start, [this] {
      if (at_frame_start) std::exchange(at_frame_start, nullptr)();
    });
    engine->start("main");
    global.current_mod = "en";
    // Past the start of the run, whose one-off work (the first screenshot of the phone) is not a game's.
    for (int i = 0; i < 90; ++i) engine->run_frame();
    engine->world().go_to(scene);
    for (int i = 0; i < 10; ++i) engine->run_frame();
  }
  ~Play() {
    game.reset();
    engine.reset();
    std::filesystem::remove_all(save);
  }
  eng::World& world() { return engine->world(); }

  // One frame's game CPU in milliseconds, and the draw calls it submitted.
  std::pair<double, int> timed_frame() {
    auto* batcher = engine->batcher();
    if (batcher) batcher->reset_stats();
    const double t0 = thread_cpu_ms();
    engine->run_frame();
    const double ms = thread_cpu_ms() - t0;
    return {ms, batcher ? batcher->stats().draw_calls : 0};
  }

  int live_particles() {
    int n = 0;
    world().each<eng::ParticleHost>([&](eng::ParticleHost& h) { n += h.system.count(); });
    return n;
  }
};

// Pops the last bubble of an otherwise popped board, then times each of the next 120 frames: the
// drawing fades in, 60 fireworks fly and burst, and the sky fills with stars.
void BM_PopItSalvo(benchmark::State& state) {
  double worst = 0, total = 0;
  long frames = 0;
  int peak = 0, calls_max = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto owned = std::make_unique<Play>("pop_it");
    Play& play = *owned;
    pop_it_item* last = nullptr;
    play.world().each<pop_it_item>([&](pop_it_item& b) {
      b.pop = true;
      last = &b;
    });
    last->pop = false;
    const double lx = last->x, ly = last->y;
    play.at_frame_start = [&] { play.engine->input().touch_down(0, {lx, ly}); };
    play.engine->run_frame();
    state.ResumeTiming();
    for (int i = 0; i < 120; ++i) {
      auto [ms, calls] = play.timed_frame();
      worst = std::max(worst, ms);
      total += ms;
      ++frames;
      calls_max = std::max(calls_max, calls);
      peak = std::max(peak, play.live_particles());
    }
    state.PauseTiming();
    owned.reset();
    state.ResumeTiming();
  }
  state.counters["worst_ms"] = worst;
  state.counters["mean_ms"] = total / static_cast<double>(std::max(frames, 1L));
  state.counters["particles_peak"] = peak;
  state.counters["draw_calls"] = calls_max;
}
BENCHMARK(BM_PopItSalvo)->Iterations(5)->Unit(benchmark::kMillisecond);

// A finger sweeping the board, popping about four bubbles a frame.
void BM_PopItBoard(benchmark::State& state) {
  Play play("pop_it");
  double x = 40, y = 300;
  play.at_frame_start = [&] { play.engine->input().touch_down(0, {x, y}); };
  play.engine->run_frame();
  for (auto _ : state) {
    x += 25;
    if (x > 540) {
      x = 40;
      y += 52;
      if (y > 760) {
        y = 300;
        play.world().each<pop_it_item>([](pop_it_item& b) { b.pop = false; });
      }
    }
    play.at_frame_start = [&] { play.engine->input().touch_move(0, {x, y}); };
    play.engine->run_frame();
  }
}
BENCHMARK(BM_PopItBoard)->Unit(benchmark::kMicrosecond);

// Frames of a hamster game at its busiest: `setup` runs the scene up to that moment, then each frame of
// `frames` is timed; the counter is the worst of them.
void hamster_frames(benchmark::State& state, const std::string& scene,
                    const std::function<void(Play&)>& setup, int frames) {
  double worst = 0, total = 0;
  long n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto owned = std::make_unique<Play>(scene);
    setup(*owned);
    state.ResumeTiming();
    for (int i = 0; i < frames; ++i) {
      auto [ms, calls] = owned->timed_frame();
      worst = std::max(worst, ms);
      total += ms;
      ++n;
    }
    state.PauseTiming();
    owned.reset();
    state.ResumeTiming();
  }
  state.counters["worst_ms"] = worst;
  state.counters["mean_ms"] = total / static_cast<double>(std::max(n, 1L));
}

void tap(Play& play, double x, double y) {
  play.at_frame_start = [&play, x, y] { play.engine->input().touch_down(0, {x, y}); };
  play.engine->run_frame();
  play.at_frame_start = [&play] { play.engine->input().touch_up(0); };
  play.engine->run_frame();
}

// A food flying to the hamster, whose eyes follow it (the frames before it arrives).
void BM_HamsterFeedingFlight(benchmark::State& state) {
  hamster_frames(
      state, "humster_eat",
      [](Play& p) {
        for (int i = 0; i < 70; ++i) p.engine->run_frame();
        tap(p, 221.6, 905);
      },
      16);
}
BENCHMARK(BM_HamsterFeedingFlight)->Iterations(5)->Unit(benchmark::kMillisecond);

// The frame the food arrives: the eating sound is decoded on its first play.
void BM_HamsterFeedingArrival(benchmark::State& state) {
  hamster_frames(
      state, "humster_eat",
      [](Play& p) {
        for (int i = 0; i < 70; ++i) p.engine->run_frame();
        tap(p, 221.6, 905);
        for (int i = 0; i < 16; ++i) p.engine->run_frame();
      },
      2);
}
BENCHMARK(BM_HamsterFeedingArrival)->Iterations(5)->Unit(benchmark::kMillisecond);

// The gym's hamster exercising while the rack slides away.
void BM_HamsterGymExercise(benchmark::State& state) {
  hamster_frames(
      state, "hamster_gym",
      [](Play& p) {
        for (int i = 0; i < 330; ++i) p.engine->run_frame();
        tap(p, 336, 864);
        for (int i = 0; i < 36; ++i) p.engine->run_frame();
      },
      60);
}
BENCHMARK(BM_HamsterGymExercise)->Iterations(5)->Unit(benchmark::kMillisecond);

// A tap sketch with the cinema bars closing in.
void BM_HamsterRunnerSketch(benchmark::State& state) {
  hamster_frames(
      state, "hamster_run",
      [](Play& p) {
        for (int i = 0; i < 220; ++i) p.engine->run_frame();
        tap(p, 300, 300);
      },
      60);
}
BENCHMARK(BM_HamsterRunnerSketch)->Iterations(5)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
