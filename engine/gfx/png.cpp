/*
 * Picks the stb or the libspng codec at compile time and adds whole-file loading and saving on top
 * of it. Loading checks the size and reads the complete file into memory before decoding. Saving
 * encodes first and writes only when that gave bytes, so a failed encode never touches the file at
 * the path. Failures come back as false, with the reason in the error string if the caller passed
 * one.
 */
#include "engine/gfx/png.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

#include "engine/io/durable.h"

namespace eng::gfx {
namespace {

bool fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

}  // namespace

bool decode_png(const void* data, size_t size, Pixels* out, std::string* error) {
#if DINDOLO_WEB
  return decode_png_stb(data, size, out, error);
#else
  return decode_png_spng(data, size, out, error);
#endif
}

std::vector<uint8_t> encode_png(const Pixels& pixels, std::string* error) {
#if DINDOLO_WEB
  return encode_png_stb(pixels, error);
#else
  return encode_png_spng(pixels, error);
#endif
}

bool load_png(const std::string& path, Pixels* out, std::string* error) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return fail(error, "cannot open " + path);
  // The stream was opened at its end, so this position is the file's size; it is -1 when the
  // position cannot be told, which must be caught before the cast to size_t.
  const std::streamoff size = in.tellg();
  if (size < 0 || size > kMaxPngFileBytes) return fail(error, "not a plausible PNG size: " + path);
  in.seekg(0);
  std::vector<char> bytes(static_cast<size_t>(size));
  if (!in.read(bytes.data(), size)) return fail(error, "cannot read " + path);
  if (bytes.empty()) return fail(error, "empty file " + path);
  return decode_png(bytes.data(), bytes.size(), out, error);
}

bool save_png(const std::string& path, const Pixels& pixels, std::string* error) {
  std::vector<uint8_t> bytes = encode_png(pixels, error);
  // An empty result is how the encoder reports failure, and it was handed the same error string
  // for its reason.
  if (bytes.empty()) return false;
  if (!durable::write_file(path, bytes.data(), bytes.size())) return fail(error, "cannot write " + path);
  return true;
}

}  // namespace eng::gfx
