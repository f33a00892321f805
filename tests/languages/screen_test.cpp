// The start-up language check and the language screen, driven frame by frame with a recording
// voice-pack service.
#include <algorithm>

#include "core/back.h"
#include "core/modal.h"
#include "core/settings.h"
#include "engine/app/world.h"
#include "languages/banner_no.h"
#include "languages/btn_language.h"
#include "languages/controller_language.h"
#include "languages/languages.h"
#include "tests/support/live_game.h"

namespace {

// The lookups go to the live world on every call, since the flags come and go: none stand while a
// pack is being fetched, and a failed or cancelled fetch brings the list back.
class Screen : public LiveGameTest {
 protected:
  // The pointers come in the world's own order, which the tests read as list order: index 0 is the
  // front flag. Fetch them again after a download, a choice or a change of scene, as the flags may
  // be gone.
  std::vector<btn_language*> buttons() {
    std::vector<btn_language*> out;
    engine->world().each<btn_language>([&](btn_language& b) { out.push_back(&b); });
    return out;
  }
  std::vector<std::string> codes() {
    std::vector<std::string> out;
    for (auto* b : buttons()) out.push_back(b->language);
    return out;
  }
  btn_language* button(const std::string& code) {
    for (auto* b : buttons())
      if (b->language == code) return b;
    return nullptr;
  }
  // A tap on a flag, wherever the list put it.
  void tap_flag(long f, const std::string& code) {
    // The flag is looked up when the step runs, so its place is the one it has at frame f. The
    // code is captured as a copy because the caller's string may be gone by then.
    at(f, [this, code] {
      auto* b = button(code);
      ASSERT_TRUE(b) << code;
      engine->input().touch_down(0, {b->x, b->y});
    });
    at(f + 2, [this] { engine->input().touch_up(0, std::nullopt); });
  }
  bool back_button_shown() {
    bool shown = false;
    engine->world().each<button_back>([&](button_back& b) { shown |= b.visible; });
    return shown;
  }
  int count(const std::string& call) {
    return static_cast<int>(std::count(packs.calls.begin(), packs.calls.end(), call));
  }
};

TEST_F(Screen, StartUpTakesTheKeptLanguageOrSendsToTheScreen) {
  // "xx" stands for no language chosen yet. English needs no pack, and when both files hold a code
  // lang.ini wins: de in lang_new.ini with fr in lang.ini starts in fr.
  struct Case {
    std::string lang_new, lang_ini;
    std::vector<std::string> installed;
    std::string current, scene;
  } cases[] = {
      {"", "", {}, "xx", "lang"},         {"en", "", {}, "en", "main"},     {"de", "", {"de"}, "de", "main"},
      {"de", "fr", {"fr"}, "fr", "main"}, {"", "ko", {"ko"}, "ko", "main"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lang_new + "/" + c.lang_ini);
    // The framework has already set up the fixture once, so it is taken down first to give this
    // row a fresh start; the framework's own teardown ends the last row.
    TearDown();
    SetUp();
    device = "ja";
    if (!c.lang_new.empty()) save_file("lang_new.ini", "[main]\nlang=" + c.lang_new + "\n");
    if (!c.lang_ini.empty()) save_file("lang.ini", "[main]\nlang=" + c.lang_ini + "\n");
    packs.installed = c.installed;
    boot_with_packs();
    start();
    frames(3);
    EXPECT_EQ(global.current_mod, c.current);
    EXPECT_EQ(scene(), c.scene);
    EXPECT_FALSE(in_save("lang.ini"));
    // The default "?" tells a missing key from a stored "xx". In the last row ko has moved here
    // from lang.ini, which is gone.
    EXPECT_EQ(game::ini::read_string("lang_new.ini", "main", "lang", "?"), c.current);
    // The marker is expected in the first and last rows, the two that start without lang_new.ini.
    EXPECT_EQ(in_save("new_unique_user.ini"), c.current == "xx" || c.lang_new.empty());
    EXPECT_EQ(packs.calls.front(), "project Dindolo");
    EXPECT_EQ(count("scan"), 1) << "no local catalogue yet";
  }
}

TEST_F(Screen, AVanishedPackIsFetchedAgainBeforeAnythingElse) {
  save_file("lang_new.ini", "[main]\nlang=de\n");
  // With a config id already there the service is not asked to scan, where the start-up test
  // above, which sets none, counts one scan.
  packs.config_id = "known";
  boot_with_packs();
  start();
  frames(3);
  EXPECT_EQ(scene(), "lang");
  EXPECT_EQ(count("scan"), 0);
  EXPECT_EQ(count("download de"), 1);
  EXPECT_TRUE(first<controller_language>()->loading);
  EXPECT_FALSE(global.language_after_update);
  EXPECT_EQ(game::ini::read_real("lang_new.ini", "main", "after_update", -1), 0);
  EXPECT_TRUE(buttons().empty());
  packs.installed = {"de"};
  packs.emit("complete");
  frames(3);
  EXPECT_EQ(scene(), "main");
  EXPECT_EQ(params_of("parent_corner"),
            std::vector<std::string>{R"({"pc":{"language":{"language_success":"de"}}})"});
}

TEST_F(Screen, FirstStartWithAnEnglishDeviceTakesEnglishAtOnce) {
  device = "en";
  boot_with_packs();
  start();
  frames(4);
  EXPECT_EQ(global.current_mod, "en");
  EXPECT_EQ(scene(), "main");
  EXPECT_TRUE(in_save("lang.choose"));
  EXPECT_EQ(params_of("first_steps_1st_session"),
            std::vector<std::string>{R"({"language_selection":{"language_success":"en"}})"});
  EXPECT_EQ(count("download en"), 0);
}

TEST_F(Screen, BusyServiceIsAskedAgainEveryFiveFramesThenDownloadsWithProgress) {
  device = "de";
  packs.download_answer = R"({"r":"busy"})";
  boot_with_packs();
  start();
  run_to(11);
  auto* c = first<controller_language>();
  ASSERT_TRUE(c);
  EXPECT_TRUE(c->loading);
  EXPECT_EQ(c->pr_max, 0);
  EXPECT_EQ(count("download de"), 3) << "asked at entry and every 5 frames";
  // The size arrives as text and is read as a number: "1000" becomes a pr_max of 1000, replacing
  // the 0 kept while the service was busy.
  packs.download_answer = R"({"r":"start","size":"1000"})";
  frames(5);
  EXPECT_EQ(count("download de"), 4);
  EXPECT_EQ(c->pr_max, 1000);
  frames(10);
  EXPECT_EQ(count("download de"), 4) << "no more asking once started";
  packs.emit("download", 2000, 500);
  frames(2);
  EXPECT_EQ(c->pr_max, 2000);
  EXPECT_EQ(c->pr_cur, 500);
  // 500 of 2000 is a quarter, and a quarter of the bar's 436 units is 109.
  EXPECT_DOUBLE_EQ(c->dl_prog, 109);
  packs.installed = {"de"};
  packs.emit("complete");
  frames(3);
  EXPECT_EQ(scene(), "main");
  EXPECT_EQ(global.current_mod, "de");
  EXPECT_EQ(params_of("first_steps_1st_session"),
            std::vector<std::string>{R"({"language_selection":{"language_success":"de"}})"});
}

TEST_F(Screen, RefusedDownloadShowsTheBannerSpeaksAndListsWithTheDeviceLanguageBlinking) {
  // The first three answers fail on the spot, and text that is not JSON counts as a refusal. The
  // last stands for a download that begins, so an event further down makes it fail.
  for (const char* answer : {R"({"r":"error"})", R"({"r":"not_found"})", "garbage", R"({"r":"start"})"}) {
    SCOPED_TRACE(answer);
    TearDown();
    SetUp();
    device = "de";
    packs.download_answer = answer;
    boot_with_packs();
    start();
    frames(4);
    if (std::string(answer) == R"({"r":"start"})") {
      packs.emit("error");  // a download that starts and fails later
      frames(2);
    }
    auto* banner = first<banner_no>();
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->lang, "de");
    EXPECT_FALSE(first<controller_language>()->loading);
    auto p = played();
    EXPECT_NE(std::find(p.begin(), p.end(), "game_sounds/language_download_error/de/language_download.ogg"),
              p.end());
    ASSERT_EQ(codes().size(), 20u);
    EXPECT_EQ(codes().front(), "de");
    EXPECT_TRUE(button("de")->blink_set);
    EXPECT_EQ(scene(), "lang");
  }
}

