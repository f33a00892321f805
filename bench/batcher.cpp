// 10,000 sprites a frame through our batcher and through SDL_Renderer's GL ES 2 backend, side by side.
// Submission alone (the CPU cost of a frame) and with glFinish (until the GPU is done) are both measured.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "bench/thread_clock.h"
#include "engine/gfx/batcher.h"
#include "engine/gfx/display.h"
#include "engine/gfx/image.h"

namespace {

using namespace eng::gfx;

constexpr int kWidth = 576;
constexpr int kHeight = 1024;
constexpr int kSprites = 10000;
constexpr int kTextures = 4;

// One sprite as both renderers read it: texture indexes World::ours and World::theirs alike, x and
// y give the centre, and angle is in degrees counter-clockwise.
struct Sprite {
  int texture;
  float x, y, angle;
  Color tint;
  float alpha;
};

// Builds the same 32 x 32 disc for both renderers, so they sample identical pixels. Only the red
// channel depends on index.
Pixels ball(int index) {
  Pixels p;
  p.width = p.height = 32;
  p.rgba.resize(32 * 32 * 4);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      uint8_t* px = p.at(x, y);
      const int dx = x - 16, dy = y - 16;
      // The cast keeps the low eight bits: indexes 0 to 2 give 40, 120 and 200, while index 3
      // gives 280, which wraps to 24. The four reds still differ.
      px[0] = static_cast<uint8_t>(80 * index + 40);
      px[1] = static_cast<uint8_t>(x * 8);
      px[2] = static_cast<uint8_t>(y * 8);
      // Opaque strictly inside a radius of 16 around (16, 16). At x = 0, y = 16 the sum is exactly
      // 256, so that pixel is transparent.
      px[3] = dx * dx + dy * dy < 256 ? 255 : 0;
    }
  return p;
}

// Everything both renderers need, made once for the whole run.
struct World {
  // Members are destroyed in reverse order, so the batcher goes before the images and the display
  // it was built on. Keep these three in this order.
  std::unique_ptr<Display> display;
  std::unique_ptr<ImageStore> images;
  std::unique_ptr<Batcher> batcher;
  std::vector<ImageId> ours;
  SDL_Window* sdl_window = nullptr;
  SDL_Renderer* sdl = nullptr;
  std::vector<SDL_Texture*> theirs;
  std::vector<Sprite> grouped;  // sorted by texture, as a depth-sorted scene of few kinds mostly is
  std::vector<Sprite> mixed;    // textures in random order: a batch break nearly every sprite

  World() {
    // The last argument, 0, leaves a driver already set in the environment in force. This has to
    // come before the display is created, because SDL reads the variable when its video starts.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::string error;
    display = Display::create(DisplayOptions{.width = kWidth, .height = kHeight, .headless = true}, &error);
    if (!display) {
      fprintf(stderr, "no display: %s\n", error.c_str());
      std::exit(1);
    }
    images = std::make_unique<ImageStore>();
    batcher = std::make_unique<Batcher>(*display, *images);
    // With the origin at the centre, a sprite's x and y mean the same point here as in frame_sdl,
    // which subtracts half the size itself.
    for (int t = 0; t < kTextures; ++t)
      ours.push_back(images->from_pixels(ball(t), ImageLoad{.center_origin = true}));

    // SDL reads the render hints while creating a renderer, so both must be set before
    // SDL_CreateRenderer.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
    // Naming a driver switches SDL's batching off unless asked for; ask, so the comparison is fair.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    sdl_window = SDL_CreateWindow("sdl", 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    sdl = SDL_CreateRenderer(sdl_window, -1, SDL_RENDERER_ACCELERATED);
    if (!sdl) {
      fprintf(stderr, "no SDL renderer: %s\n", SDL_GetError());
      std::exit(1);
    }
    for (int t = 0; t < kTextures; ++t) {
      const Pixels p = ball(t);
      // ABGR8888 names a packed 32-bit value; on a little-endian machine its bytes lie in memory
      // as R, G, B, A, the order ball() writes. The pitch below is 32 * 4 = 128 bytes a row.
      SDL_Texture* tex =
          SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, p.width, p.height);
      SDL_UpdateTexture(tex, nullptr, p.rgba.data(), p.width * 4);
      SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
      theirs.push_back(tex);
    }
    // Creating SDL's renderer left its own GL context current, so ours is put back.
    display->make_current();

    // The fixed seed repeats the same scene on every run with the same standard library. The
    // braces below evaluate left to right, so the draws are always taken as texture, x, y, angle,
    // tint, alpha; reordering the fields changes the scene.
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> ux(0, kWidth), uy(0, kHeight), ua(0, 360), ualpha(0.5f, 1);
    std::uniform_int_distribution<int> ut(0, kTextures - 1), uc(0, 255);
    for (int i = 0; i < kSprites; ++i)
      mixed.push_back({ut(rng), ux(rng), uy(rng), ua(rng),
                       Color{uint8_t(uc(rng)), uint8_t(uc(rng)), uint8_t(uc(rng))}, ualpha(rng)});
    // Both lists hold the same 10,000 sprites, so only the order differs between the cases.
    // Grouped changes texture three times; in mixed, about three neighbours in four differ.
    grouped = mixed;
    std::stable_sort(grouped.begin(), grouped.end(),
                     [](const Sprite& a, const Sprite& b) { return a.texture < b.texture; });
  }
};

// Built on the first call and shared by the benchmarks here. They call it before their timing
// loops, which keeps the set-up out of the results.
World& world() {
  static World w;
  return w;
}

