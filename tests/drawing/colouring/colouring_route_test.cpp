// The colouring game as a child reaches it: the games button, the colouring entry of the games menu,
// a swatch, a tap on the picture, and the back button home. The real program, headless.
#include <nlohmann/json.hpp>

#include "tests/support/game_test.h"

namespace {

constexpr double kGamesX = 288, kColouringX = 428, kColouringY = 735.6;  // the games menu's entry
constexpr double kRedX = 503, kSwatchY = 921, kBackX = 57, kBackY = 960;

class ColouringRoute : public GameTest {};

TEST_F(ColouringRoute, TheGamesMenuLeadsToTheColouringAndBackHome) {
  GameInput in;
  in.wait_for = kPanelsAtRest;
  in.frames = 400;
  in.script = {tap(0, kGamesX, kRowY),
               tap(40, kColouringX, kColouringY),
               wait_line(41, "coloring_ready"),
               tap(0, kRedX, kSwatchY),
               tap(10, 280, 470),
               tap(60, kBackX, kBackY)};
  auto r = run(in);
  ASSERT_EQ(r.rc, 0) << r.err;
  const long in_colouring = r.entered("live_coloring");
  ASSERT_GE(in_colouring, 0) << "the colouring entry opens the game";
  EXPECT_GE(r.entered("main", in_colouring), 0) << "the back button goes home";
  EXPECT_TRUE(r.has_report(R"({"enter":"main_menu"})"));
  EXPECT_FALSE(r.plays_of("game_sounds/live_coloring/g4_colorpicture.ogg").empty());
  EXPECT_FALSE(r.plays_of("game_sounds/live_coloring/g4_red.ogg").empty());
  EXPECT_EQ(r.global().value("currentColor", 0.0), 6);
  const std::string picture = r.global().value("scene", "");
  ASSERT_TRUE(picture == "cat" || picture == "pony" || picture == "plane") << picture;
  EXPECT_TRUE(r.in_save("saves/" + picture + ".map")) << "the tap's colour is kept at the scene's end";
  EXPECT_EQ(r.read_save(picture + "pix_cnt").size(), 512u);
  const std::string ini = r.read_save("new_game");
  EXPECT_NE(ini.find("flag_new_" + picture), std::string::npos) << ini;
  EXPECT_NE(ini.find("start_draw_" + picture), std::string::npos) << ini;
  EXPECT_TRUE(r.misses_in("live_coloring").empty()) << ::testing::PrintToString(r.misses_in("live_coloring"));
}

}  // namespace
