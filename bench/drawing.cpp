// The drawing boards' frames: the game's update plus its draw submission, timed as this thread's CPU
// time (the game's own work, whatever else loads the machine) with the wall time beside it; the
// batcher's flush, where llvmpipe rasterises on this CPU, and a glFinish after it are reported apart.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "app/game.h"
#include "bench/support/bench_game.h"
#include "bench/support/thread_cpu.h"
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

// Milliseconds of both clocks.
struct Cost {
  double cpu = 0, wall = 0;
  Cost operator+(const Cost& o) const { return {cpu + o.cpu, wall + o.wall}; }
};

class Stopwatch {
 public:
  Stopwatch() : cpu_(bench::thread_cpu_ms()), wall_(Clock::now()) {}
  Cost read() const {
    return {bench::thread_cpu_ms() - cpu_,
            std::chrono::duration<double, std::milli>(Clock::now() - wall_).count()};
  }

 private:
  double cpu_;
  Clock::time_point wall_;
};

struct Board : bench::BenchGame {
  std::function<void(long)> input;  // runs where the script's actions would, every frame
  Stopwatch update_start;
  Cost update;

  // rasterise: every frame's screen is drawn, as a window would; otherwise only canvases are, as in
  // headless runs, and the counters show the canvas work alone.
  explicit Board(const char* scene, bool rasterise = false) : BenchGame("drawing") {
    engine->add_hook(eng::Phase::frame_start, [this] {
      if (input) input(engine->frame());
    });
    engine->add_hook(eng::Phase::before_begin_step, [this] { update_start = Stopwatch(); });
    engine->add_hook(eng::Phase::after_end_step, [this] { update = update_start.read(); });
    engine->render_every_frame(rasterise);
    global.current_mod = "en";
    // The phone first: it brings the run-wide entities, the touch poller among them; its own start-up
    // work (its capture for the rate window a second in) stays on the phone.
    run(2 * eng::kFps);
    engine->world().go_to(scene);
    run(30);
  }

  // One frame: its update is timed by the hooks; its draw is submitted again, timed, then flushed and
  // finished apart (wall time, milliseconds added to flush_ms and finish_ms). Returns update plus
  // submission.
  Cost frame(double& flush_ms, double& finish_ms) {
    engine->run_frame();
    auto* b = engine->batcher();
    b->begin_frame();
    const Stopwatch submitting;
    engine->world().run_draw();
    const Cost submit = submitting.read();
    const Stopwatch flushing;
    b->flush();
    flush_ms += flushing.read().wall;
    const Stopwatch finishing;
    glFinish();
    finish_ms += finishing.read().wall;
    return update + submit;
  }
};

// What a benchmark's frames cost: the manual time is the CPU time; the wall time, the flush and the
// finish come as counters, each a mean per frame in milliseconds.
struct Frames {
  long count = 0;
  Cost sum;
  double flush_ms = 0, finish_ms = 0;

  Cost run(Board& board, benchmark::State& state) {
    const Cost c = board.frame(flush_ms, finish_ms);
    state.SetIterationTime(c.cpu / 1e3);
    sum = sum + c;
    ++count;
    return c;
  }
  void report(benchmark::State& state) const {
    const double n = static_cast<double>(std::max(count, 1L));
    state.counters["wall_ms"] = sum.wall / n;
    state.counters["flush_ms"] = flush_ms / n;
    state.counters["finish_ms"] = finish_ms / n;
  }
};

