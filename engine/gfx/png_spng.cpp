/*
 * Decodes and encodes PNGs with libspng, either a whole picture at once or one row at a time. Both
 * ways of reading start from the same limited decoder and give straight RGBA8. The row reader
 * pulls compressed data from its file or byte buffer as rows are asked for, while the row writer
 * lets libspng gather the compressed output in memory until the end. Errors in the row classes are
 * sticky: after the first one no more rows pass.
 */
#include <spng.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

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

// A decoder with the limits every PNG the game reads is held to.
Ctx limited_decoder() {
  Ctx ctx(spng_ctx_new(0));
  if (!ctx) return ctx;
  spng_set_image_limits(ctx.get(), kMaxImageSide, kMaxImageSide);
  // Ancillary chunks are never needed; cap them so a hostile file cannot make us cache megabytes.
  spng_set_chunk_limits(ctx.get(), 1 << 20, 4 << 20);
  return ctx;
}

}  // namespace

bool decode_png_spng(const void* data, size_t size, Pixels* out, std::string* error) {
  Ctx ctx = limited_decoder();
  if (!ctx) return fail(error, "out of memory");
  int rc = spng_set_png_buffer(ctx.get(), data, size);
  spng_ihdr ihdr{};
  // The header is read before anything is allocated, so the side limits are applied first: the
  // pixel buffer below can reach 8192 * 8192 * 4 bytes at most, and the sides fit an int.
  if (rc == 0) rc = spng_get_ihdr(ctx.get(), &ihdr);
  if (rc != 0) return fail(error, spng_strerror(rc));
  size_t len = 0;
  rc = spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &len);
  if (rc != 0) return fail(error, spng_strerror(rc));
  Pixels pixels;
  pixels.width = static_cast<int>(ihdr.width);
  pixels.height = static_cast<int>(ihdr.height);
  pixels.rgba.resize(len);
  // The TRNS flag applies a transparency chunk to the alpha channel; without it, pictures that
  // keep their transparency there would come out opaque.
  rc = spng_decode_image(ctx.get(), pixels.rgba.data(), len, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
  if (rc != 0) return fail(error, spng_strerror(rc));
  *out = std::move(pixels);
  return true;
}

std::vector<uint8_t> encode_png_spng(const Pixels& pixels, std::string* error) {
  // The buffer must match the stated size exactly, for example 3 x 2 pixels need 24 bytes.
  if (pixels.empty() || pixels.rgba.size() != static_cast<size_t>(pixels.width) * pixels.height * 4) {
    fail(error, "no pixels to encode");
    return {};
  }
  Ctx ctx(spng_ctx_new(SPNG_CTX_ENCODER));
  if (!ctx) {
    fail(error, "out of memory");
    return {};
  }
  // Has libspng collect the output in a buffer of its own, which is fetched after encoding.
  spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
  spng_ihdr ihdr{};
  ihdr.width = static_cast<uint32_t>(pixels.width);
  ihdr.height = static_cast<uint32_t>(pixels.height);
  ihdr.bit_depth = 8;
  ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
  int rc = spng_set_ihdr(ctx.get(), &ihdr);
  // SPNG_FMT_PNG says the pixels are already laid out as the header describes, here 8-bit RGBA,
  // and the finalize flag writes the closing chunk.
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
  // The fetched buffer belongs to the caller and comes from malloc, hence free once its bytes are
  // copied.
  std::free(buffer);
  return bytes;
}

// Rows read and written one at a time (see png.h).

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

struct PngRows::State {
  std::unique_ptr<std::FILE, FileCloser> file;  // outlives the decoder reading from it
  // The source for open_bytes. The decoder reads from it without a copy, so it too is declared
  // before ctx and destroyed after it.
  std::vector<char> bytes;
  // Null once an interlaced picture has been decoded whole; next_row tells the two cases apart by
  // this.
  Ctx ctx;
  std::vector<uint8_t> row;
  Pixels whole;  // interlaced files only
};

PngRows::PngRows() = default;
PngRows::~PngRows() = default;

bool PngRows::open(const std::string& path, std::string* error) {
  // Read from the file as the rows are decoded: the compressed bytes of a large picture need not sit
  // in memory beside its pixels either.
  std::error_code ec;
  // The error_code form reports a missing file through ec instead of throwing.
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return fail(error, "cannot open " + path);
  if (size == 0) return fail(error, "empty file " + path);
  if (size > static_cast<std::uintmax_t>(kMaxPngFileBytes))
    return fail(error, "not a plausible PNG size: " + path);
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return fail(error, "cannot open " + path);
  state_ = std::make_unique<State>();
  state_->file = std::move(file);
  return start(error);
}

bool PngRows::open_bytes(std::vector<char> bytes, std::string* error) {
  state_ = std::make_unique<State>();
  state_->bytes = std::move(bytes);
  return start(error);
}

