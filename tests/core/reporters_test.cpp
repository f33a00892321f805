/*
 * Runs a scripted game frame by frame and checks the traces it leaves: analytics parameters, INI
 * values, device calls, sounds and scene changes. The fixture defines two small scenes, and each
 * test starts "main", moves between scenes or injects touches, then advances time with frames().
 * Files that start-up reads must be saved before start() or restart_app(), because the tests treat
 * them as the state left by an earlier run. Recorded events pile up across restarts until a test
 * clears them, which is how several tests show that something is reported only once.
 */
#include "core/log.h"

#include "audio/playback.h"
#include "core/analytics.h"
#include "core/back.h"
#include "core/global.h"
#include "core/protected_map.h"
#include "core/seams.h"
#include "core/settings.h"
#include "tests/audio/sound_game.h"

namespace {

class Reporters : public SoundGame {
 protected:
  void SetUp() override {
    SoundGame::SetUp();
    define("main", main_entities());
    define("pop_it", {{{"kind", "multy"}}, {{"kind", "back"}, {"x", 0}, {"y", 0}}});
  }
  // Runs one frame after the request, so the caller finds the new scene's entities and events in
  // place.
  void go(const std::string& scene) {
    engine->world().go_to(scene);
    frames(1);
  }
};

// At 60 frames a second, 600 frames are the ten seconds of the title. The first block yields one
// "session" event and the second block another, so the report repeats.
TEST_F(Reporters, TenSecondReportInModeSixWithAPlayingSong) {
  data_file("game_sounds/songs/snd_song3.ogg", ogg(0.2));
  start("main");
  global.snd_mode = 6;
  global.mode_index = 1;
  // The song starts at frame 500, so it is already on when the report falls due near frame 600.
  // The file lasts only 0.2 s, about 12 frames, yet the report must still name it.
  at(500, [] { n_stack_sound("snd_song3", false, true); });
  frames(600);
  EXPECT_EQ(params_of("session").size(), 1u);
  auto counter = params_of("10_counter");
  // Comparing whole vectors fixes the order of the four events as well as their content.
  EXPECT_EQ(counter,
            (std::vector<std::string>{R"({"room_main":""})", R"({"main_butttons_mode":"quartet"})",
                                      R"({"quartet_ext":"song_1"})", R"({"room_main_ext":"snd_song3"})"}));
  frames(600);
  EXPECT_EQ(params_of("session").size(), 2u);
}

// Visits "pop_it" twice in one run and expects one "Discovered" event, then repeats the visit
// after a restart with an intact store and after one with a spoilt store.
TEST_F(Reporters, DiscoveryIsReportedOncePerInstallation) {
  start("main");
  go("pop_it");
  go("main");
  go("pop_it");
  EXPECT_EQ(params_of("Discovered"), (std::vector<std::string>{R"({"rm_pop_it":""})"}));
  auto stored = game::load_protected_map("secure_discover.map");
  ASSERT_TRUE(stored);
  EXPECT_TRUE(stored->contains("rm_pop_it"));
  // The main room is in the store although no "Discovered" event was sent for it.
  EXPECT_TRUE(stored->contains("room_main"));
  auto funnel = params_of("funnel");
  // Leaving a room is reported before entering the next one, so the funnel reads enter, end,
  // enter.
  EXPECT_EQ(funnel.front(), R"({"room_main":{"enter":"0"}})");
  EXPECT_EQ(funnel[1], R"({"room_main":{"end":"0"}})");
  EXPECT_EQ(funnel[2], R"({"rm_pop_it":{"enter":"0"}})");

  // A later run remembers; a damaged store starts again from the main room only.
  engine->world().restart_app();
  frames(1);
  // Without this the first run's "Discovered" event would still be in the list and hide whether
  // the second run sent one.
  events.clear();
  go("pop_it");
  EXPECT_TRUE(params_of("Discovered").empty());
  save_file("secure_discover.map", "tampered");
  engine->world().restart_app();
  frames(1);
  go("pop_it");
  // The list was empty before the store was overwritten, so this single entry comes from the run
  // that met the unreadable store.
  EXPECT_EQ(params_of("Discovered"), (std::vector<std::string>{R"({"rm_pop_it":""})"}));
}

// A stored time of 45 seconds is reported under the key 5, not 4. The three visit and round flags
// are seeded along with the time.
TEST_F(Reporters, MilestoneReportsWholeTensOfSecondsOnce) {
  save_file("new_unique_user.ini", "[main]\nunique=1\n");
  save_file(
      "setting.ini",
      "[setting_session]\nvisit_one_dance=1\nvisit_one_mini_game=1\nchange_round_mode=1\ntime_diff=45\n");
  start("main");
  frames(5);
  EXPECT_EQ(params_of("active"), (std::vector<std::string>{R"({"5":""})"}));
  EXPECT_FALSE(global.is_possibly_send);
  // The default passed here is true, so reading false proves that the flag was written to the file
  // and not merely changed in memory.
  EXPECT_FALSE(game::ini::read_bool("setting.ini", "setting_session", "possible_send", true));
  engine->world().restart_app();
  frames(5);
  // Events are not cleared before the restart: a size of 1 means the second run added nothing.
  EXPECT_EQ(params_of("active").size(), 1u);
}

// The checks straddle the 300-frame steps: nothing is stored after 300 frames, 5 after 302 and 10
// after 603. No visit flags are seeded here, and no "active" event appears.
TEST_F(Reporters, PlayTimeIsCountedFiveSecondsAtATime) {
  save_file("new_unique_user.ini", "[main]\nunique=1\n");
  start("main");
  frames(300);
  EXPECT_EQ(game::ini::read_real("setting.ini", "setting_session", "time_diff", 0), 0);
  frames(2);
  EXPECT_EQ(game::ini::read_real("setting.ini", "setting_session", "time_diff", 0), 5);
  frames(301);
  EXPECT_EQ(game::ini::read_real("setting.ini", "setting_session", "time_diff", 0), 10);
  EXPECT_TRUE(params_of("active").empty());
}

// Follows one remote value through three stages: the default 0 right after start, the already
// available 1 one frame later, and the fetched 2 on the frame after the fetch completes. Only the
// fetched value appears in "Received_remote".
TEST_F(Reporters, RemoteValueAfterOneFrameThenTheFetch) {
  svc->recording_config().values = {{"random_mod", 1}};
  start("main");
  EXPECT_EQ(global.random_mode, 0);
  ASSERT_FALSE(svc->recording_config().inits.empty());
  EXPECT_EQ(svc->recording_config().inits.front(), "random_mod;0");
  frames(1);
  EXPECT_EQ(global.random_mode, 1);
  svc->recording_config().complete_fetch({{"random_mod", 2}});
  frames(1);
  EXPECT_EQ(global.random_mode, 2);
  EXPECT_EQ(params_of("Received_remote"), (std::vector<std::string>{R"({"random_mod":"2"})"}));
  // A fetch that brings other values only reports nothing: the default was never received.
  svc->recording_config().complete_fetch({{"something_else", 1}});
  frames(1);
  EXPECT_EQ(params_of("Received_remote").size(), 1u);
}

TEST_F(Reporters, BackReturnsToMainAfterItsClickAndReports) {
  data_png("sprites/spr_back.png", 100, 100);
  data_file("sounds/snd_click.ogg", ogg(0.1));
  start("main");
  go("pop_it");
  global.next = true;
  long f = frame();
  auto* b = engine->world().first<back>();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->depth, -3000);
  // The touch uses the button's position in the running scene, which need not equal the
  // coordinates in the scene definition.
  double bx = b->x, by = b->y;
  down(f + 1, 0, bx, by);
  up(f + 3, 0);
  frames(14);
  EXPECT_EQ(played(), (std::vector<std::string>{"snd_click"}));
  EXPECT_EQ(params_of("Telephone"), (std::vector<std::string>{R"({"Function":{"Contact":"exit"}})"}));
  auto sessions = params_of("all_sessions");
  // Searches the list because "all_sessions" also collects other events, such as entering the main
  // menu.
  EXPECT_NE(std::find(sessions.begin(), sessions.end(), R"({"get_message":"back_tap"})"), sessions.end());
  ASSERT_GE(scenes.size(), 3u);
  EXPECT_EQ(scenes.back()["scene"], "main");
  // At 60 frames a second 0.15 s is 9 frames, and the scene changes on the one after. With f = 10
  // the lift is at 13 and "main" starts at 23.
  EXPECT_EQ(scenes.back()["frame"].get<long>(), f + 3 + 9 + 1);  // 0.15 s after the lift
}

