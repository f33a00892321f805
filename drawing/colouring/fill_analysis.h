#pragma once
// The arithmetic of the colouring game's fill analysis, apart from any drawing: which pixels belong to
// which region, how big each region is, which region a finger meant, and where an unpainted region can
// best be pointed at. The renders that feed it live in drawing/colouring/fill_maps.h.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/gfx/png.h"

namespace colouring {

inline constexpr int kRegions = 128;
inline constexpr int kMixSize = 20;  // the tap block is kMixSize x kMixSize pixels
inline constexpr int kHitMapSize = 1024;
inline constexpr int kHelpSize = 128;  // the help map is the picture at one eighth
inline constexpr int kHelpCell = kHitMapSize / kHelpSize;
inline constexpr int kCountsFileBytes = kRegions * 4;

using RegionCounts = std::array<std::uint32_t, kRegions>;

// A read-back pixel (red, green, blue, alpha) is a pixel of region N exactly when it is (N, 255, 0, 255)
// with N at most 254.
std::optional<int> region_of_pixel(const std::uint8_t* rgba);

// Adds every region pixel of the picture to its region's counter.
void count_region_pixels(const eng::gfx::Pixels& pixels, RegionCounts& counts);

// The region a tap meant, from the counts inside its block and the regions' whole sizes: the greatest
// share (block count / size) above 0, ties to the lower number. A size of 0 with pixels in the block
// is an infinite share.
std::optional<int> pick_region(const RegionCounts& block, const RegionCounts& sizes);

// The pixel-count cache: 128 little-endian uint32, no header. Anything but exactly 512 bytes is nullopt.
std::vector<std::uint8_t> encode_counts(const RegionCounts& counts);
std::optional<RegionCounts> decode_counts(std::span<const std::uint8_t> bytes);

// The region number a skeleton slot name gives: "slot7", "slot7_ear", "slot_7". Names outside the
// "slot" family are line art (nullopt, not malformed); a "slot" name whose number is not a decimal in
// 0..127 is line art too, and *malformed says so, so that the picture can log it.
std::optional<int> region_number(std::string_view slot_name, bool* malformed = nullptr);

// The help grid: cell [column][row] is 1 where the help map shows the target region.
struct HelpGrid {
  std::array<std::array<std::uint8_t, kHelpSize>, kHelpSize> cells{};  // [column][row]
  bool at(int column, int row) const { return cells[column][row] != 0; }
  void set(int column, int row, bool on) { cells[column][row] = on ? 1 : 0; }
  // Help-map pixel k (row by row) is cell [k mod 128][k div 128]: 1 when its green is above 32.
  static HelpGrid from_pixels(const eng::gfx::Pixels& pixels);
};

// A run of cells: its first and last index; its length is last - first.
struct Run {
  int first = 0, last = 0;
  int length() const { return last - first; }
  bool operator==(const Run&) const = default;
};

// The longest run along a row over the columns [first, end) or along a column over the rows
// [first, end); [0, 0] when no run is longer than one cell. Both stay inside the grid.
Run scan_hor(const HelpGrid& grid, int row, int first, int end);
Run scan_ver(const HelpGrid& grid, int column, int first, int end);

// The search window in cells: columns [col0, col1), rows [row0, row1).
struct CellWindow {
  int col0 = 0, col1 = 0, row0 = 0, row1 = 0;
  // The frame's rectangle in scene units, turned into cells and kept inside the grid.
  static CellWindow from_rect(double x, double y, double width, double height);
};

struct HintPoint {
  int x = 0, y = 0;  // scene units
  bool operator==(const HintPoint&) const = default;
};

// The point in the middle of the target's widest row (or, on a tie or taller, its tallest column),
// pulled towards the middle of its extent below (or to the right). Nothing when the target has no run
// of two cells or more in either direction: a hand there would point at no region.
std::optional<HintPoint> find_hint_point(const HelpGrid& grid, const CellWindow& window);

}  // namespace colouring
