// The drawing boards as a child reaches them: from the phone through the games menu and its
// drawing-games entry, with the board's report, its visit kept and its first line spoken, and home
// again with the back button on the board's top plate.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/game_test.h"

namespace {

constexpr double kGamesX = 288, kGamesY = 831.6, kDrawingX = 148, kDrawingY = 595.6, kEntryY = 512;
constexpr double kBackX = 52, kBackY = 140;
constexpr long kOpen = 10;  // counted from the side panels at rest

struct Board {
  double entry_x;
  const char* scene;
  const char* report;
  const char* visited;  // its key in draw_neon.ini [visited]
  const char* first_line;
};

// Whether draw_neon.ini's [visited] section holds `key` = 1 (the writer quotes its values).
bool visited(const std::string& ini, const std::string& key) {
  const auto section = ini.find("[visited]");
  if (section == std::string::npos) return false;
  for (const char* value : {"=1\n", "=\"1\"\n"})
    if (ini.find("\n" + key + value, section) != std::string::npos) return true;
  return false;
}

class DrawingBoards : public GameTest {};

TEST_F(DrawingBoards, EachBoardOpensFromTheDrawingGamesMenuAndItsBackButtonLeadsHome) {
  const Board boards[] = {{218, "draw_neon", "rm_draw_neon", "neon", "nd_tutorial_2"},
                          {358, "draw_bengal", "rm_draw_bengal", "bengal", "nd_tutorial_5"}};
  for (const Board& b : boards) {
    SCOPED_TRACE(b.scene);
    const long menu = kOpen + 20 + 5;  // the drawing-games menu is up
    const long pick = menu + 20, entered = pick + 6;
    const long back = entered + 60, lift = back + 2;
    // A save area of its own for each run (a third visit of the phone would bring the rate window),
    // but for the visits kept so far.
    const std::string kept = read_save("draw_neon.ini");
    reset_save();
    save_file("draw_neon.ini", kept);
    GameInput in;
    in.save_files = in_mode(1);
    in.wait_for = kPanelsAtRest;
    in.script = {tap(kOpen, kGamesX, kGamesY), tap(kOpen + 20, kDrawingX, kDrawingY),
                 tap(pick, b.entry_x, kEntryY), tap(back, kBackX, kBackY)};
    in.frames = lift + 20;
    auto out = run(in);
    ASSERT_EQ(out.rc, 0) << out.err;

    EXPECT_EQ(out.entered(b.scene), entered);
    long reported = -1;
    for (auto& e : out.events)
      if (e.value("name", "") == b.report && e.value("params", "") == R"({"enter":"main_menu"})")
        reported = e["frame"].get<long>();
    EXPECT_EQ(reported, pick + 5);
    EXPECT_TRUE(visited(out.read_save("draw_neon.ini"), b.visited));
    EXPECT_EQ(out.plays_of(std::string("game_sounds/draw_neon/") + b.first_line + ".ogg"),
              std::vector<long>{entered});

    // The back button clicks on the press, reports on the lift and is home ten frames later.
    const auto clicks = out.plays_of("snd_click");
    EXPECT_NE(std::find(clicks.begin(), clicks.end(), back), clicks.end());
    EXPECT_EQ(out.report_frame(R"({"Function":{"Contact":"exit"}})"), lift);
    EXPECT_EQ(out.entered("main", entered), lift + 10);
  }
  // Both visits are kept side by side: the games button's badge goes once both boards were opened.
  const std::string ini = read_save("draw_neon.ini");
  EXPECT_TRUE(visited(ini, "neon") && visited(ini, "bengal")) << ini;
}

}  // namespace
