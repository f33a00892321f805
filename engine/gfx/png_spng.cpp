#include <spng.h>

#include <cstdlib>
#include <memory>

#include "engine/gfx/png.h"

namespace eng::gfx {
namespace {

struct CtxDeleter {
  void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using Ctx = std::unique_ptr<spng_ctx, CtxDeleter>;

bool fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

}  // namespace

bool decode_png_spng(const void* data, size_t size, Pixels* out, std::string* error) {
  Ctx ctx(spng_ctx_new(0));
  if (!ctx) return fail(error, "out of memory");
  spng_set_image_limits(ctx.get(), kMaxImageSide, kMaxImageSide);
  // Ancillary chunks are never needed; cap them so a hostile file cannot make us cache megabytes.
  spng_set_chunk_limits(ctx.get(), 1 << 20, 4 << 20);
  int rc = spng_set_png_buffer(ctx.get(), data, size);
  spng_ihdr ihdr{};
  if (rc == 0) rc = spng_get_ihdr(ctx.get(), &ihdr);
  if (rc != 0) return fail(error, spng_strerror(rc));
  size_t len = 0;
  rc = spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &len);
  if (rc != 0) return fail(error, spng_strerror(rc));
  Pixels pixels;
  pixels.width = static_cast<int>(ihdr.width);
  pixels.height = static_cast<int>(ihdr.height);
  pixels.rgba.resize(len);
  rc = spng_decode_image(ctx.get(), pixels.rgba.data(), len, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
  if (rc != 0) return fail(error, spng_strerror(rc));
  *out = std::move(pixels);
  return true;
}

std::vector<uint8_t> encode_png_spng(const Pixels& pixels, std::string* error) {
  if (pixels.empty() || pixels.rgba.size() != static_cast<size_t>(pixels.width) * pixels.height * 4) {
    fail(error, "no pixels to encode");
    return {};
  }
  Ctx ctx(spng_ctx_new(SPNG_CTX_ENCODER));
  if (!ctx) {
    fail(error, "out of memory");
    return {};
  }
  spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
  spng_ihdr ihdr{};
  ihdr.width = static_cast<uint32_t>(pixels.width);
  ihdr.height = static_cast<uint32_t>(pixels.height);
  ihdr.bit_depth = 8;
  ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
  int rc = spng_set_ihdr(ctx.get(), &ihdr);
  if (rc == 0)
    rc = spng_encode_image(ctx.get(), pixels.rgba.data(), pixels.rgba.size(), SPNG_FMT_PNG,
                           SPNG_ENCODE_FINALIZE);
  if (rc != 0) {
    fail(error, spng_strerror(rc));
    return {};
  }
  size_t len = 0;
  void* buffer = spng_get_png_buffer(ctx.get(), &len, &rc);
  if (!buffer) {
    fail(error, spng_strerror(rc));
    return {};
  }
  std::vector<uint8_t> bytes(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + len);
  std::free(buffer);
  return bytes;
}

}  // namespace eng::gfx
