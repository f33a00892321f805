// The drawing boards' frames: the game's update plus its draw submission (the batcher's flush, where
// llvmpipe rasterises on this CPU, and a glFinish after it are reported apart as counters).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "app/game.h"
#include "core/global.h"
#include "drawing/neon/board_buttons.h"
#include "drawing/neon/draw_neon_ctrl.h"
#include "drawing/neon/draw_neon_renderer.h"
#include "drawing/neon/tool_buttons.h"
#include "drawing/sparkler/draw_bengal_ctrl.h"
#include "drawing/sparkler/draw_bengal_renderer.h"
#include "engine/app/engine.h"
#include "engine/app/gfx_screen.h"
#include "engine/gfx/batcher.h"
#include "engine/gfx/gl.h"
#include "engine/io/log.h"

namespace {
using Clock = std::chrono::steady_clock;

double since(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

struct Board {
  std::filesystem::path save = std::filesystem::temp_directory_path() / "dindolo_bench_drawing";
  std::unique_ptr<eng::Engine> engine;
  std::unique_ptr<Game> game;
  std::function<void(long)> input;  // runs where the script's actions would, every frame
  Clock::time_point update_start;
  double update_s = 0;

  // rasterise: every frame's screen is drawn, as a window would; otherwise only canvases are, as in
  // headless runs, and the counters show the canvas work alone.
  explicit Board(const char* scene, bool rasterise = false) {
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
      if (input) input(engine->frame());
    });
    engine->add_hook(eng::Phase::before_begin_step, [this] { update_start = Clock::now(); });
    engine->add_hook(eng::Phase::after_end_step, [this] { update_s = since(update_start); });
    engine->render_every_frame(rasterise);
    // The phone first: it brings the run-wide entities, the touch poller among them.
    engine->start("main");
    global.current_mod = "en";
    for (int i = 0; i < 5; ++i) engine->run_frame();
    engine->world().go_to(scene);
    for (int i = 0; i < 30; ++i) engine->run_frame();
  }
  ~Board() {
    game.reset();
    engine.reset();
    std::filesystem::remove_all(save);
  }

  // One frame: its update is timed by the hooks; its draw is submitted again, timed, then flushed and
  // finished apart. Returns update plus submission in seconds.
  double frame(double& flush_s, double& finish_s) {
    engine->run_frame();
    auto* b = engine->batcher();
    b->begin_frame();
    auto t = Clock::now();
    engine->world().run_draw();
    const double submit = since(t);
    t = Clock::now();
    b->flush();
    flush_s += since(t);
    t = Clock::now();
    glFinish();
    finish_s += since(t);
    return update_s + submit;
  }
};

void report(benchmark::State& state, double flush_s, double finish_s, long frames) {
  const double n = static_cast<double>(std::max(frames, 1L));
  state.counters["flush_ms"] = flush_s * 1e3 / n;
  state.counters["finish_ms"] = finish_s * 1e3 / n;
}

