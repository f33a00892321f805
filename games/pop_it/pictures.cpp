/*
 * Turns the first line of the picture file into checked colour lookups. load() reads the bytes and
 * hands them to parse(), which leaves either a JSON array with parsed_ set or a reason in error_;
 * cell() then tests each level before indexing into it and reports the first test that fails.
 */
#include "games/pop_it/pictures.h"

#include <algorithm>
#include <fstream>
#include <vector>

#include "core/game.h"
#include "core/helpers.h"
#include "engine/app/engine.h"

PopitPictures PopitPictures::parse(std::string_view text) {
  PopitPictures p;
  auto end = text.find_first_of("\r\n");
  if (end == std::string_view::npos && text.size() > kPopitPicturesCap) {
    p.error_ = "the first line is longer than " + std::to_string(kPopitPicturesCap) + " bytes";
    return p;
  }
  std::string_view line = text.substr(0, end);
  if (line.size() > kPopitPicturesCap) {
    p.error_ = "the first line is longer than " + std::to_string(kPopitPicturesCap) + " bytes";
    return p;
  }
  // With false as the last argument a syntax error yields a discarded value instead of an
  // exception.
  p.doc_ = nlohmann::json::parse(line, nullptr, false);
  if (p.doc_.is_discarded()) {
    p.error_ = "the first line is not JSON";
    p.doc_ = nullptr;
    return p;
  }
  if (!p.doc_.is_array()) {
    p.error_ = "the picture list is not an array";
    return p;
  }
  p.parsed_ = true;
  return p;
}

PopitPictures PopitPictures::load() {
  if (!game::has_engine()) return parse("");
  auto real = game::engine().files().locate(kPopitPicturesPath);
  std::string text;
  if (real) {
    // Opened at its end, so tellg() gives the size; on failure it gives -1, which max turns into
    // an empty read.
    std::ifstream in(*real, std::ios::binary | std::ios::ate);
    // One byte past the cap tells an over-long line from one that just fits.
    const auto size = static_cast<std::size_t>(std::max<std::streamoff>(0, in.tellg()));
    in.seekg(0);
    std::vector<char> buf(std::min(size, kPopitPicturesCap + 1));
    in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
    // gcount() is what was really read, so a short read leaves no padding zeros in the text.
    text.assign(buf.data(), static_cast<std::size_t>(in.gcount()));
  }
  PopitPictures p = parse(text);
  // Replaces the message parse() gave for text that was never read.
  if (!real) p.error_ = std::string(kPopitPicturesPath) + " is missing";
  return p;
}

std::optional<int> PopitPictures::cell(int picture, int row, int col, std::string* why) const {
  auto fail = [&](const std::string& reason) -> std::optional<int> {
    if (why) *why = reason;
    return std::nullopt;
  };
  if (!parsed_) return fail(error_);
  const std::string where = "picture " + std::to_string(picture);
  if (picture < 0 || static_cast<std::size_t>(picture) >= doc_.size()) return fail(where + " is missing");
  const auto& entry = doc_[static_cast<std::size_t>(picture)];
  if (!entry.is_array()) return fail(where + " is not an array of rows");
  if (row < 0 || static_cast<std::size_t>(row) >= entry.size())
    return fail(where + " has no row " + std::to_string(row));
  const auto& cells = entry[static_cast<std::size_t>(row)];
  const std::string at = where + " row " + std::to_string(row);
  if (!cells.is_array()) return fail(at + " is not an array of colours");
  if (col < 0 || static_cast<std::size_t>(col) >= cells.size())
    return fail(at + " has no column " + std::to_string(col));
  const auto& v = cells[static_cast<std::size_t>(col)];
  const std::string cell_at = at + " column " + std::to_string(col);
  // nlohmann stores 255 as unsigned, -1 as signed and 2.5 as a float. The order matters:
  // is_number_integer() is also true for unsigned values, so only after this test does it mean
  // negative.
  if (v.is_number_unsigned()) {
    auto n = v.get<std::uint64_t>();
    if (n <= 0xFFFFFF) return static_cast<int>(n);
    return fail(cell_at + " is above 16777215");
  }
  if (v.is_number_integer()) return fail(cell_at + " is negative");
  return fail(cell_at + " is not a whole colour number");
}
