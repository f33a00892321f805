// The live-colouring game's costs: a tap to its region (the 20 x 20 block render beside the full hit
// map), the region pixel counts uncached and from the cache file, the hint search, the snapshot's
// frame-loop share and its encode, and a frame of the picture at rest and while it is animated.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "app/game.h"
#include "bench/support/bench_game.h"
#include "core/global.h"
#include "drawing/colouring/fill_maps.h"
#include "drawing/colouring/picture.h"
#include "engine/app/engine.h"
#include "engine/app/gfx_screen.h"
#include "engine/app/skeleton_art.h"
#include "engine/gfx/batcher.h"
#include "engine/gfx/png.h"
#include "engine/io/log.h"

namespace {
struct Colouring : bench::BenchGame {
  Colouring() : BenchGame("colouring", {.english = false}) {
    global.current_mod = "en";
    for (int i = 0; i < 5; ++i) engine->run_frame();
    engine->world().go_to("live_coloring");
    for (int i = 0; i < 5; ++i) engine->run_frame();
  }
  scene& picture() { return *engine->world().first<scene>(); }
  // Every region coloured, and the animation running.
  void animate() {
    auto& p = picture();
    p.colors.fill(0x3399FF);
    p.raise(4);
    for (int i = 0; i < 30; ++i) engine->run_frame();
  }
  // Draw submission of one frame, the flush (rasterisation) left out of the timing.
  void draw(benchmark::State& state) {
    auto* b = engine->batcher();
    b->begin_frame();
    engine->world().run_draw();
    state.PauseTiming();
    b->flush();
    state.ResumeTiming();
  }
};

// The point of the picture's middle, where its body is.
constexpr double kTapX = 280, kTapY = 470;

void BM_TapToRegion(benchmark::State& state) {
  Colouring c;
  colouring::FillMaps maps;
  auto& p = c.picture();
  for (auto _ : state) benchmark::DoNotOptimize(maps.region_at(p, kTapX, kTapY, p.colors_count));
}
BENCHMARK(BM_TapToRegion)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_TapToRegionFullMap(benchmark::State& state) {
  Colouring c;
  colouring::FillMaps maps;
  auto& p = c.picture();
  for (auto _ : state) benchmark::DoNotOptimize(maps.region_at_full_map(p, kTapX, kTapY, p.colors_count));
}
BENCHMARK(BM_TapToRegionFullMap)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PixelCount(benchmark::State& state) {
  Colouring c;
  colouring::FillMaps maps;
  auto& p = c.picture();
  for (auto _ : state) benchmark::DoNotOptimize(maps.count_regions(p));
}
BENCHMARK(BM_PixelCount)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PixelCountCached(benchmark::State& state) {
  Colouring c;
  const std::string path = c.picture().counts_path();
  for (auto _ : state) benchmark::DoNotOptimize(colouring::read_counts_file(path));
}
BENCHMARK(BM_PixelCountCached)->Unit(benchmark::kMicrosecond);

void BM_HintFinder(benchmark::State& state) {
  Colouring c;
  auto& p = c.picture();
  for (auto _ : state) benchmark::DoNotOptimize(p.get_not_pained_part_xy());
}
BENCHMARK(BM_HintFinder)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A frame of the picture at rest, during a fill, and while it moves: update and draw submission.
void BM_ColouringFrame(benchmark::State& state) {
  Colouring c;
  auto& p = c.picture();
  if (state.range(0) == 2) c.animate();
  for (auto _ : state) {
    if (state.range(0) == 1) {
      p.fade = true;
      p.fade_idx = 1;
      p.fade_rad = 20;
    }
    auto& w = c.engine->world();
    w.run_begin_step();
    w.run_timers();
    w.run_step();
    w.run_end_step();
    c.engine->skeletons().step_all();
    c.draw(state);
  }
  state.SetLabel(state.range(0) == 0 ? "at rest" : state.range(0) == 1 ? "during a fill" : "animating");
}
BENCHMARK(BM_ColouringFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The whole frame as the loop runs it while the picture moves, rasterisation included (wall time).
void BM_ColouringFrameWhole(benchmark::State& state) {
  Colouring c;
  c.animate();
  for (auto _ : state) c.engine->run_frame();
}
BENCHMARK(BM_ColouringFrameWhole)->Unit(benchmark::kMicrosecond)->UseRealTime();

// What a snapshot costs the frame loop: the off-screen draw and the read-back (the encode and write
// happen on the writer's thread).
void BM_SnapshotFrameShare(benchmark::State& state) {
  Colouring c;
  auto& p = c.picture();
  c.engine->batcher()->begin_frame();
  for (auto _ : state) {
    p.take_snapshot();
    state.PauseTiming();
    p.wait_for_snapshots();  // the writer's own time is not the loop's
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SnapshotFrameShare)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_SnapshotEncode(benchmark::State& state) {
  eng::gfx::Pixels px{536, 584, std::vector<uint8_t>(536u * 584u * 4u, 255)};
  for (size_t i = 0; i < px.rgba.size(); i += 4) px.rgba[i] = static_cast<uint8_t>(i / 4096);
  std::string error;
  for (auto _ : state) benchmark::DoNotOptimize(eng::gfx::encode_png(px, &error));
}
BENCHMARK(BM_SnapshotEncode)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