// Draws one frame with the batcher. It makes its own context current first, since a preceding
// frame_sdl leaves SDL's current, and the glFinish must wait on the context that did the drawing.
void frame_ours(World& w, const std::vector<Sprite>& sprites, bool finish) {
  w.display->make_current();
  w.batcher->begin_frame();
  w.batcher->clear(kBlack);
  for (const Sprite& s : sprites)
    w.batcher->draw_image(w.ours[static_cast<size_t>(s.texture)], 0, s.x, s.y,
                          SpriteStyle{.angle = s.angle, .tint = s.tint, .alpha = s.alpha});
  w.batcher->flush();
  if (finish) glFinish();
}

// Draws the same frame through SDL. Tint and alpha are state of the texture rather than arguments
// of the copy, so they are set again before each sprite; otherwise it would take those of the last
// sprite with that texture.
void frame_sdl(World& w, const std::vector<Sprite>& sprites, bool finish) {
  SDL_SetRenderDrawColor(w.sdl, 0, 0, 0, 255);
  SDL_RenderClear(w.sdl);
  for (const Sprite& s : sprites) {
    SDL_Texture* tex = w.theirs[static_cast<size_t>(s.texture)];
    SDL_SetTextureColorMod(tex, s.tint.r, s.tint.g, s.tint.b);
    // The cast truncates: an alpha of 0.5 gives 127.5 and so 127, and 1 gives 255.
    SDL_SetTextureAlphaMod(tex, static_cast<Uint8>(s.alpha * 255));
    // SDL places by the top left corner, so a centre at 100 spans 84 to 116. The null centre
    // passed below turns the sprite about the middle of this rectangle.
    const SDL_FRect dst{s.x - 16, s.y - 16, 32, 32};
    // SDL turns clockwise; ours turns counter-clockwise.
    SDL_RenderCopyExF(w.sdl, tex, nullptr, &dst, -s.angle, nullptr, SDL_FLIP_NONE);
  }
  // With batching on, the copies above are only queued. The flush hands them to GL without
  // presenting, which matches the batcher's flush.
  SDL_RenderFlush(w.sdl);
  if (finish) glFinish();  // SDL's context is current after its flush
}

const std::vector<Sprite>& sprites_for(World& w, const benchmark::State& state) {
  return state.range(1) ? w.mixed : w.grouped;
}

void BM_Batcher(benchmark::State& state) {
  World& w = world();
  const auto& sprites = sprites_for(w, state);
  for (auto _ : state) frame_ours(w, sprites, state.range(0) != 0);
  state.SetItemsProcessed(state.iterations() * kSprites);
}

void BM_SdlRenderer(benchmark::State& state) {
  World& w = world();
  const auto& sprites = sprites_for(w, state);
  for (auto _ : state) frame_sdl(w, sprites, state.range(0) != 0);
  state.SetItemsProcessed(state.iterations() * kSprites);
  w.display->make_current();
}

// Both in one loop, alternating frames. Wall time includes waiting for the rasteriser threads; the
// CPU time of this thread is what submitting a frame costs the game loop.
void BM_SideBySide(benchmark::State& state) {
  World& w = world();
  const auto& sprites = sprites_for(w, state);
  const bool finish = state.range(0) != 0;
  double ours = 0, theirs = 0, ours_cpu = 0, theirs_cpu = 0;
  // Drops the draw calls counted by earlier benchmarks or earlier calls of this one, so that the
  // counter below is a mean over this run's frames.
  w.batcher->reset_stats();
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = thread_cpu_ms();
    frame_ours(w, sprites, finish);
    // This reading ends our frame and starts SDL's, so the two intervals meet without a gap.
    const auto t1 = std::chrono::steady_clock::now();
    const double c1 = thread_cpu_ms();
    frame_sdl(w, sprites, finish);
    const auto t2 = std::chrono::steady_clock::now();
    const double c2 = thread_cpu_ms();
    ours += std::chrono::duration<double, std::milli>(t1 - t0).count();
    theirs += std::chrono::duration<double, std::milli>(t2 - t1).count();
    ours_cpu += c1 - c0;
    theirs_cpu += c2 - c1;
  }
  w.display->make_current();
  const double n = static_cast<double>(state.iterations());
  state.counters["batcher_ms"] = ours / n;
  state.counters["sdl_ms"] = theirs / n;
  // SDL's time over ours: 6 ms against 3 ms gives 2, so above 1 the batcher is the faster.
  state.counters["ratio"] = theirs / ours;
  state.counters["batcher_cpu_ms"] = ours_cpu / n;
  state.counters["sdl_cpu_ms"] = theirs_cpu / n;
  state.counters["cpu_ratio"] = theirs_cpu / ours_cpu;
  state.counters["draw_calls"] = w.batcher->stats().draw_calls / n;
}

// Args: {finish, mixed}
#define DINDOLO_CASES             \
  ->ArgNames({"finish", "mixed"}) \
      ->Args({0, 0})              \
      ->Args({1, 0})              \
      ->Args({0, 1})              \
      ->Args({1, 1})              \
      ->Unit(benchmark::kMillisecond)
// The shared macro gives the three benchmarks the same four cases, so their rows can be compared
// one to one.
BENCHMARK(BM_Batcher) DINDOLO_CASES;
BENCHMARK(BM_SdlRenderer) DINDOLO_CASES;
BENCHMARK(BM_SideBySide) DINDOLO_CASES;

}  // namespace

BENCHMARK_MAIN();
