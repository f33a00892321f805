// The web build reads and writes PNGs with stb_image / stb_image_write, where the desktop uses libspng.
// These hold the two side by side on the game's own pictures and on what the engine must refuse.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "engine/gfx/png.h"

namespace eng::gfx {
namespace {
namespace fs = std::filesystem;

// A path that cannot be opened gives an empty vector, which then fails at the decoder with the
// path in the trace.
std::vector<char> bytes_of(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(PngCodecs, BothDecodeEveryShippedPictureToTheSamePixels) {
  int pictures = 0;
  for (const auto& e : fs::recursive_directory_iterator(DINDOLO_DATA_DIR)) {
    if (!e.is_regular_file() || e.path().extension() != ".png") continue;
    SCOPED_TRACE(e.path().string());
    const auto bytes = bytes_of(e.path());
    Pixels a, b;
    std::string ea, eb;
    // ASSERT rather than EXPECT ends the walk at the first bad picture, so the comparisons below
    // do not run on pixels a failed decode left behind.
    ASSERT_TRUE(decode_png_spng(bytes.data(), bytes.size(), &a, &ea)) << ea;
    ASSERT_TRUE(decode_png_stb(bytes.data(), bytes.size(), &b, &eb)) << eb;
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    // Comparing inside ASSERT_TRUE keeps a mismatch from printing the pixel vectors; the traced
    // path is enough to find the picture.
    ASSERT_TRUE(a.rgba == b.rgba);
    ++pictures;
  }
  // A wrong or nearly empty data folder would pass the loop without comparing anything, so at
  // least 301 pictures must have gone through it.
  EXPECT_GT(pictures, 300);
}

TEST(PngCodecs, WhatStbWritesReadsBackExactlyWithEither) {
  Pixels p;
  p.width = 37;
  p.height = 23;
  p.rgba.resize(static_cast<size_t>(p.width) * p.height * 4);
  // The fixed seed gives the same noise on each run. Alpha is random too, so colours under partly
  // transparent pixels must come back unchanged, which premultiplying anywhere on the way would
  // spoil.
  std::mt19937 rng(11);
  for (auto& v : p.rgba) v = static_cast<uint8_t>(rng());
  std::string error;
  const auto png = encode_png_stb(p, &error);
  ASSERT_FALSE(png.empty()) << error;
  Pixels a, b;
  ASSERT_TRUE(decode_png_spng(png.data(), png.size(), &a, &error)) << error;
  ASSERT_TRUE(decode_png_stb(png.data(), png.size(), &b, &error)) << error;
  EXPECT_TRUE(a.rgba == p.rgba);
  EXPECT_TRUE(b.rgba == p.rgba);
  // A picture without pixels is reported by an empty result, the same signal the assertion after
  // the first encode checks for.
  EXPECT_TRUE(encode_png_stb(Pixels{}, &error).empty());
}

TEST(PngCodecs, BothRefuseBrokenAndOversizedFiles) {
  Pixels wide;
  // One pixel past the limit in one direction is enough, and a height of 1 keeps the buffer to a
  // single row. The encoder has to accept this size, or the decoders would have nothing to refuse.
  wide.width = kMaxImageSide + 1;
  wide.height = 1;
  wide.rgba.assign(static_cast<size_t>(wide.width) * 4, 200);
  std::string error;
  const auto too_wide = encode_png_spng(wide, &error);
  ASSERT_FALSE(too_wide.empty()) << error;
  Pixels small;
  small.width = small.height = 8;
  small.rgba.assign(8 * 8 * 4, 90);
  const auto good = encode_png_spng(small, &error);
  std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
  std::vector<uint8_t> garbage(64, 0x42);
  auto flipped = good;
  flipped[good.size() / 2] ^= 0xFF;  // inside the image data: a broken stream or a bad checksum

  struct Case {
    const char* what;
    // Points at the vectors above, which outlive the loop.
    const std::vector<uint8_t>* bytes;
  };
  for (const Case& c : {Case{"wider than the engine takes", &too_wide}, Case{"cut in half", &cut},
                        Case{"not a PNG", &garbage}, Case{"damaged image data", &flipped}}) {
    SCOPED_TRACE(c.what);
    Pixels out;
    std::string ea, eb;
    EXPECT_FALSE(decode_png_spng(c.bytes->data(), c.bytes->size(), &out, &ea));
    EXPECT_FALSE(decode_png_stb(c.bytes->data(), c.bytes->size(), &out, &eb));
    EXPECT_FALSE(eb.empty());
  }
}

}  // namespace
}  // namespace eng::gfx
