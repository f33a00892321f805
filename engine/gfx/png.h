#pragma once
// PNG files to and from straight-alpha RGBA pixels: libspng on the desktop, the header-only stb_image
// and stb_image_write in the web build (both are built on the desktop, for tests that compare them).
#include <cstdint>
#include <memory>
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

// A PNG read one row at a time, so that a large picture goes to the GPU without a full-size copy in
// between. Interlaced files, rare in the art, are decoded whole and then handed out row by row.
class PngRows {
 public:
  PngRows();
  ~PngRows();
  PngRows(const PngRows&) = delete;
  PngRows& operator=(const PngRows&) = delete;

  // False, with the reason in *error, when the file cannot be read or is no PNG within the limits.
  bool open(const std::string& path, std::string* error);
  bool open_bytes(std::vector<char> bytes, std::string* error);
  int width() const { return width_; }
  int height() const { return height_; }
  // The next row of straight RGBA8 (width() * 4 bytes), or null after the last row and on a decoding
  // error (then error() says why).
  const uint8_t* next_row();
  const std::string& error() const { return error_; }

 private:
  bool start(std::string* error);
  struct State;
  std::unique_ptr<State> state_;
  int width_ = 0;
  int height_ = 0;
  int row_ = 0;
  std::string error_;
};

std::vector<uint8_t> encode_png(const Pixels& pixels, std::string* error);

// A PNG made one row at a time (straight RGBA8), so a screen-sized picture is saved from a band of
// rows instead of a full copy.
class PngRowWriter {
 public:
  PngRowWriter(int width, int height);
  ~PngRowWriter();
  PngRowWriter(const PngRowWriter&) = delete;
  PngRowWriter& operator=(const PngRowWriter&) = delete;
  // width * 4 bytes; false once something failed (see error()).
  bool add_row(const uint8_t* rgba);
  // The file's bytes after the last row; empty on failure.
  std::vector<uint8_t> finish();
  const std::string& error() const { return error_; }

 private:
  struct State;
  std::unique_ptr<State> state_;
  int width_ = 0, height_ = 0, rows_ = 0;
  std::string error_;
};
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
