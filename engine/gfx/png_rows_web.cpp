// Rows of a PNG in the browser build: stb_image decodes a picture whole, so the rows are handed out
// from that one copy, and a picture written row by row is gathered and encoded at its end.
#include <fstream>
#include <memory>

#include "engine/gfx/png.h"

namespace eng::gfx {

// Decodes a whole picture at opening and then lends out its rows as pointers into that copy, which
// stay valid until the reader is opened again or destroyed. In the other direction, rows are
// copied into a full-size buffer that is encoded only at the end. The writer's error text doubles
// as its state: once it is set, further rows are refused and no bytes come out.
struct PngRows::State {
  Pixels whole;
};

PngRows::PngRows() = default;
PngRows::~PngRows() = default;

bool PngRows::open(const std::string& path, std::string* error) {
  state_ = std::make_unique<State>();
  // Zeroed before decoding, so that after a failed open next_row sees a height of 0 and returns
  // null instead of indexing an empty buffer.
  width_ = height_ = row_ = 0;
  error_.clear();
  if (!load_png(path, &state_->whole, error)) return false;
  width_ = state_->whole.width;
  height_ = state_->whole.height;
  return true;
}

bool PngRows::open_bytes(std::vector<char> bytes, std::string* error) {
  state_ = std::make_unique<State>();
  width_ = height_ = row_ = 0;
  error_.clear();
  if (bytes.empty()) {
    if (error) *error = "empty PNG";
    return false;
  }
  if (!decode_png(bytes.data(), bytes.size(), &state_->whole, error)) return false;
  width_ = state_->whole.width;
  height_ = state_->whole.height;
  return true;
}

// The open calls have decoded everything by the time they return, so there is no decoder left to
// set going.
bool PngRows::start(std::string*) {
  return true;
}

const uint8_t* PngRows::next_row() {
  if (!state_ || row_ >= height_) return nullptr;
  return state_->whole.at(0, row_++);
}

struct PngRowWriter::State {
  Pixels whole;
};

PngRowWriter::PngRowWriter(int width, int height)
    : state_(std::make_unique<State>()), width_(width), height_(height) {
  // Checked before the buffer is sized: at the limit of 8192 x 8192 it already takes 268435456
  // bytes.
  if (width < 1 || height < 1 || width > kMaxImageSide || height > kMaxImageSide) {
    error_ = "cannot start a PNG of " + std::to_string(width) + " x " + std::to_string(height);
    return;
  }
  state_->whole.width = width;
  state_->whole.height = height;
  state_->whole.rgba.resize(static_cast<size_t>(width) * height * 4);
}

PngRowWriter::~PngRowWriter() = default;

bool PngRowWriter::add_row(const uint8_t* rgba) {
  if (!error_.empty()) return false;
  if (rows_ >= height_) {
    error_ = "more rows than the picture has";
    return false;
  }
  // Rows are packed without padding: in a picture 100 wide, row 2 starts at byte 2 * 100 * 4 =
  // 800.
  std::copy(rgba, rgba + static_cast<size_t>(width_) * 4,
            state_->whole.rgba.begin() + static_cast<std::ptrdiff_t>(rows_) * width_ * 4);
  ++rows_;
  return true;
}

std::vector<uint8_t> PngRowWriter::finish() {
  // Rows never added would still be zeros in the buffer, so a short picture is refused rather than
  // encoded.
  if (error_.empty() && rows_ != height_) error_ = "the picture lacks rows";
  if (!error_.empty()) return {};
  std::vector<uint8_t> bytes = encode_png(state_->whole, &error_);
  // Keeps the rule that an empty result comes with a reason in error().
  if (bytes.empty() && error_.empty()) error_ = "cannot encode the picture";
  return bytes;
}

}  // namespace eng::gfx
