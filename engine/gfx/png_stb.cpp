/*
 * Turns PNG bytes in memory into 8-bit RGBA pixels and back through the stb libraries. Failure
 * shows in the return value, false or an empty vector, with the reason put in the optional error
 * string. Decoding checks the header's dimensions before it asks for pixels, and touches the
 * caller's output only once everything has succeeded.
 */
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <climits>

#include "engine/gfx/png.h"

namespace eng::gfx {
namespace {

bool fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

// stb passes encode_png_stb's byte vector back as the context; appending keeps the output whole
// however many chunks arrive.
void append(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

}  // namespace

bool decode_png_stb(const void* data, size_t size, Pixels* out, std::string* error) {
  // stb takes the length as an int, so a size above INT_MAX would not survive the cast below.
  if (size == 0 || size > INT_MAX) return fail(error, "not a plausible PNG size");
  const auto* bytes = static_cast<const stbi_uc*>(data);
  const int len = static_cast<int>(size);
  int w = 0, h = 0, channels = 0;
  if (!stbi_info_from_memory(bytes, len, &w, &h, &channels)) return fail(error, stbi_failure_reason());
  if (w < 1 || h < 1 || w > kMaxImageSide || h > kMaxImageSide) return fail(error, "image too large");
  // 16-bit images come down to 8 bits, as every other image here.
  stbi_uc* decoded = stbi_load_from_memory(bytes, len, &w, &h, &channels, 4);
  if (!decoded) return fail(error, stbi_failure_reason());
  Pixels pixels;
  pixels.width = w;
  pixels.height = h;
  // The cast comes first so that the whole product is computed in size_t rather than int.
  pixels.rgba.assign(decoded, decoded + static_cast<size_t>(w) * h * 4);
  stbi_image_free(decoded);
  *out = std::move(pixels);
  return true;
}

std::vector<uint8_t> encode_png_stb(const Pixels& pixels, std::string* error) {
  if (pixels.empty() || pixels.rgba.size() != static_cast<size_t>(pixels.width) * pixels.height * 4) {
    fail(error, "no pixels to encode");
    return {};
  }
  std::vector<uint8_t> bytes;
  if (!stbi_write_png_to_func(append, &bytes, pixels.width, pixels.height, 4, pixels.rgba.data(),
                              pixels.width * 4)) {
    fail(error, "cannot encode the PNG");
    return {};
  }
  return bytes;
}

}  // namespace eng::gfx