TEST_F(Screen, UnknownDeviceLanguageListsOnlyEnglishInstalledNothingBlinkingNoBackButton) {
  device = "ja";
  boot_with_packs();
  start();
  frames(3);
  ASSERT_EQ(codes().size(), 20u);
  EXPECT_EQ(codes()[0], "en");
  EXPECT_EQ(codes()[1], "es");
  for (auto* b : buttons()) {
    EXPECT_FALSE(b->blink_set) << b->language;
    EXPECT_EQ(b->ready_to_use, b->language == "en");
  }
  // Placed in two columns, 85 apart.
  EXPECT_DOUBLE_EQ(buttons()[0]->x, 576.0 / 3 - 25);
  // Even places go left and odd ones right: x is 192 - 25 = 167 or 384 + 25 = 409. Place 19 falls
  // in row 19 / 2 = 9, at y = 100 + 765 = 865.
  EXPECT_DOUBLE_EQ(buttons()[1]->x, 2 * 576.0 / 3 + 25);
  EXPECT_DOUBLE_EQ(buttons()[19]->y, 100 + 9 * 85);
  EXPECT_FALSE(back_button_shown());
  back_key(5);
  frames(5);
  EXPECT_EQ(scene(), "lang") << "the back key never leaves before a first choice";
}

TEST_F(Screen, InstalledFirstWithTheCurrentLanguageInFront) {
  visit_from_main("ru", {"ru", "de"});
  auto c = codes();
  ASSERT_EQ(c.size(), 20u);
  // The order of the installed list does not decide this: installed codes stand in reverse base
  // order, de, ru, en, and then the current one, ru, moves to the front.
  EXPECT_EQ(std::vector<std::string>(c.begin(), c.begin() + 3), (std::vector<std::string>{"ru", "de", "en"}));
  EXPECT_TRUE(back_button_shown());
}

