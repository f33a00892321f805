// Cost of one frame of the loop with many idle entities: every phase walks them, nothing draws.
#include <benchmark/benchmark.h>

#include "engine/app/engine.h"
#include "engine/io/log.h"

namespace {

struct Idle : eng::Entity {};

// Work in two phases for each entity: the step moves it by 1, and timer 0 is set again from its
// own callback, so it stays armed for the whole run.
struct Ticking : eng::Entity {
  void on_create() override { set_timer(0, 30); }
  void on_timer(int) override { set_timer(0, 30); }
  void on_step() override { x += 1; }
};

template <class T>
void run_frames(benchmark::State& state) {
  eng::set_log_to_stderr(false);
  eng::Options o;
  o.headless = true;
  o.seed = 1;
  eng::Engine engine(o);
  eng::SceneLayout l;
  l.name = "main";
  engine.world().define_scene(l);
  engine.start("main");
  // Filled before the timed loop, so creation isn't measured. The remainders spread the entities:
  // number 1000 gets 424, 1000 and 6. The first two values repeat as a pair only after 9216
  // entities.
  for (int i = 0; i < state.range(0); ++i) engine.world().create<T>(i % 576, i % 1024, i % 7);
  for (auto _ : state) engine.run_frame();
  state.counters["entities"] = double(state.range(0));
}

void BM_FrameIdleEntities(benchmark::State& state) { run_frames<Idle>(state); }
void BM_FrameTickingEntities(benchmark::State& state) { run_frames<Ticking>(state); }

}  // namespace

BENCHMARK(BM_FrameIdleEntities)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameTickingEntities)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