TEST_F(Reporters, BackDuringADownloadCancelsItAndStays) {
  data_png("sprites/spr_back.png", 100, 100);
  define("lang", {{{"kind", "multy"}}, {{"kind", "back"}, {"x", 0}, {"y", 0}}});
  start("main");
  global.current_mod = "de";
  bool downloading = true;
  int cancels = 0, handled = 0;
  seams().language_downloading = [&] { return downloading; };
  // Cancelling also clears the flag, so the downloading seam answers false from then on.
  seams().cancel_language_download = [&] { ++cancels, downloading = false; };
  seams().language_cancelled = [&] { ++handled; };
  go("lang");
  auto* b = engine->world().first<back>();
  ASSERT_TRUE(b);
  long f = frame();
  down(f + 1, 0, b->x, b->y);
  up(f + 2, 0);
  frames(20);
  // The seams capture this test's local variables by reference, so they must be emptied before
  // those variables go out of scope.
  seams() = {};
  EXPECT_EQ(cancels, 1);
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(engine->world().scene_name(), "lang");
}

// Unlike the download test, this one leaves global.current_mod unset by hand, and the button
// defined in the scene must not be there after the first frame.
TEST_F(Reporters, NoBackButtonOnTheLanguageScreenBeforeTheFirstChoice) {
  define("lang", {{{"kind", "back"}}});
  start("main");
  go("lang");
  EXPECT_FALSE(engine->world().exists<back>());
}