TEST_F(Screen, LaterChoicesReportToTheParentCornerInstalledOrFetched) {
  visit_from_main("ru", {"ru", "de"});
  tap_flag(frame(), "de");
  frames(12);
  EXPECT_EQ(scene(), "main");
  EXPECT_EQ(global.current_mod, "de");
  // A choice on a later visit is reported as a tap under parent_corner; first_steps_1st_session
  // stays empty, as it belongs to the first choice.
  EXPECT_EQ(params_of("parent_corner"),
            std::vector<std::string>{R"({"pc":{"language":{"langauge_tap":"de"}}})"});
  EXPECT_TRUE(params_of("first_steps_1st_session").empty());

  engine->world().go_to("lang");
  frames(2);
  tap_flag(frame(), "fr");
  frames(12);
  EXPECT_EQ(count("download fr"), 1);
  // The report goes out with the tap and does not wait for the pack, which is still loading here.
  // The earlier de report is still recorded, so the newest is read from the back.
  EXPECT_EQ(params_of("parent_corner").back(), R"({"pc":{"language":{"langauge_tap":"fr"}}})");
  EXPECT_TRUE(first<controller_language>()->loading);
  EXPECT_TRUE(buttons().empty());
}

TEST_F(Screen, BackDuringADownloadCancelsItAndTheScreenStays) {
  visit_from_main("ru", {"ru"});
  tap_flag(frame(), "fr");
  frames(12);
  ASSERT_TRUE(first<controller_language>()->loading);
  back_key(frame());
  frames(3);
  EXPECT_EQ(count("cancel"), 1);
  EXPECT_EQ(scene(), "lang");
  EXPECT_FALSE(first<controller_language>()->loading);
  EXPECT_EQ(codes().size(), 20u);
  // The service's own word on the cancel changes nothing more.
  packs.emit("cancel");
  frames(2);
  EXPECT_EQ(scene(), "lang");
  EXPECT_EQ(count("cancel"), 1);
  // With nothing downloading, back leaves for where the child came from.
  back_key(frame());
  frames(3);
  EXPECT_EQ(scene(), "main");
}

