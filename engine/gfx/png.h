#pragma once
// PNG files to and from straight-alpha RGBA pixels: libspng on the desktop, the header-only stb_image
// and stb_image_write in the web build (both are built on the desktop, for tests that compare them).
#include <cstdint>
#include <string>
#include <vector>

namespace eng::gfx {

// RGBA8 pixels, straight alpha, rows from the top-left pixel, no padding.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;

  bool empty() const { return width <= 0 || height <= 0; }
  const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
  uint8_t* at(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// Largest side accepted from a file; bigger images are refused rather than allocated.
inline constexpr int kMaxImageSide = 8192;
// Larger files are refused before they are read.
inline constexpr long kMaxPngFileBytes = 64L << 20;

// Decoding never throws; on failure it returns false and says why in *error.
bool decode_png(const void* data, size_t size, Pixels* out, std::string* error);
bool load_png(const std::string& path, Pixels* out, std::string* error);

std::vector<uint8_t> encode_png(const Pixels& pixels, std::string* error);
// Written through a temporary file and a rename, so a crash never leaves half a PNG behind.
bool save_png(const std::string& path, const Pixels& pixels, std::string* error);

// The codecs behind the calls above.
bool decode_png_stb(const void* data, size_t size, Pixels* out, std::string* error);
std::vector<uint8_t> encode_png_stb(const Pixels& pixels, std::string* error);
#if !DINDOLO_WEB
bool decode_png_spng(const void* data, size_t size, Pixels* out, std::string* error);
std::vector<uint8_t> encode_png_spng(const Pixels& pixels, std::string* error);
#endif

}  // namespace eng::gfx