TEST_F(Reporters, PowerSavingReturnsAfterTwoMinutesWithoutTouches) {
  start("main");
  // Collects the power saving switches in call order, so each comparison shows the whole history
  // since start-up.
  auto power_calls = [this] {
    std::vector<bool> on;
    for (auto& c : svc->recording_device().calls)
      if (c["op"] == "power_saving") on.push_back(c["on"]);
    return on;
  };
  EXPECT_EQ(power_calls(), (std::vector<bool>{false}));
  auto* watch = engine->world().first<power_save>();
  ASSERT_TRUE(watch);
  frames(600);
  EXPECT_EQ(watch->step, 600);
  // Ten more frames from 7195 would pass the limit of 7200, so the unchanged history below shows
  // that the touch restarted the count.
  watch->step = 120 * 60 - 5;  // almost two minutes without a touch
  long f = frame();
  down(f, 0, 10, 10);  // one touch keeps it awake for another two minutes
  up(f + 1, 0);
  frames(10);
  EXPECT_EQ(power_calls(), (std::vector<bool>{false}));
  // From 7197, two frames reach 7199 and change nothing. The third reaches 7200, switches power
  // saving on and sets the count back to 0.
  watch->step = 120 * 60 - 3;
  frames(2);
  EXPECT_EQ(power_calls(), (std::vector<bool>{false}));
  frames(1);
  EXPECT_EQ(power_calls(), (std::vector<bool>{false, true}));
  EXPECT_EQ(watch->step, 0);
  down(frame(), 0, 10, 10);
  frames(1);
  EXPECT_EQ(power_calls(), (std::vector<bool>{false, true, false}));
}

// Both calls work on the same global counter: the first entry gets key 0, the second key 1, and
// the counter ends at 2, the next free key.
TEST_F(Reporters, DanceTraceKeysCountFromZero) {
  start("main");
  test_anr("dance_cat", global.counter_test_anr);
  test_anr_end("end", global.counter_test_anr);
  EXPECT_EQ(game::ini::read_string("test_anr", "anr", "0", ""), "dance_cat");
  EXPECT_EQ(game::ini::read_string("test_anr", "anr", "1", ""), "end");
  EXPECT_EQ(global.counter_test_anr, 2);
}

}  // namespace
