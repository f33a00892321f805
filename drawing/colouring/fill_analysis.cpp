/*
 * Turns read-back pixels into region numbers, counts and hint positions, with no drawing and no
 * state kept between calls. For a tap, pixels become counts per region, and pick_region weighs the
 * counts of the tap block against the whole sizes. For a hint, a HelpGrid is scanned line by line
 * inside a CellWindow, and the longest runs give the point. The whole sizes can be stored as bytes
 * and read back through encode_counts and decode_counts.
 */
#include "drawing/colouring/fill_analysis.h"

#include <algorithm>
#include <charconv>

namespace colouring {

std::optional<int> region_of_pixel(const std::uint8_t* p) {
  // Red is the lowest byte, so (N, 255, 0, 255) is 255 * 16777472 + N: the quotient proves the
  // other three channels and the remainder is N. For (7, 255, 0, 255) the value is 4278255367,
  // which leaves 7. A red of 255 would raise the quotient by one and is refused.
  const std::uint32_t v =
      std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
  if (v / 255 != 16777472u) return std::nullopt;
  return static_cast<int>(v % 255);
}

void count_region_pixels(const eng::gfx::Pixels& pixels, RegionCounts& counts) {
  const size_t n = static_cast<size_t>(std::max(pixels.width, 0)) * std::max(pixels.height, 0);
  const std::uint8_t* p = pixels.rgba.data();
  // The second condition stops at the last whole pixel when the buffer is shorter than width *
  // height. Numbers from 128 to 254 decode but have no counter, so they are skipped.
  for (size_t i = 0; i < n && (i + 1) * 4 <= pixels.rgba.size(); ++i, p += 4) {
    if (auto r = region_of_pixel(p); r && *r < kRegions) ++counts[static_cast<size_t>(*r)];
  }
}

std::optional<int> pick_region(const RegionCounts& block, const RegionCounts& sizes) {
  std::optional<int> best;
  bool best_infinite = false;
  // Shares are compared by cross-multiplying, which avoids rounding; 64 bits hold the product of
  // two 32-bit counts. If region 3 has 50 of 2000 and region 5 has 30 of 600, then 30 * 2000 =
  // 60000 beats 50 * 600 = 30000 and region 5 wins. The strict comparison keeps the lower number
  // on a tie.
  std::uint64_t best_num = 0, best_den = 1;  // the best share so far, as a fraction; starts at 0
  for (int n = 0; n < kRegions; ++n) {
    const std::uint64_t in_block = block[static_cast<size_t>(n)];
    if (in_block == 0 || best_infinite) continue;
    const std::uint64_t size = sizes[static_cast<size_t>(n)];
    // Nothing can beat an infinite share, so the first such region stands and the later ones are
    // passed over.
    if (size == 0) {
      best = n;
      best_infinite = true;
    } else if (in_block * best_den > best_num * size) {
      best = n;
      best_num = in_block;
      best_den = size;
    }
  }
  return best;
}

// Shifting fixes the byte order whatever the machine: 300 becomes 44, 1, 0, 0.
std::vector<std::uint8_t> encode_counts(const RegionCounts& counts) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(kCountsFileBytes);
  for (std::uint32_t c : counts)
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<std::uint8_t>(c >> shift));
  return bytes;
}

std::optional<RegionCounts> decode_counts(std::span<const std::uint8_t> bytes) {
  // This exact size is what keeps the four-byte reads below in range.
  if (bytes.size() != static_cast<size_t>(kCountsFileBytes)) return std::nullopt;
  RegionCounts counts{};
  for (size_t i = 0; i < counts.size(); ++i) {
    const std::uint8_t* b = &bytes[i * 4];
    counts[i] = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
                std::uint32_t(b[3]) << 24;
  }
  return counts;
}

std::optional<int> region_number(std::string_view name, bool* malformed) {
  if (malformed) *malformed = false;
  if (!name.starts_with("slot")) return std::nullopt;
  std::string_view rest = name.substr(4);
  if (rest.starts_with("_")) rest.remove_prefix(1);
  // Cuts a suffix off, so "7_ear" leaves "7"; without an underscore find gives npos and the whole
  // rest stays.
  rest = rest.substr(0, rest.find('_'));
  int n = -1;
  auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), n);
  // The number must use up all of the text: "slot12a" stops at the "a" and is malformed, as are a
  // bare "slot" and "slot128".
  if (rest.empty() || ec != std::errc() || end != rest.data() + rest.size() || n < 0 || n >= kRegions) {
    if (malformed) *malformed = true;
    return std::nullopt;
  }
  return n;
}

