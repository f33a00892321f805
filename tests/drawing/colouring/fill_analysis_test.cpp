/*
 * Checks the arithmetic behind colouring on small hand-made inputs, with no engine running. Pixels
 * are matched to region numbers and tallied into RegionCounts; pick_region() then weighs the tally
 * of a finger's block against the whole sizes, the same kind of table that the 512-byte cache
 * stores. Slot names supply region numbers separately. For hints, the run scanners read a grid of
 * 8-pixel cells, and find_hint_point() turns their longest runs into a point in scene pixels. The
 * tests share no state, so they can run in any order.
 */
#include "drawing/colouring/fill_analysis.h"

#include <gtest/gtest.h>

namespace colouring {
namespace {

// The red byte carries the region number, and green 255, blue 0 and alpha 255 must match exactly.
// A near miss such as green 254 is refused, so blended edge pixels are not taken for a region. Red
// 255 is refused even with the right tint.
TEST(FillAnalysis, RegionTestAcceptsOnlyTheExactRegionTint) {
  struct Case {
    std::array<std::uint8_t, 4> rgba;
    std::optional<int> region;
  };
  const Case cases[] = {
      {{0, 255, 0, 255}, 0},
      {{5, 255, 0, 255}, 5},
      {{127, 255, 0, 255}, 127},
      {{254, 255, 0, 255}, 254},
      {{255, 255, 0, 255}, std::nullopt},
      {{5, 254, 0, 255}, std::nullopt},
      {{5, 255, 1, 255}, std::nullopt},
      {{5, 255, 0, 254}, std::nullopt},
      {{0, 0, 0, 255}, std::nullopt},
      {{0, 0, 0, 0}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(region_of_pixel(c.rgba.data()), c.region) << int(c.rgba[0]);
}

TEST(FillAnalysis, CountsEveryRegionPixel) {
  eng::gfx::Pixels px{3, 2, {}};
  const std::uint8_t data[] = {7, 255, 0, 255, 7, 255, 0, 255, 0, 0,   0, 255,
                               9, 255, 0, 255, 0, 0,   0, 0,   7, 255, 0, 255};
  px.rgba.assign(std::begin(data), std::end(data));
  RegionCounts counts{};
  count_region_pixels(px, counts);
  EXPECT_EQ(counts[7], 3u);
  EXPECT_EQ(counts[9], 1u);
  // The black and the transparent pixels have red 0, as region 0 would, but their green is 0 as
  // well, so they must not be counted for it.
  EXPECT_EQ(counts[0], 0u);
}

TEST(FillAnalysis, ShareRulePrefersTheRegionMostOfWhichIsUnderTheFinger) {
  struct Case {
    const char* what;
    std::vector<std::array<std::uint32_t, 3>> regions;  // number, pixels in the block, whole size
    std::optional<int> expected;
  };
  // The share is pixels in the block divided by whole size. In the first case 40 / 100 = 0.4 beats
  // 300 / 20000 = 0.015, although the large region has more pixels under the finger. A size of 0
  // cannot be divided by, so such a region wins if it shows at all and is passed over if it does
  // not.
  const Case cases[] = {
      {"40 of a small region beat 300 of a large one", {{2, 300, 20000}, {5, 40, 100}}, 5},
      {"equal shares go to the lower number", {{3, 10, 100}, {8, 20, 200}}, 3},
      {"equal shares, lower number listed last", {{8, 20, 200}, {3, 10, 100}}, 3},
      {"a single rim pixel still colours", {{4, 1, 5000}}, 4},
      {"a region of unknown size that shows wins", {{1, 399, 400}, {6, 1, 0}}, 6},
      {"a region of unknown size that does not show has no share", {{1, 2, 400}, {6, 0, 0}}, 1},
      {"two unknown sizes: the lower number", {{9, 5, 0}, {6, 1, 0}}, 6},
      {"nothing in the block", {}, std::nullopt},
  };
  for (const auto& c : cases) {
    RegionCounts block{}, sizes{};
    for (auto [n, in, size] : c.regions) {
      block[n] = in;
      sizes[n] = size;
    }
    EXPECT_EQ(pick_region(block, sizes), c.expected) << c.what;
  }
}

TEST(FillAnalysis, CountsCacheIsExactly512LittleEndianBytes) {
  RegionCounts counts{};
  counts[0] = 1;
  // Each count takes four bytes, so this one fills bytes 4 to 7, lowest first: 4, 3, 2, 1.
  counts[1] = 0x01020304;
  // Above the signed 32-bit limit, so the round trip fails if a count is ever handled as signed.
  // It also fills the last four bytes of the 512.
  counts[127] = 4000000000u;
  auto bytes = encode_counts(counts);
  ASSERT_EQ(bytes.size(), 512u);
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[4], 4);
  EXPECT_EQ(bytes[7], 1);
  EXPECT_EQ(decode_counts(bytes), counts);
  for (size_t size : {0u, 7u, 511u, 513u, 1024u}) {
    std::vector<std::uint8_t> wrong(size, 1);
    EXPECT_FALSE(decode_counts(wrong)) << size;
  }
}

// A region name is "slot", an optional underscore, a number from 0 to 127, then the end or another
// underscore. Malformed is reported only for names that begin with "slot" and break this;
// "outline" and the capitalised "Slot7" are simply not regions.
TEST(FillAnalysis, RegionNumbersFromSlotNames) {
  struct Case {
    const char* name;
    std::optional<int> number;
    bool malformed;
  };
  const Case cases[] = {
      {"slot7", 7, false},
      {"slot12_ear_left", 12, false},
      {"slot_3", 3, false},
      {"slot_3_tip", 3, false},
      {"slot0", 0, false},
      {"slot127", 127, false},
      {"slot128", std::nullopt, true},
      {"slot511", std::nullopt, true},
      {"slot", std::nullopt, true},
      {"slot_", std::nullopt, true},
      {"slotx", std::nullopt, true},
      {"slot-1", std::nullopt, true},
      {"slot7x", std::nullopt, true},
      {"outline", std::nullopt, false},
      {"Slot7", std::nullopt, false},
  };
  for (const auto& c : cases) {
    // Starts as the opposite of the expected answer, so the check passes only if region_number()
    // writes the flag in every case.
    bool malformed = !c.malformed;
    EXPECT_EQ(region_number(c.name, &malformed), c.number) << c.name;
    EXPECT_EQ(malformed, c.malformed) << c.name;
  }
}

HelpGrid grid_with(std::initializer_list<std::array<int, 4>> rects) {  // col0, row0, col1, row1 inclusive
  HelpGrid g;
  for (auto [c0, r0, c1, r1] : rects)
    for (int c = c0; c <= c1; ++c)
      for (int r = r0; r <= r1; ++r) g.set(c, r, true);
  return g;
}

TEST(FillAnalysis, RunScannersFindTheLongestRunInsideTheGrid) {
  // A run's length is last minus first: cells 10 to 14 give 4 and cells 20 to 22 give 2, so the
  // former wins in the range 0 to 30.
  HelpGrid g = grid_with({{3, 0, 3, 0}, {5, 0, 5, 0}, {10, 0, 14, 0}, {20, 0, 22, 0}, {120, 0, 127, 0}});
  EXPECT_EQ(scan_hor(g, 0, 0, 9), (colouring::Run{0, 0})) << "single cells have length 0 and never win";
  EXPECT_EQ(scan_hor(g, 0, 0, 30), (colouring::Run{10, 14}));
  EXPECT_EQ(scan_hor(g, 0, 12, 30), (colouring::Run{12, 14})) << "a run cut by the range start";
  EXPECT_EQ(scan_hor(g, 0, 100, 400), (colouring::Run{120, 127})) << "an open run ends at the grid's edge";
  EXPECT_EQ(scan_hor(g, 0, 0, 12), (colouring::Run{10, 11})) << "an open run is closed at end - 1";
  EXPECT_EQ(scan_hor(g, 200, 0, 128), (colouring::Run{})) << "a row outside the grid";
  HelpGrid v = grid_with({{4, 100, 4, 127}});
  EXPECT_EQ(scan_ver(v, 4, 90, 1000), (colouring::Run{100, 127})) << "column scans are clamped too";
  EXPECT_EQ(scan_ver(v, -1, 0, 128), (colouring::Run{}));
}

TEST(FillAnalysis, HintPointSitsInTheBulkOfTheRegion) {
  // The arguments are x, y, width and height, turned into 8-pixel cells rounded down: 12 / 8 gives
  // 1, (12 + 556) / 8 gives 71, and (168 + 604) / 8 = 96.5 gives 96.
  const CellWindow window = CellWindow::from_rect(12, 168, 556, 604);
  EXPECT_EQ(window.col0, 1);
  EXPECT_EQ(window.col1, 71);
  EXPECT_EQ(window.row0, 21);
  EXPECT_EQ(window.row1, 96);

  // A wide bar: the middle of its widest row, pulled to the middle of the bar's height below it.
  auto wide = find_hint_point(grid_with({{20, 40, 60, 45}}), window);
  ASSERT_TRUE(wide);
  // Columns 20 to 60 have their middle at 40, and rows 40 to 45 at 42.5, cut to 42. Times 8, the
  // point is (320, 336).
  EXPECT_EQ(*wide, (HintPoint{40 * 8, 42 * 8}));

  // A tall bar takes the column branch and is pulled right along its middle row.
  auto tall = find_hint_point(grid_with({{30, 30, 33, 80}}), window);
  ASSERT_TRUE(tall);
  // Rows 30 to 80 give 55, and along that row columns 30 to 33 give 31.5, cut to 31.
  EXPECT_EQ(*tall, (HintPoint{31 * 8, 55 * 8}));

  // A square: widest row as long as tallest column, so the column branch (first column, middle row).
  auto square = find_hint_point(grid_with({{40, 50, 45, 55}}), window);
  ASSERT_TRUE(square);
  EXPECT_EQ(*square, (HintPoint{42 * 8, 52 * 8}));

  // Single scattered cells have no run: nothing to point at.
  EXPECT_FALSE(find_hint_point(grid_with({{10, 30, 10, 30}, {12, 32, 12, 32}}), window));
  EXPECT_FALSE(find_hint_point(HelpGrid{}, window));
  // A region outside the window is not seen.
  EXPECT_FALSE(find_hint_point(grid_with({{100, 10, 120, 15}}), window));
}

TEST(FillAnalysis, RefinementStartingAtCellZeroIsIgnored) {
  // A tall block touching column 0: the refinement along its middle row finds [0, 3], whose first is
  // zero, so the point stays on the column (it would move to column 1 otherwise).
  const CellWindow window{0, 71, 0, 96};
  HelpGrid g = grid_with({{0, 10, 3, 40}});
  auto p = find_hint_point(g, window);
  ASSERT_TRUE(p);
  // Column 0 runs from row 10 to row 40, whose middle is 25, so the point is (0, 200).
  EXPECT_EQ(*p, (HintPoint{0, 25 * 8}));
}

}  // namespace
}  // namespace colouring
