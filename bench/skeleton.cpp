// A 50-bone, 40-slot skeleton with two tracks (one of them crossfading) posed and drawn every frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/gfx/png.h"
#include "engine/skeleton/animation_state.h"
#include "engine/skeleton/render.h"

namespace {

using namespace eng::skeleton;

// Builds the rig as text in five pieces, which the return joins. The names written here must agree
// with each other and with the atlas: slots name bones, and the skin names slots and region "r".
std::string make_json() {
  std::string bones = R"({"name":"b0"})", slots, skin, anim_a, anim_b;
  // Bone i hangs from bone (i - 1) / 2, a binary tree: b49 leads up through b24, b11, b5 and b2 to
  // b0. A parent's index is lower than its child's, so it is listed first.
  for (int i = 1; i < 50; ++i)
    bones += R"(,{"name":"b)" + std::to_string(i) + R"(","parent":"b)" + std::to_string((i - 1) / 2) +
             R"(","x":12,"rotation":)" + std::to_string(i * 7 % 90) + "}";
  // Slot i sits on bone i + 10, so s39 takes b49, the last one. More slots would need more bones.
  for (int i = 0; i < 40; ++i) {
    std::string s = "s" + std::to_string(i);
    slots += std::string(i ? "," : "") + R"({"name":")" + s + R"(","bone":"b)" + std::to_string(i + 10) +
             R"(","attachment":"r"})";
    skin += std::string(i ? "," : "") + "\"" + s + R"(":{"r":{"width":16,"height":16}})";
  }
  // Both animations key all 50 bones, so no bone is idle on either track.
  for (int i = 0; i < 50; ++i) {
    std::string b = std::string(i ? "," : "") + "\"b" + std::to_string(i) + "\":";
    anim_a +=
        b +
        R"({"rotate":[{"value":0,"curve":[0.2,10,0.3,20]},{"time":0.5,"value":30,"curve":[0.7,20,0.9,0]},{"time":1}],"translate":[{"x":0,"y":0},{"time":1,"x":5,"y":3}]})";
    anim_b +=
        b +
        R"({"rotate":[{"value":-10},{"time":0.7,"value":15}],"scale":[{"x":1,"y":1,"curve":"stepped"},{"time":0.4,"x":1.2,"y":0.9}]})";
  }
  return R"({"skeleton":{"spine":"4.1.0"},"bones":[)" + bones + R"(],"slots":[)" + slots +
         R"(],"skins":[{"name":"default","attachments":{)" + skin + R"(}}],"animations":{"a":{"bones":{)" +
         anim_a + R"(}},"b":{"bones":{)" + anim_b + "}}}}";
}

// Each stream is a temporary, closed at the end of its statement, so both text files are complete
// before the path is returned for loading.
std::string write_fixture() {
  auto dir = std::filesystem::temp_directory_path() / "dindolo_bench_skeleton";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "rig.json") << make_json();
  std::ofstream(dir / "rig.atlas") << "rig.png\nsize: 16,16\nr\nbounds: 0,0,16,16\n";
  eng::gfx::Pixels p;
  p.width = p.height = 16;
  // Four bytes a pixel, all 200: alpha is below 255 too, so the image is partly transparent.
  p.rgba.assign(16 * 16 * 4, 200);
  eng::gfx::save_png((dir / "rig.png").string(), p, nullptr);
  return (dir / "rig.json").string();
}

struct Rig {
  std::shared_ptr<SkeletonData> data;
  Skeleton sk;
  AnimationState state;
  int frame = 0;
  // `d` is copied into `data`, not moved, because `sk` and `state` are built from it afterwards.
  explicit Rig(std::shared_ptr<SkeletonData> d) : data(d), sk(d), state(d) {
    // A mix of 0.25 s is 15 of the 30 frames between swaps in pose().
    state.set_default_mix(0.25f);
    state.set_animation(0, "a", true);
    state.set_animation(1, "b", true);
    state.set_track_alpha(1, 0.5f);
    sk.set_placement({288, 512, 1, 1, 0});
  }
  // Time advances first, then the tracks are applied to the bones, and world transforms come last
  // because they derive from the applied pose. Frame 30 switches track 0 to "b", frame 60 back to
  // "a".
  void pose() {
    // Track 0 swaps animation every half second, so it is crossfading half of the time.
    if (++frame % 30 == 0) state.set_animation(0, frame % 60 ? "b" : "a", true);
    state.update(1 / 60.0f);
    state.apply(sk);
    sk.update_world_transform();
  }
};

void BM_SkeletonPoseAndGeometry(benchmark::State& st) {
  Rig rig(load_skeleton(write_fixture()));
  SkeletonGeometry g;
  for (auto _ : st) {
    rig.pose();
    // Emptied each frame, so the vertex counter below reports one frame, not the sum of the run.
    g.clear();
    rig.sk.build_geometry(g);
    benchmark::DoNotOptimize(g.vertices.data());
  }
  st.counters["vertices"] = static_cast<double>(g.vertices.size());
}
BENCHMARK(BM_SkeletonPoseAndGeometry)->Unit(benchmark::kMicrosecond);

// The same, submitted through the batcher on a headless display. submission_only 1 keeps the flush
// (llvmpipe rendering) out of the timing.
void BM_SkeletonPoseAndDraw(benchmark::State& st) {
  const bool submission_only = st.range(0) == 1;
  // The final 0 keeps a driver already set in the environment. This must precede creating the
  // display.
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
    SkeletonRenderer renderer(batcher);
    Rig rig(load_skeleton(write_fixture()));
    batcher.begin_frame();
    for (auto _ : st) {
      rig.pose();
      renderer.draw(rig.sk);
      if (submission_only) st.PauseTiming();
      batcher.flush();
      if (submission_only) st.ResumeTiming();
    }
  }
}
BENCHMARK(BM_SkeletonPoseAndDraw)->Arg(0)->Arg(1)->ArgName("submission_only")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
