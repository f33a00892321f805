/*
 * Boots a game, starts its main scene and checks what start-up leaves in global state, save files,
 * analytics and recorded device calls. Saves written before start() play the part of an earlier
 * run. A further run comes either from restart_app() or from resetting game and engine and booting
 * again over the same save folder. Seams stand in for the reminder, menu and rating hooks, and the
 * tests that set them empty them again.
 */
#include "core/startup.h"

#include "core/analytics.h"
#include "core/app_controller.h"
#include "core/global.h"
#include "core/seams.h"
#include "core/settings.h"
#include "tests/support/live_game.h"

namespace {

class Startup : public LiveGameTest {
 protected:
  // Uses the 576 x 1024 design size, so no test here depends on view fitting. The scenes are
  // defined after boot(), so every fresh boot needs them defined again.
  void boot_main(std::string platform = "desktop") {
    boot(576, 1024, std::move(platform));
    define("main", main_entities());
    define("pop_it", {{{"kind", "multy"}}});
  }
  // Each scene change gets a frame of its own. Coming back creates "main" anew, which is what the
  // visit counters count.
  void visit_and_return() {
    engine->world().go_to("pop_it");
    frames(1);
    engine->world().go_to("main");
    frames(1);
  }
};

// The run counter is raised and saved during start-up, not at exit, so "1" is on disk while the
// first run is still going. The first-run flag is true only until the restart, after fs.txt has
// been written.
TEST_F(Startup, FirstAndSecondRun) {
  boot_main();
  start("main");
  EXPECT_EQ(global.gruns, 1);
  EXPECT_TRUE(global.fsq);
  EXPECT_EQ(read_save("gruns.dat"), "1");
  EXPECT_EQ(read_save("fs.txt"), "+");
  engine->world().restart_app();
  frames(1);
  EXPECT_EQ(global.gruns, 2);
  EXPECT_FALSE(global.fsq);
  EXPECT_EQ(read_save("gruns.dat"), "2");
}

// Trailing blanks and a newline are ignored, so "12 \n" gives 12 + 1 = 13. Text without digits
// counts as 0 and gives 1.
TEST_F(Startup, RunCounterReadsTolerantly) {
  save_file("gruns.dat", "12 \n");
  boot_main();
  start("main");
  EXPECT_EQ(global.gruns, 13);
  game.reset();
  engine.reset();
  save_file("gruns.dat", "no digits");
  boot_main();
  start("main");
  EXPECT_EQ(global.gruns, 1);
}

// One start and two returns make three creations of "main". The visit counters reach 3 in memory
// and on disk, while the run counter stays at 1.
TEST_F(Startup, EveryMainCreationCountsOnce) {
  boot_main();
  start("main");
  EXPECT_EQ(global.count_rateus, 1);
  EXPECT_EQ(global.session_counter, 1);
  visit_and_return();
  visit_and_return();
  EXPECT_EQ(global.count_rateus, 3);
  EXPECT_EQ(global.session_counter, 3);
  EXPECT_EQ(global.gruns, 1);  // one run, three visits
  EXPECT_EQ(game::ini::read_real("rate_us.ini", "rate_us", "count_rateus", 0), 3);
  EXPECT_EQ(game::ini::read_real("setting.ini", "setting_session", "session_counter", 0), 3);
  EXPECT_EQ(global.prev_scene, "main");
  // Returning to "main" must not leave a second controller beside the first, or each visit would
  // be counted more than once.
  EXPECT_EQ(engine->world().count<app_controller>(), 1);
}

// Each unreadable value falls back on its own: both counters start from 0 and are raised to 1, and
// the unparsable config stays empty.
TEST_F(Startup, MissingAndCorruptSettingsTakeTheirDefaults) {
  save_file("setting.ini", std::string("\x01\x02garbage\xff[[[", 13));
  save_file("rate_us.ini", "[rate_us]\ncount_rateus=lots\n");
  save_file("config.bin", "{not json\n");
  save_file("popit_setting.ini", "[popit_orginal_image]\nid_popit_5=0\n");
  boot_main();
  start("main");
  EXPECT_EQ(global.session_counter, 1);
  EXPECT_EQ(global.count_rateus, 1);
  EXPECT_TRUE(global.is_possibly_send);
  EXPECT_FALSE(global.visit_one_dance);
  EXPECT_FALSE(global.config);
  ASSERT_EQ(global.all_popit.size(), 18u);
  EXPECT_EQ(global.all_popit.front(), (std::pair<double, double>{1, 1}));
  // The list starts at id 1, so index 4 holds id 5. Its 0 comes from the saved file, while id 1
  // has the default of 1.
  EXPECT_EQ(global.all_popit[4], (std::pair<double, double>{5, 0}));
  for (auto& [id, flag] : global.all_popit) EXPECT_TRUE(id != 0 && id != 13);
  // No unique user is saved here, so the session number is not reported; the next test saves one
  // and gets the event.
  EXPECT_TRUE(params_of("session_numb").empty());
}

// The second line of config.bin is not JSON, yet the config loads, so only the first line may be
// parsed.
TEST_F(Startup, SharedStateOfTheMainScene) {
  save_file("config.bin", R"({"ny_skin":"1","hw_skin":"0"})"
                          "\nsecond line");
  save_file("new_unique_user.ini", "[main]\nunique=1\n");
  save_file("new_flag.ini", "[main]\nnew_song_flag_ny=1\n");
  boot_main();
  start("main");
  EXPECT_EQ(global.numb, "-1");
  EXPECT_EQ(global.cnt, -1);
  EXPECT_EQ(global.anim_names.at(6), "pinguin");
  EXPECT_EQ(global.phonesnew.at(19), 111);
  EXPECT_EQ(*global.postcards_id_arr->array, (std::vector<double>{2, 3, 5, 6, 8, 12, 14, 18}));
  EXPECT_EQ((*global.config)["ny_skin"], "1");
  EXPECT_TRUE(global.new_song_flag);
  EXPECT_TRUE(global.is_unique_user);
  EXPECT_EQ(params_of("session_numb"), (std::vector<std::string>{R"({"1":""})"}));
  EXPECT_EQ(global.draw_colors.size(), 15u);
  EXPECT_EQ(global.draw_colors[9], (Rgb{237, 237, 237}));
  EXPECT_EQ(*global.imagesCurrent->array, (std::vector<std::string>{"cat", "pony", "plane"}));
  EXPECT_FALSE(global.imagesCurrent->ref);
  EXPECT_EQ(global.skin, "");
  // Keeps only the gesture calls, in order, because the device recorder logs other operations too,
  // such as power saving.
  std::vector<nlohmann::json> gestures;
  for (auto& c : svc->recording_device().calls)
    if (c["op"] == "gesture") gestures.push_back(c);
  EXPECT_EQ(gestures, (std::vector<nlohmann::json>{
                          {{"op", "gesture"}, {"name", "double_tap_time"}, {"value", 0}},
                          {{"op", "gesture"}, {"name", "drag_distance"}, {"value", 999}},
                          {{"op", "gesture"}, {"name", "double_tap_right_click"}, {"value", 0}}}));
}

TEST_F(Startup, FirstRunSessionEventsAndTheScreenshot) {
  boot_main();
  start("main");
  EXPECT_EQ(params_of("1st_session"), (std::vector<std::string>{R"({"main_menu":"enter"})"}));
  EXPECT_EQ(params_of("all_sessions"), (std::vector<std::string>{R"({"main_menu":"enter"})"}));
  EXPECT_EQ(params_of("funnel"), (std::vector<std::string>{R"({"room_main":{"enter":"0"}})"}));
  // One second is 60 frames; the 61st leaves room for the screenshot to be on disk.
  frames(61);
  EXPECT_TRUE(std::filesystem::exists(root / "save/scr_fone.png"));
}

// One row of the rating table: the platform, the answer of the menu seam, the value given to
// global.show, and whether a check is expected.
struct RateCase {
  const char* platform;
  bool menu_open;
  bool show;
  bool rate_checked;
};

// On desktop, with show set, an open menu frame prevents the check. On android the check comes
// with the menu open and show set, and not with both false. The ios row expects none.
TEST_F(Startup, TheRateCheckFollowsTheScreenshotByPlatform) {
  const RateCase cases[] = {{"android", true, true, true},
                            {"android", false, false, false},
                            {"desktop", false, true, true},
                            {"desktop", true, true, false},
                            {"ios", false, true, false}};
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.platform) + (c.menu_open ? " menu" : "") + (c.show ? " show" : ""));
    // Every row needs its own boot, because the platform is handed over there.
    game.reset();
    engine.reset();
    boot_main(c.platform);
    int checks = 0;
    // These closures refer to the loop's own variables, so each row installs new ones before its
    // scene starts.
    seams().rate_check = [&] { ++checks; };
    seams().menu_frame_open = [&] { return c.menu_open; };
    start("main");
    // Set after start() and before the frames that lead up to the screenshot and the check.
    global.show = c.show;
    frames(61);
    EXPECT_EQ(checks, c.rate_checked ? 1 : 0);
  }
  seams() = {};
}

// An exception thrown by one start-up step is caught and logged with the step's name in front, and
// the steps after it still run.
TEST_F(Startup, RemindersThatFailAreLoggedAndStartUpGoesOn) {
  boot_main();
  seams().schedule_reminders = [] { throw std::runtime_error("no scheduler"); };
  start("main");
  seams() = {};
  EXPECT_TRUE(logged("call reminders: no scheduler"));
  EXPECT_EQ(global.count_rateus, 1);  // the later steps ran
}

// The key goes down at frame 3 and up at frame 4. Both counters reading 2 shows that one press
// causes exactly one restart.
TEST_F(Startup, SpaceRestartsTheApplication) {
  boot_main();
  start("main");
  at(3, [this] { engine->input().key_down(eng::Key::space); });
  at(4, [this] { engine->input().key_up(eng::Key::space); });
  frames(6);
  EXPECT_EQ(global.gruns, 2);
  EXPECT_EQ(engine->world().run_count(), 2);
}

}  // namespace