// Shared by both open calls once state_ holds the source. The sizes stay 0 until every step has
// succeeded, so after a failure here next_row returns null.
bool PngRows::start(std::string* error) {
  width_ = height_ = row_ = 0;
  error_.clear();
  State& s = *state_;
  s.ctx = limited_decoder();
  if (!s.ctx) return fail(error, "out of memory");
  int rc = s.file ? spng_set_png_file(s.ctx.get(), s.file.get())
                  : spng_set_png_buffer(s.ctx.get(), s.bytes.data(), s.bytes.size());
  spng_ihdr ihdr{};
  if (rc == 0) rc = spng_get_ihdr(s.ctx.get(), &ihdr);
  if (rc != 0) return fail(error, spng_strerror(rc));
  // Interlaced data arrives in several passes over the picture, so no row is complete until the
  // last pass; such a file has to be decoded in full first.
  if (ihdr.interlace_method != 0) {
    size_t len = 0;
    rc = spng_decoded_image_size(s.ctx.get(), SPNG_FMT_RGBA8, &len);
    if (rc == 0) {
      s.whole.width = static_cast<int>(ihdr.width);
      s.whole.height = static_cast<int>(ihdr.height);
      s.whole.rgba.resize(len);
      rc = spng_decode_image(s.ctx.get(), s.whole.rgba.data(), len, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
    }
    if (rc != 0) return fail(error, spng_strerror(rc));
    s.ctx.reset();
  } else {
    // With no output buffer and the progressive flag this only prepares the decoder; the pixels
    // come from spng_decode_row, one row per call.
    rc = spng_decode_image(s.ctx.get(), nullptr, 0, SPNG_FMT_RGBA8,
                           SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE);
    if (rc != 0) return fail(error, spng_strerror(rc));
    s.row.resize(static_cast<size_t>(ihdr.width) * 4);
  }
  width_ = static_cast<int>(ihdr.width);
  height_ = static_cast<int>(ihdr.height);
  return true;
}

const uint8_t* PngRows::next_row() {
  if (!state_ || row_ >= height_ || !error_.empty()) return nullptr;
  State& s = *state_;
  if (!s.ctx) return s.whole.at(0, row_++);
  const int rc = spng_decode_row(s.ctx.get(), s.row.data(), s.row.size());
  // libspng returns SPNG_EOI together with the last row, so it counts as success and that row is
  // still handed out.
  if (rc != 0 && rc != SPNG_EOI) {
    error_ = spng_strerror(rc);
    return nullptr;
  }
  ++row_;
  // The same buffer is refilled for each row, so a caller must use or copy a row before asking for
  // the next.
  return s.row.data();
}

struct PngRowWriter::State {
  Ctx ctx;
};

PngRowWriter::PngRowWriter(int width, int height)
    : state_(std::make_unique<State>()), width_(width), height_(height) {
  state_->ctx.reset(spng_ctx_new(SPNG_CTX_ENCODER));
  if (!state_->ctx || width < 1 || height < 1) {
    error_ = "cannot start a PNG of " + std::to_string(width) + " x " + std::to_string(height);
    return;
  }
  spng_set_option(state_->ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
  spng_ihdr ihdr{};
  ihdr.width = static_cast<uint32_t>(width);
  ihdr.height = static_cast<uint32_t>(height);
  ihdr.bit_depth = 8;
  ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
  int rc = spng_set_ihdr(state_->ctx.get(), &ihdr);
  if (rc == 0)
    rc = spng_encode_image(state_->ctx.get(), nullptr, 0, SPNG_FMT_PNG,
                           SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE);
  if (rc != 0) error_ = spng_strerror(rc);
}

PngRowWriter::~PngRowWriter() = default;

bool PngRowWriter::add_row(const uint8_t* rgba) {
  if (!error_.empty()) return false;
  if (rows_ >= height_) {
    error_ = "more rows than the picture has";
    return false;
  }
  const int rc = spng_encode_row(state_->ctx.get(), rgba, static_cast<size_t>(width_) * 4);
  ++rows_;
  // The row is counted before this test because SPNG_EOI is expected with the final row only: in a
  // picture 3 high it is fine on the third call, when rows_ is 3, and an error on the second.
  if (rc != 0 && !(rc == SPNG_EOI && rows_ == height_)) error_ = spng_strerror(rc);
  return error_.empty();
}

std::vector<uint8_t> PngRowWriter::finish() {
  // With rows missing the stream has not been closed, so there is no complete PNG to fetch.
  if (error_.empty() && rows_ != height_) error_ = "the picture lacks rows";
  if (!error_.empty()) return {};
  int rc = 0;
  size_t len = 0;
  void* buffer = spng_get_png_buffer(state_->ctx.get(), &len, &rc);
  if (!buffer) {
    error_ = spng_strerror(rc);
    return {};
  }
  std::vector<uint8_t> bytes(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + len);
  std::free(buffer);
  return bytes;
}

}  // namespace eng::gfx