HelpGrid HelpGrid::from_pixels(const eng::gfx::Pixels& pixels) {
  HelpGrid grid;
  // A picture smaller than the grid leaves the remaining cells at 0.
  const int w = std::min(pixels.width, kHelpSize), h = std::min(pixels.height, kHelpSize);
  for (int row = 0; row < h; ++row)
    for (int col = 0; col < w; ++col) grid.set(col, row, pixels.at(col, row)[1] > 32);
  return grid;
}

namespace {
// One walk of a scanner: cell(i) reads the grid along the line; single cells never make a run.
template <class Cell>
Run longest_run(int first, int end, Cell cell) {
  first = std::clamp(first, 0, kHelpSize);
  end = std::clamp(end, 0, kHelpSize);
  Run best;
  int best_len = 0;
  int open = -1;
  auto close = [&](int last) {
    // A single cell has length 0 and cannot beat the initial 0, and of equal runs the first stays.
    // Cells 3 to 7 give {3, 7}, length 4.
    if (last - open > best_len) {
      best_len = last - open;
      best = {open, last};
    }
    open = -1;
  };
  for (int i = first; i < end; ++i) {
    if (cell(i)) {
      if (open < 0) open = i;
    } else if (open >= 0) {
      close(i - 1);
    }
  }
  // A run that reaches the end of the range meets no empty cell to close it.
  if (open >= 0) close(end - 1);
  return best;
}

bool inside(int i) {
  return i >= 0 && i < kHelpSize;
}
}  // namespace

Run scan_hor(const HelpGrid& grid, int row, int first, int end) {
  if (!inside(row)) return {};
  return longest_run(first, end, [&](int col) { return grid.at(col, row); });
}

Run scan_ver(const HelpGrid& grid, int column, int first, int end) {
  if (!inside(column)) return {};
  return longest_run(first, end, [&](int row) { return grid.at(column, row); });
}

CellWindow CellWindow::from_rect(double x, double y, double width, double height) {
  // The upper limit is 128, not 127, because the right and bottom cells are exclusive ends. An x
  // of 100 with a width of 500 gives columns 12 up to, but not including, 75.
  auto cell = [](double v) { return std::clamp(static_cast<int>(v) / kHelpCell, 0, kHelpSize); };
  return {cell(x), cell(x + width), cell(y), cell(y + height)};
}

namespace {
// The first line of [first, end) whose longest run beats every earlier one.
struct BestLine {
  int line = 0;
  Run run;
};
template <class Scan>
BestLine best_line(int first, int end, Scan scan) {
  BestLine best;
  for (int line = first; line < end; ++line) {
    const Run r = scan(line);
    if (r.length() > best.run.length()) best = {line, r};
  }
  return best;
}
}  // namespace

std::optional<HintPoint> find_hint_point(const HelpGrid& grid, const CellWindow& w) {
  const BestLine row = best_line(w.row0, w.row1, [&](int r) { return scan_hor(grid, r, w.col0, w.col1); });
  const BestLine col = best_line(w.col0, w.col1, [&](int c) { return scan_ver(grid, c, w.row0, w.row1); });
  const int best_w = row.run.length(), best_h = col.run.length();
  if (best_w == 0 && best_h == 0) return std::nullopt;
  int cx = 0, cy = 0;
  // Suppose the widest row is 40 with columns 20 to 60, and no column is as long. Then cx is 40,
  // and a downward run over rows 40 to 70 moves cy to 55, giving the point (320, 440).
  if (best_w > best_h) {
    cx = (row.run.first + row.run.last) / 2;
    cy = row.line;
    Run down = scan_ver(grid, cx, cy, std::min(cy + 50, 127));
    // {0, 0} is how a scan reports no run, and then the point stays on the line already found.
    if (down.first != 0 && down.last != 0) cy = (down.first + down.last) / 2;
  } else {
    cx = col.line;
    cy = (col.run.first + col.run.last) / 2;
    Run right = scan_hor(grid, cy, cx, std::min(cx + 50, 127));
    if (right.first != 0 && right.last != 0) cx = (right.first + right.last) / 2;
  }
  return HintPoint{cx * kHelpCell, cy * kHelpCell};
}

}  // namespace colouring
