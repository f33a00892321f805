// The application core through the headless runner: what a reviewer can script and read back.
#include "tests/support/game_test.h"

#include "tests/engine/audio/fixtures.h"

namespace {

using nlohmann::json;
using Scenario = GameTest;

// Both runs use the same save area, so the second starts from the files the first one left: the
// run count goes from 1 to 2 and the first-session report stays away.
TEST_F(Scenario, FirstAndSecondRunOfTheInstallation) {
  auto first = run(3);
  ASSERT_EQ(first.rc, 0);
  EXPECT_EQ(save_text("gruns.dat"), "1");
  EXPECT_EQ(save_text("fs.txt"), "+");
  EXPECT_EQ(first.global()["gruns"], 1);
  EXPECT_EQ(first.global()["fsq"], true);
  EXPECT_EQ(first.params_of("1st_session"), (std::vector<std::string>{R"({"main_menu":"enter"})"}));
  EXPECT_EQ(first.params_of("all_sessions"), (std::vector<std::string>{R"({"main_menu":"enter"})"}));
  ASSERT_FALSE(first.scenes.empty());
  EXPECT_EQ(first.scenes[0], (json{{"frame", 0}, {"scene", "main"}}));

  auto second = run(3);
  EXPECT_EQ(save_text("gruns.dat"), "2");
  EXPECT_EQ(second.global()["gruns"], 2);
  EXPECT_EQ(second.global()["fsq"], false);
  EXPECT_TRUE(second.params_of("1st_session").empty());
  EXPECT_EQ(second.params_of("all_sessions").size(), 1u);
}

TEST_F(Scenario, MissingAndCorruptSettingsCountFromTheirDefaults) {
  // The length is given because the text begins with a zero byte; without it the string would end
  // up empty.
  save_file("setting.ini", std::string("\0\1\2\xff binary", 11));
  save_file("rate_us.ini", "[rate_us]\ncount_rateus=7\n");
  save_file("gruns.dat", "4,0");
  auto r = run(2);
  ASSERT_EQ(r.rc, 0);
  EXPECT_EQ(r.global()["session_counter"], 1);
  // The stored 7 is read and this start adds one. In the same way "4,0" in gruns.dat counts as 4
  // and becomes 5, while the unreadable setting.ini leaves session_counter to begin at its first
  // value, 1.
  EXPECT_EQ(r.global()["count_rateus"], 8);
  EXPECT_EQ(r.global()["is_possibly_send"], true);
  EXPECT_EQ(r.global()["gruns"], 5);
  EXPECT_EQ(r.global()["numb"], "-1");
  EXPECT_EQ(r.global()["all_popit"].size(), 18u);
}

// A display size as given on the command line, with the view offset and view size expected for it.
struct ViewCase {
  const char* display;
  double delta_w, delta_h, width, height;
};

// The view never shrinks below 576x1024; the spare room is split evenly, which makes the offset
// negative. 768 is 192 wider than 576, so delta_w is -96. For 1080x2340 the scale is 1080 / 576 =
// 1.875, the height becomes 2340 / 1.875 = 1248, and half of the extra 224 gives -112.
TEST_F(Scenario, TheViewFitsEqualWiderAndTallerDisplays) {
  const ViewCase cases[] = {
      {"576x1024", 0, 0, 576, 1024}, {"768x1024", -96, 0, 768, 1024}, {"1080x2340", 0, -112, 576, 1248}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.display);
    auto r = run(2, {}, std::string("--display ") + c.display);
    ASSERT_EQ(r.rc, 0);
    EXPECT_DOUBLE_EQ(r.global()["view_delta_w"].get<double>(), c.delta_w);
    EXPECT_DOUBLE_EQ(r.global()["view_delta_h"].get<double>(), c.delta_h);
    EXPECT_DOUBLE_EQ(r.global()["view_width"].get<double>(), c.width);
    EXPECT_DOUBLE_EQ(r.global()["view_height"].get<double>(), c.height);
  }
  // A display that changes size during the run must end with the same offset as one that started
  // at that size.
  auto resized = run(4, {{{"frame", 2}, {"display", {768, 1024}}}});
  EXPECT_DOUBLE_EQ(resized.global()["view_delta_w"].get<double>(), -96);
}

// Scene humster_eat with only a back button, reached with the H development key of the desktop build.
class BackScenario : public Scenario {
 protected:
  void SetUp() override {
    Scenario::SetUp();
    data_png("sprites/spr_back.png", 100, 100);
    auto click = eng::audio::test::ogg_bytes(1, 22050, eng::audio::test::sine(2205, 880, 22050, 0.3f));
    // The encoded sound is binary, so the string is built from pointer and size to keep any zero
    // bytes in it.
    data_file("sounds/snd_click.ogg", std::string(reinterpret_cast<const char*>(click.data()), click.size()));
    data_file("scenes/humster_eat.json",
              R"({"name": "humster_eat", "width": 576, "height": 1024, "entities": [{"kind": "back"}]})");
  }
  // The back button stands in the lower-left corner: x = 50 + 10, y = 1024 - 50 - 20 (origin top-left).
  std::vector<json> visit_and_back(long key_frame) {
    // The tap comes ten frames after the key, when the scene is already up. It lands 40 right of
    // and 36 below the button's corner at (60, 954), well inside the 100x100 sprite. Frame numbers
    // expected in the tests follow from key_frame, so changing this gap moves them too.
    return {{{"frame", key_frame}, {"key", "h"}},
            {{"frame", key_frame + 10}, {"tap", {{"x", 100}, {"y", 990}}}}};
  }
};

