/*
 * Converts between Cairo's premultiplied pixels and the straight RGBA that libspng reads and
 * writes. Encoding divides the colours by alpha and fills a memory buffer; decoding expands the
 * file to 8-bit RGBA, multiplies by alpha and gives the caller a new surface. Encoding reports
 * failure by exception, decoding by a null result and a message.
 */
#include "tools/art/png.h"

#include <spng.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace art {
namespace {

// Lets a unique_ptr free the libspng context on every way out, including the throws.
struct CtxDeleter {
  void operator()(spng_ctx* c) const { spng_ctx_free(c); }
};
using CtxPtr = std::unique_ptr<spng_ctx, CtxDeleter>;

}  // namespace

std::vector<unsigned char> encode_png(cairo_surface_t* surface) {
  // Drawing still pending in Cairo must reach memory before the pixels are read.
  cairo_surface_flush(surface);
  const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  std::vector<unsigned char> rgba(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    // Rows are found by stride, since Cairo may pad them, while the output is packed at w * 4
    // bytes a row.
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
    unsigned char* out = &rgba[static_cast<size_t>(y) * w * 4];
    for (int x = 0; x < w; ++x) {
      const uint32_t p = row[x];
      const unsigned a = p >> 24;
      unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      // A fully transparent pixel has no colour to recover, and dividing by its alpha would be a
      // division by zero.
      if (a == 0) {
        r = g = b = 0;
      } else if (a < 255) {
        // Undoes the premultiplication; adding a / 2 rounds to nearest. A stored 64 at alpha 128
        // gives (16320 + 64) / 128 = 128.
        r = (r * 255 + a / 2) / a;
        g = (g * 255 + a / 2) / a;
        b = (b * 255 + a / 2) / a;
      }
      // The result passes 255 if a stored colour is greater than its alpha, so it is capped before
      // the cast to a byte.
      out[x * 4 + 0] = static_cast<unsigned char>(r > 255 ? 255 : r);
      out[x * 4 + 1] = static_cast<unsigned char>(g > 255 ? 255 : g);
      out[x * 4 + 2] = static_cast<unsigned char>(b > 255 ? 255 : b);
      out[x * 4 + 3] = static_cast<unsigned char>(a);
    }
  }
  CtxPtr ctx(spng_ctx_new(SPNG_CTX_ENCODER));
  if (!ctx) throw std::runtime_error("cannot create a PNG encoder");
  // Without this option libspng has no internal buffer for spng_get_png_buffer() to return.
  spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
  spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_LEVEL, 6);
  spng_ihdr ihdr{};
  ihdr.width = static_cast<uint32_t>(w);
  ihdr.height = static_cast<uint32_t>(h);
  ihdr.bit_depth = 8;
  ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
  spng_set_ihdr(ctx.get(), &ihdr);
  if (int err = spng_encode_image(ctx.get(), rgba.data(), rgba.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE)) {
    throw std::runtime_error(std::string("PNG encoding failed: ") + spng_strerror(err));
  }
  size_t len = 0;
  int err = 0;
  void* buf = spng_get_png_buffer(ctx.get(), &len, &err);
  if (!buf) throw std::runtime_error(std::string("PNG encoding failed: ") + spng_strerror(err));
  std::vector<unsigned char> out(static_cast<unsigned char*>(buf), static_cast<unsigned char*>(buf) + len);
  // The buffer was allocated by libspng and belongs to the caller, so it is freed once copied.
  free(buf);
  return out;
}

cairo_surface_t* decode_png(const std::vector<unsigned char>& bytes, std::string* error) {
  CtxPtr ctx(spng_ctx_new(0));
  if (!ctx) {
    *error = "cannot create a PNG decoder";
    return nullptr;
  }
  spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size());
  spng_ihdr ihdr{};
  size_t size = 0;
  // Each step runs only if the one before succeeded, so err keeps the first failure and the buffer
  // is sized from a header that was read.
  int err = spng_get_ihdr(ctx.get(), &ihdr);
  if (!err) err = spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size);
  std::vector<unsigned char> rgba;
  if (!err) {
    rgba.resize(size);
    err = spng_decode_image(ctx.get(), rgba.data(), size, SPNG_FMT_RGBA8, 0);
  }
  if (err) {
    *error = spng_strerror(err);
    return nullptr;
  }
  const int w = static_cast<int>(ihdr.width), h = static_cast<int>(ihdr.height);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  const int stride = cairo_image_surface_get_stride(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
    const unsigned char* in = &rgba[static_cast<size_t>(y) * w * 4];
    for (int x = 0; x < w; ++x) {
      const unsigned a = in[x * 4 + 3];
      // Premultiplies with rounding: 128 at alpha 128 is stored as (16384 + 127) / 255 = 64, which
      // encode_png() turns back into 128.
      const unsigned r = (in[x * 4] * a + 127) / 255, g = (in[x * 4 + 1] * a + 127) / 255,
                     b = (in[x * 4 + 2] * a + 127) / 255;
      row[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  // The pixels were written behind Cairo's back, so it has to be told before it uses the surface.
  cairo_surface_mark_dirty(s);
  return s;
}

}  // namespace art