TEST_F(Screen, OfflineTapsShowTheBannerAndSpeakWhileInstalledPacksStillWork) {
  device = "ja";
  packs.online = false;
  packs.installed = {"it"};
  boot_with_packs();
  start();
  frames(3);
  tap_flag(frame(), "pl");
  frames(12);
  auto* banner = first<banner_no>();
  ASSERT_TRUE(banner);
  EXPECT_EQ(banner->lang, "pl");
  EXPECT_EQ(count("download pl"), 0);
  auto p = played();
  EXPECT_EQ(p.back(), "game_sounds/language_download_error/pl/language_download.ogg");
  // While the banner is up a flag ignores presses; touch is off for everything but the banner.
  for (auto* b : buttons()) EXPECT_FALSE(modal::receives(*b));
  run_to(frame() + 200);
  // The banner must have closed by itself before the next tap, or the flag would ignore it.
  ASSERT_FALSE(first<banner_no>());
  for (auto* b : buttons()) EXPECT_TRUE(modal::receives(*b));
  tap_flag(frame(), "it");
  frames(12);
  EXPECT_EQ(scene(), "main");
  EXPECT_EQ(global.current_mod, "it");
}

TEST_F(Screen, OneFlagAtATimeAndSlidingOffLetsGoWithoutActing) {
  device = "ja";
  packs.installed = {"de", "fr"};
  boot_with_packs();
  start();
  frames(3);
  auto* de = button("de");
  auto* fr = button("fr");
  ASSERT_TRUE(de && fr);
  // Both points are taken before any press, and the steps capture them by reference; that holds
  // because the frames that run the steps are played inside this test body.
  const eng::Point pd{de->x, de->y}, pf{fr->x, fr->y};
  at(frame(), [&] { engine->input().touch_down(0, pd); });
  at(frame() + 2, [&] { engine->input().touch_down(1, pf); });
  at(frame() + 4, [&] { engine->input().touch_up(1, std::nullopt); });
  frames(6);
  EXPECT_TRUE(de->mouse_down);
  EXPECT_FALSE(fr->mouse_down);
  EXPECT_EQ(scene(), "lang") << "the second flag did nothing";
  // Moving 300 down leaves the flag, so the lift that follows must choose nothing and the flag
  // must return to its starting scale.
  at(frame(), [&] { engine->input().touch_move(0, {pd.x, pd.y + 300}); });
  at(frame() + 2, [&] { engine->input().touch_up(0, std::nullopt); });
  frames(12);
  EXPECT_EQ(scene(), "lang");
  EXPECT_EQ(global.current_mod, "xx");
  EXPECT_FALSE(de->mouse_down);
  EXPECT_DOUBLE_EQ(de->image_xscale, de->start_x_scale);
}

}  // namespace

namespace {

TEST_F(Screen, OnlyTheVoicePackServiceIsListenedTo) {
  device = "de";
  boot_with_packs();
  start();
  frames(4);
  auto* c = first<controller_language>();
  ASSERT_TRUE(c && c->loading);
  // Each message misses one thing: an id, the right id, an id that is text, a status that is text,
  // and an object at the top. If one were taken for a completion, loading would end.
  for (const nlohmann::json& map : {nlohmann::json{{"status", "complete"}},
                                    nlohmann::json{{"id", "remote_config"}, {"status", "complete"}},
                                    nlohmann::json{{"id", 7}, {"status", "complete"}},
                                    nlohmann::json{{"id", "remote_assets"}, {"status", 3}},
                                    nlohmann::json::array({"remote_assets", "complete"})})
    engine->post_async({"extension", map});
  frames(3);
  EXPECT_EQ(scene(), "lang");
  EXPECT_TRUE(c->loading);
  // The counter-check: with the right id and a text status the same route is heard, so the silence
  // above comes from the filter.
  engine->post_async({"extension", {{"id", "remote_assets"}, {"status", "cancel"}}});
  frames(2);
  EXPECT_FALSE(c->loading);
  EXPECT_EQ(codes().size(), 20u);
}

}  // namespace
