// 10,000 live particles updated and drawn every frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "engine/fx/particles.h"

namespace {

using namespace eng::fx;

std::shared_ptr<ParticleType> snow() {
  auto t = std::make_shared<ParticleType>();
  t->shape = Shape::snowflake;
  t->size_min = 0.12f;
  t->size_max = 0.4f;
  t->alphas[0] = 0.8f;
  t->speed_min = 1;
  t->speed_max = 2;
  t->direction_min = 235;
  t->direction_max = 320;
  t->gravity = 0.02f;
  t->orientation_increment = 1.5f;
  t->orientation_relative = true;
  t->colour_count = 3;
  t->colours[1] = {255, 255, 0};
  t->colours[2] = {255, 0, 0};
  t->alpha_count = 3;
  t->life_min = t->life_max = 100;
  return t;
}

// The same flakes without turning: the quads take the fast path without sines.
std::shared_ptr<ParticleType> still_snow() {
  auto t = snow();
  t->orientation_increment = 0;
  t->orientation_relative = false;
  return t;
}

// Steady state: 100 per frame for 100 frames of life keeps 10,000 alive.
ParticleSystem filled(const std::shared_ptr<ParticleType>& type) {
  ParticleSystem sys(5);
  EmitterId e = sys.add_emitter();
  sys.set_emitter_region(e, 0, 576, 0, 1024, EmitterShape::rectangle, Distribution::even);
  sys.set_emitter_stream(e, type, 100);
  for (int i = 0; i < 100; ++i) sys.update();
  return sys;
}

void BM_ParticlesUpdate(benchmark::State& st) {
  auto sys = filled(snow());
  for (auto _ : st) sys.update();
  st.counters["particles"] = sys.count();
}
BENCHMARK(BM_ParticlesUpdate)->Unit(benchmark::kMicrosecond);

// submission_only 0: update, draw and flush (llvmpipe rasterises everything); 1: update and draw into the
// batcher, with the flush outside the timing (the cost on the game's side).
void BM_ParticlesUpdateAndDraw(benchmark::State& st) {
  const bool submission_only = st.range(0) == 1;
  const bool turning = st.range(1) == 1;
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  eng::gfx::DisplayOptions options;
  options.width = 576;
  options.height = 1024;
  options.headless = true;
  std::string error;
  auto display = eng::gfx::Display::create(options, &error);
  if (!display) {
    st.SkipWithError(error.c_str());
    return;
  }
  {
    eng::gfx::ImageStore images;
    eng::gfx::Batcher batcher(*display, images);
    ParticleShapes shapes(images);
    auto sys = filled(turning ? snow() : still_snow());
    batcher.begin_frame();
    for (auto _ : st) {
      sys.update();
      sys.draw(batcher, shapes);
      if (submission_only) st.PauseTiming();
      batcher.flush();
      if (submission_only) st.ResumeTiming();
    }
    st.counters["particles"] = sys.count();
    st.counters["draw_calls_per_frame"] = static_cast<double>(batcher.stats().draw_calls) / st.iterations();
  }
}
BENCHMARK(BM_ParticlesUpdateAndDraw)
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({1, 0})
    ->ArgNames({"submission_only", "turning"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