// An idle board with a live stroke of N points (a finger resting on a long line).
void BM_NeonLiveStroke(benchmark::State& state) {
  Board board("draw_neon", state.range(1) != 0);
  auto* r = board.engine->world().first<draw_neon_renderer>();
  for (int i = 0; i < state.range(0); ++i)
    r->cur_line.push_back({60.0 + (i * 3) % 450, 300.0 + (i * 3 / 450) * 12 % 400, rgb(254, 2, 0)});
  Frames frames;
  for (auto _ : state) frames.run(board, state);
  frames.report(state);
}
BENCHMARK(BM_NeonLiveStroke)
    ->Args({0, 0})
    ->Args({3000, 0})
    ->Args({0, 1})
    ->Args({3000, 1})
    ->ArgNames({"points", "rasterised"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Sixty seconds of scribbling without lifting, 20 px a frame: the live stroke stays bounded. The worst
// frames are told apart: those that commit live points into the canvas, and all the others.
void BM_NeonLongHold(benchmark::State& state) {
  Cost worst, commit_worst, other_worst;
  long over = 0, over_wall = 0, commits = 0;
  Frames frames;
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
      const Cost c = board.frame(frames.flush_ms, frames.finish_ms);
      frames.sum = frames.sum + c;
      ++frames.count;
      Cost& kind = rr->saved_sprite->marks() != marks_before ? commit_worst : other_worst;
      commits += rr->saved_sprite->marks() != marks_before;
      for (Cost* w : {&worst, &kind}) {
        w->cpu = std::max(w->cpu, c.cpu);
        w->wall = std::max(w->wall, c.wall);
      }
      over += c.cpu > 1;
      over_wall += c.wall > 1;
    }
    state.SetIterationTime(frames.sum.cpu / 1e3 / static_cast<double>(frames.count));
  }
  state.counters["commits"] = static_cast<double>(commits);
  state.counters["worst_cpu_ms"] = worst.cpu;
  state.counters["worst_wall_ms"] = worst.wall;
  state.counters["commit_worst_cpu_ms"] = commit_worst.cpu;
  state.counters["other_worst_cpu_ms"] = other_worst.cpu;
  state.counters["frames_over_1ms_cpu"] = static_cast<double>(over);
  state.counters["frames_over_1ms_wall"] = static_cast<double>(over_wall);
  frames.report(state);
}
BENCHMARK(BM_NeonLongHold)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// One commit of an N-point stroke into the canvas: the submission of its dabs (the manual time, CPU),
// and counters for the whole commit (the canvas switch and flush, where the driver takes the dabs in),
// in CPU and wall time, and a glFinish after it.
void BM_NeonCommit(benchmark::State& state) {
  Board board("draw_neon");
  auto* r = board.engine->world().first<draw_neon_renderer>();
  std::vector<StrokePoint> points;
  for (int i = 0; i < state.range(0); ++i)
    points.push_back({60.0 + (i * 3) % 450, 300.0 + (i * 3 / 450) * 12 % 400, rgb(0, 255, 247)});
  const auto brush = r->sprite_brush.picture;
  Cost whole;
  double finish_ms = 0;
  long n = 0;
  for (auto _ : state) {
    Cost submit;
    const Stopwatch committing;
    r->saved_sprite->add([&](eng::gfx::Batcher& b) {
      const Stopwatch submitting;
      draw_glow(b, brush, points, 0, eng::gfx::kBlack);
      submit = submitting.read();
    });
    whole = whole + committing.read();
    const Stopwatch finishing;
    glFinish();
    finish_ms += finishing.read().wall;
    state.SetIterationTime(submit.cpu / 1e3);
    ++n;
  }
  const double count = static_cast<double>(std::max(n, 1L));
  state.counters["commit_cpu_ms"] = whole.cpu / count;
  state.counters["commit_wall_ms"] = whole.wall / count;
  state.counters["finish_ms"] = finish_ms / count;
}
BENCHMARK(BM_NeonCommit)->Arg(250)->Arg(1500)->Arg(3000)->UseManualTime()->Unit(benchmark::kMillisecond);

// A frame of a figure stroke that stamps one figure: the finger snakes over the board without
// lifting, 100 px a frame (a cherry is 88 px wide), so nearly every frame stamps once.
void BM_NeonFigureFrame(benchmark::State& state) {
  Board board("draw_neon");
  auto& w = board.engine->world();
  w.each<neon_tool_bt>([](neon_tool_bt& bt) {
    if (!bt.is_active) bt.on_tap_pressed();
  });
  auto* r = w.first<draw_neon_renderer>();
  const long start = board.engine->frame();
  board.input = [&](long f) {
    const long k = f - start, row = k / 5, col = k % 5;
    const double x = row % 2 == 0 ? 60 + 100 * col : 460 - 100 * col;
    const double y = 280 + static_cast<double>((row * 90) % 400);
    if (k == 0) {
      board.engine->input().touch_down(0, {x, y});
    } else {
      board.engine->input().touch_move(0, {x, y});
    }
  };
  Frames frames;
  long stamping = 0;
  for (auto _ : state) {
    const size_t before = r->saved_sprite->marks();
    frames.run(board, state);
    stamping += r->saved_sprite->marks() != before;
  }
  frames.report(state);
  state.counters["stamping_frames"] =
      static_cast<double>(stamping) / static_cast<double>(std::max(frames.count, 1L));
}
BENCHMARK(BM_NeonFigureFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

// Five 100-point fuses burning at once under 200 rain drops and 200 stars.
void BM_BengalBurn(benchmark::State& state) {
  Board board("draw_bengal");
  auto& w = board.engine->world();
  auto* r = w.first<draw_bengal_renderer>();
  auto* c = w.first<draw_bengal_ctrl>();
  Frames frames;
  for (auto _ : state) {
    if (frames.count % 14 == 0) {
      r->lines_list.clear();
      for (int k = 0; k < 5; ++k) {
        Fuse fuse{{}, c->bengal_colors[static_cast<size_t>(k)]};
        for (int i = 0; i < 100; ++i) fuse.line.push_back({60.0 + 3 * i + 10 * k, 300.0 + 80 * k});
        r->lines_list.push_back(std::move(fuse));
      }
    }
    if (frames.count % 30 == 0) {
      c->fx.rain(200);
      c->fx.stars(200);
    }
    frames.run(board, state);
  }
  frames.report(state);
}
BENCHMARK(BM_BengalBurn)->UseManualTime()->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
