/*
 * Gives each test derived from GfxTest its own 64 x 48 display without a window on screen, with a
 * frame already begun so that the test can draw at once. Tests draw through the batcher, flush it,
 * read Pixels back and compare them with PixelNear or ExpectPixels. The three objects depend on
 * each other, so they are built and torn down in a fixed order.
 */
#pragma once
// A headless display, image store and batcher for pixel tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <memory>

#include "engine/gfx/batcher.h"
#include "engine/gfx/display.h"
#include "engine/gfx/image.h"

namespace eng::gfx::testing {

class GfxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DisplayOptions options;
    options.width = 64;
    options.height = 48;
    options.headless = true;
    std::string error;
    display = Display::create(options, &error);
    // A fatal failure here makes GoogleTest skip the test body, but TearDown() still runs, and
    // resetting the null pointers there does nothing.
    ASSERT_TRUE(display) << error;
    images = std::make_unique<ImageStore>();
    // The batcher is built on references to the display and the store, so both have to exist
    // first.
    batcher = std::make_unique<Batcher>(*display, *images);
    batcher->begin_frame();
  }
  void TearDown() override {
    // Released in the reverse order of creation, so nothing is destroyed while an object built on
    // it still lives.
    batcher.reset();
    images.reset();
    display.reset();
  }

  // A solid straight-alpha image.
  static Pixels solid(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    Pixels p;
    p.width = w;
    p.height = h;
    // The cast comes first so that the whole product is computed in size_t and not in int.
    p.rgba.resize(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < p.rgba.size(); i += 4)
      p.rgba[i] = r, p.rgba[i + 1] = g, p.rgba[i + 2] = b, p.rgba[i + 3] = a;
    return p;
  }

  std::unique_ptr<Display> display;
  std::unique_ptr<ImageStore> images;
  std::unique_ptr<Batcher> batcher;
};

// Compares a pixel with a tolerance of one step for GPU rounding.
inline ::testing::AssertionResult PixelNear(const Pixels& p, int x, int y, int r, int g, int b, int a,
                                            int tol = 1) {
  // The point has to lie inside the picture, as there is no range check here; tests that depend on
  // a size assert it first.
  const uint8_t* px = p.at(x, y);
  if (std::abs(px[0] - r) <= tol && std::abs(px[1] - g) <= tol && std::abs(px[2] - b) <= tol &&
      std::abs(px[3] - a) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "pixel " << x << "," << y << " is " << int(px[0]) << " " << int(px[1]) << " " << int(px[2]) << " "
         << int(px[3]) << ", expected " << r << " " << g << " " << b << " " << a;
}

struct Probe {
  int x, y;
  int r, g, b, a;
};

inline void ExpectPixels(const Pixels& p, std::initializer_list<Probe> probes, int tol = 1) {
  // EXPECT lets the loop go on after a mismatch, so one run reports all the probes that fail.
  for (const Probe& q : probes) EXPECT_TRUE(PixelNear(p, q.x, q.y, q.r, q.g, q.b, q.a, tol));
}

}  // namespace eng::gfx::testing