// With the key at frame 5 the visit begins at 6, the tap presses at 15, and main is back at 27,
// well before the 40 frames are over.
TEST_F(BackScenario, BackReturnsToMainAfterItsClickAndEveryVisitCounts) {
  auto r = run(40, visit_and_back(5), "--platform desktop");
  ASSERT_EQ(r.rc, 0);
  ASSERT_EQ(r.scenes.size(), 3u);
  EXPECT_EQ(r.scenes[1], (json{{"frame", 6}, {"scene", "humster_eat"}}));
  // Lifted at frame 17; 0.15 s is 9 frames; the switch lands at the end of that frame.
  EXPECT_EQ(r.scenes[2], (json{{"frame", 27}, {"scene", "main"}}));
  EXPECT_EQ(r.params_of("Telephone"), (std::vector<std::string>{R"({"Function":{"Contact":"exit"}})"}));
  // The click of the press (frame 15) is heard before the scene goes.
  ASSERT_FALSE(r.sounds.empty());
  EXPECT_EQ(r.sounds[0], (json{{"frame", 15}, {"op", "play"}, {"name", "snd_click"}, {"loop", false}}));
  // Scene main was entered twice, at the start and on the return, so the per-visit counters stand
  // at 2 while gruns, which counts runs, stays at 1.
  EXPECT_EQ(r.global()["count_rateus"], 2);
  EXPECT_EQ(r.global()["session_counter"], 2);
  EXPECT_EQ(r.global()["prev_scene"], "main");
  EXPECT_EQ(r.global()["gruns"], 1);
}

// The second run repeats the same script over the same saves: the discovery must stay silent,
// while the funnel still reports. The funnel entries are searched for rather than compared as a
// list, so other steps may stand among them.
TEST_F(BackScenario, AScenesDiscoveryIsReportedOnceAcrossRuns) {
  auto first = run(40, visit_and_back(5), "--platform desktop");
  EXPECT_EQ(first.params_of("Discovered"), (std::vector<std::string>{R"({"room_humster_eat":""})"}));
  auto funnel = first.params_of("funnel");
  EXPECT_NE(std::find(funnel.begin(), funnel.end(), R"({"room_humster_eat":{"enter":"0"}})"), funnel.end());
  EXPECT_NE(std::find(funnel.begin(), funnel.end(), R"({"room_humster_eat":{"end":"0"}})"), funnel.end());
  auto second = run(40, visit_and_back(5), "--platform desktop");
  EXPECT_TRUE(second.params_of("Discovered").empty());
  EXPECT_FALSE(second.params_of("funnel").empty());
}

TEST_F(Scenario, TenSecondReportAndTheRemoteValue) {
  save_file("rc.json", R"({"random_mod": 2})");
  // A stored notes mode: the wheel reads it before the remote value arrives, so the report names it.
  save_file("fix_mod_quartet.ini", "[main]\nmode_shapes=\"0\"\n");
  // Ten seconds at 60 frames a second are frames 0 to 599, so 601 frames take the run just past
  // the report.
  auto r = run(601, {}, "--remote-config '" + (root / "save/rc.json").string() + "'");
  ASSERT_EQ(r.rc, 0);
  // The number 2 in the file is reported as text but kept in the global record as a number.
  EXPECT_EQ(r.params_of("Received_remote"), (std::vector<std::string>{R"({"random_mod":"2"})"}));
  EXPECT_EQ(r.global()["random_mode"], 2);
  std::vector<long> session_frames;
  for (auto& e : r.events)
    if (e["name"] == "session") session_frames.push_back(e["frame"]);
  // Comparing the whole list also proves that the report came only once.
  EXPECT_EQ(session_frames, (std::vector<long>{599}));
  EXPECT_EQ(r.params_of("10_counter"),
            (std::vector<std::string>{R"({"room_main":""})", R"({"main_butttons_mode":"notes"})"}));
}

TEST_F(Scenario, TheScreenshotForTheRateWindowIsSavedAfterOneSecond) {
  // This shorter run shows that the picture is not taken early, and that the one found after the
  // next run was made by that run.
  run(30);
  EXPECT_FALSE(std::filesystem::exists(root / "save/scr_fone.png"));
  auto later = run(70);
  ASSERT_EQ(later.rc, 0);
  eng::gfx::Pixels shot;
  std::string error;
  ASSERT_TRUE(eng::gfx::load_png((root / "save/scr_fone.png").string(), &shot, &error)) << error;
  EXPECT_EQ(shot.width, 576);
  EXPECT_EQ(shot.height, 1024);
}

}  // namespace

namespace {

// Three frames leave no time for play, so the milestone has to come from the seeded settings. They
// are written once, before the first run, and the second run works with what the first one saved.
TEST_F(Scenario, TheActivityMilestoneIsReportedOncePerInstallation) {
  save_file("new_unique_user.ini", "[main]\nunique=1\n");
  save_file(
      "setting.ini",
      "[setting_session]\nvisit_one_dance=1\nvisit_one_mini_game=1\nchange_round_mode=1\ntime_diff=45\n");
  auto first = run(3);
  ASSERT_EQ(first.rc, 0);
  EXPECT_EQ(first.params_of("active"), (std::vector<std::string>{R"({"5":""})"}));
  EXPECT_EQ(first.params_of("session_numb"), (std::vector<std::string>{R"({"1":""})"}));
  EXPECT_EQ(first.global()["is_possibly_send"], false);
  auto second = run(3);
  EXPECT_TRUE(second.params_of("active").empty());
  // The session number still goes up, so the missing milestone does not come from reporting having
  // stopped altogether.
  EXPECT_EQ(second.params_of("session_numb"), (std::vector<std::string>{R"({"2":""})"}));
}

}  // namespace