// An idle board with a live stroke of N points (a finger resting on a long line).
void BM_NeonLiveStroke(benchmark::State& state) {
  Board board("draw_neon", state.range(1) != 0);
  auto* r = board.engine->world().first<draw_neon_renderer>();
  for (int i = 0; i < state.range(0); ++i)
    r->cur_line.push_back({60.0 + (i * 3) % 450, 300.0 + (i * 3 / 450) * 12 % 400, rgb(254, 2, 0)});
  double flush_s = 0, finish_s = 0;
  long frames = 0;
  for (auto _ : state) {
    state.SetIterationTime(board.frame(flush_s, finish_s));
    ++frames;
  }
  report(state, flush_s, finish_s, frames);
}
BENCHMARK(BM_NeonLiveStroke)
    ->Args({0, 0})
    ->Args({3000, 0})
    ->Args({0, 1})
    ->Args({3000, 1})
    ->ArgNames({"points", "rasterised"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Sixty seconds of scribbling without lifting, 20 px a frame: the live stroke stays bounded.
void BM_NeonLongHold(benchmark::State& state) {
  double worst = 0, sum = 0, flush_s = 0, finish_s = 0, over = 0;
  double commit_worst = 0, other_worst = 0, other_over = 0;
  long frames = 0;
  for (auto _ : state) {
    Board board("draw_neon");
    const long start = board.engine->frame();
    board.input = [&](long f) {
      const long k = f - start;
      auto& in = board.engine->input();
      const double x = 60 + (k * 20) % 440, y = 260 + ((k * 20) / 440) * 9 % 420;
      if (k == 0) {
        in.touch_down(0, {x, y});
      } else {
        in.touch_move(0, {x, y});
      }
    };
    auto* rr = board.engine->world().first<draw_neon_renderer>();
    for (int i = 0; i < 3600; ++i) {
      const size_t marks_before = rr->saved_sprite->marks();
      const double t = board.frame(flush_s, finish_s);
      if (rr->saved_sprite->marks() != marks_before) {
        commit_worst = std::max(commit_worst, t);
      } else {
        other_worst = std::max(other_worst, t);
        other_over += t > 1e-3 ? 1 : 0;
      }
      worst = std::max(worst, t);
      over += t > 1e-3 ? 1 : 0;
      sum += t;
      ++frames;
    }
    state.SetIterationTime(sum / static_cast<double>(frames));
    state.counters["marks"] = static_cast<double>(rr->saved_sprite->marks());
  }
  state.counters["worst_ms"] = worst * 1e3;
  state.counters["frames_over_1ms"] = over;
  state.counters["commit_worst_ms"] = commit_worst * 1e3;
  state.counters["other_worst_ms"] = other_worst * 1e3;
  state.counters["other_over_1ms"] = other_over;
  report(state, flush_s, finish_s, frames);
}
BENCHMARK(BM_NeonLongHold)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// One commit of an N-point stroke into the canvas: the submission of its dabs (timed), and counters
// for the whole commit (the canvas switch and flush, where the driver takes the dabs in) and glFinish.
void BM_NeonCommit(benchmark::State& state) {
  Board board("draw_neon");
  auto* r = board.engine->world().first<draw_neon_renderer>();
  std::vector<StrokePoint> points;
  for (int i = 0; i < state.range(0); ++i)
    points.push_back({60.0 + (i * 3) % 450, 300.0 + (i * 3 / 450) * 12 % 400, rgb(0, 255, 247)});
  const auto brush = r->sprite_brush.picture;
  double whole_s = 0, finish_s = 0;
  long n = 0;
  for (auto _ : state) {
    double submit = 0;
    const auto t = Clock::now();
    r->saved_sprite->add([&](eng::gfx::Batcher& b) {
      const auto s0 = Clock::now();
      draw_glow(b, brush, points, 0, eng::gfx::kBlack);
      submit = since(s0);
    });
    whole_s += since(t);
    const auto f = Clock::now();
    glFinish();
    finish_s += since(f);
    state.SetIterationTime(submit);
    ++n;
  }
  state.counters["commit_ms"] = whole_s * 1e3 / static_cast<double>(std::max(n, 1L));
  state.counters["finish_ms"] = finish_s * 1e3 / static_cast<double>(std::max(n, 1L));
}
BENCHMARK(BM_NeonCommit)->Arg(3000)->UseManualTime()->Unit(benchmark::kMillisecond);

// A frame of a figure stroke that stamps one figure.
void BM_NeonFigureFrame(benchmark::State& state) {
  Board board("draw_neon");
  auto& w = board.engine->world();
  w.each<neon_tool_bt>([](neon_tool_bt& bt) {
    if (!bt.is_active) bt.on_tap_pressed();
  });
  const long start = board.engine->frame();
  board.input = [&](long f) {
    const long k = f - start;
    auto& in = board.engine->input();
    // 100 px a frame along a row: one cherry (88 px) each frame.
    const double x = 60 + (k * 100) % 400, y = 280 + ((k * 100) / 400) * 90 % 400;
    if (k == 0 || (k * 100) % 400 == 0) {
      in.touch_up(0, std::nullopt);
      in.touch_down(0, {x, y});
    } else {
      in.touch_move(0, {x, y});
    }
  };
  double flush_s = 0, finish_s = 0;
  long frames = 0;
  for (auto _ : state) {
    state.SetIterationTime(board.frame(flush_s, finish_s));
    ++frames;
  }
  report(state, flush_s, finish_s, frames);
}
BENCHMARK(BM_NeonFigureFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

// Five 100-point fuses burning at once under 200 rain drops and 200 stars.
void BM_BengalBurn(benchmark::State& state) {
  Board board("draw_bengal");
  auto& w = board.engine->world();
  auto* r = w.first<draw_bengal_renderer>();
  auto* c = w.first<draw_bengal_ctrl>();
  double flush_s = 0, finish_s = 0;
  long frames = 0;
  for (auto _ : state) {
    if (frames % 14 == 0) {
      r->lines_list.clear();
      for (int k = 0; k < 5; ++k) {
        Fuse fuse{{}, c->bengal_colors[static_cast<size_t>(k)]};
        for (int i = 0; i < 100; ++i) fuse.line.push_back({60.0 + 3 * i + 10 * k, 300.0 + 80 * k});
        r->lines_list.push_back(std::move(fuse));
      }
    }
    if (frames % 30 == 0) {
      c->fx.rain(200);
      c->fx.stars(200);
    }
    state.SetIterationTime(board.frame(flush_s, finish_s));
    ++frames;
  }
  report(state, flush_s, finish_s, frames);
}
BENCHMARK(BM_BengalBurn)->UseManualTime()->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
