// The language button on the right panel, the grown-up check and the no-connection banner.
#include <set>

#include "core/modal.h"
#include "core/touch.h"
#include "engine/app/world.h"
#include "languages/banner_no.h"
#include "languages/checker.h"
#include "phone/panel.h"
#include "phone/panel_link.h"
#include "tests/support/live_game.h"

namespace {

class Check : public LiveGameTest {
 protected:
  // A phone screen with English chosen; the right panel pulled out and its language button tapped.
  void open_check() {
    save_file("lang_new.ini", "[main]\nlang=en\n");
    boot_with_packs();
    start();
    frames(60);  // the right panel has slid back after its start-up peek
    auto* button = first<ch_lang>();
    ASSERT_TRUE(button);
    const long f = frame();
    at(f, [this, button] { engine->input().touch_down(0, {button->x, button->y}); });
    at(f + 2, [this] { engine->input().touch_up(0, std::nullopt); });
    frames(4);
    ASSERT_TRUE(first<checker>());
  }
  // Runs only the frame of the touch itself. The release is filed two frames later, so the finger
  // is still down on return and lifts only if the caller runs on.
  void press(double x, double y) {
    const long f = frame();
    at(f, [=, this] { engine->input().touch_down(0, {x, y}); });
    at(f + 2, [this] { engine->input().touch_up(0, std::nullopt); });
    frames(1);
  }
  // The first cell whose being the sum matches `right`, or -1 if there is none. With sum 12 and
  // answers 12, 9, 15, 7 it gives 0 for true and 1 for false.
  int cell_holding(bool right) {
    auto* c = first<checker>();
    for (int i = 0; i < 4; ++i)
      if ((c->answers[static_cast<size_t>(i)] == c->c) == right) return i;
    return -1;
  }
  void press_cell(int i) {
    auto* c = first<checker>();
    // Cells start 17 right of and 110 below the panel's corner, 69 apart; the added 30 moves the
    // press inside the cell. Cell 2 is pressed at 17 + 138 + 30 = 185 from the panel's left edge.
    press(c->panel_x + 17 + 69 * i + 30, c->panel_y + 110 + 30);
  }
  // Whether every entity but the check (and the power saver, which watches beside it) hears touches.
  bool all_touch(bool on) {
    // One entity that differs from `on` makes the result false, so all_touch(false) is not the
    // opposite of all_touch(true): a mixed screen fails both.
    bool every = true;
    engine->world().each<mtObj>([&](mtObj& e) {
      if (dynamic_cast<checker*>(&e) == nullptr && !e.mt_beside_modal) every &= modal::receives(e) == on;
    });
    return every;
  }
};

TEST_F(Check, FourDistinctAnswersOneOfThemTheSum) {
  for (unsigned long long s = 1; s <= 12; ++s) {
    SCOPED_TRACE(s);
    // The framework sets the fixture up once per test, so each seed gets its own fresh game by
    // hand. The seed is set before open_check, which boots with it.
    TearDown();
    SetUp();
    seed = s;
    open_check();
    auto* c = first<checker>();
    EXPECT_EQ(c->c, c->a + c->b);
    EXPECT_GE(c->a, 0);
    EXPECT_LE(c->a, 20);
    EXPECT_GE(c->b, 5);
    EXPECT_LE(c->b, 20);
    ASSERT_EQ(c->answers.size(), 4u);
    std::set<int> distinct(c->answers.begin(), c->answers.end());
    // A set drops duplicates, so four entries left means four different answers.
    EXPECT_EQ(distinct.size(), 4u);
    EXPECT_EQ(std::count(c->answers.begin(), c->answers.end(), c->c), 1);
    // The bound grows with the sum: for 3 + 5 each answer must lie between 0 and 16.
    for (int v : c->answers) EXPECT_TRUE(v >= 0 && v <= 2 * c->c) << v;
  }
}

TEST_F(Check, OpeningPutsTheScreenToRestAndReports) {
  open_check();
  EXPECT_TRUE(all_touch(false));
  // The whole list is compared here, so opening must have sent exactly one such report; the next
  // check looks at the last entry only.
  EXPECT_EQ(params_of("Panel"), std::vector<std::string>{R"({"captcha":"open"})"});
  EXPECT_EQ(params_of("1st_session").back(), R"({"parent_corner":{"captcha":"enter"}})");
  EXPECT_FALSE(right_panel_dragged()) << "the tap let go of the panel";
  EXPECT_EQ(played().back(), "snd_click");
}

TEST_F(Check, TheRightAnswerOpensTheLanguageScreenAFifthOfASecondLater) {
  open_check();
  press_cell(cell_holding(true));
  EXPECT_EQ(params_of("Panel").back(), R"({"captcha":"seccess"})");
  EXPECT_EQ(params_of("1st_session").back(), R"({"parent_corner":{"captcha":"solve_right"}})");
  // The press has already run one frame. After 11 in all the old scene must still be up, and after
  // 14 the new one, which brackets a delay of 12 frames.
  frames(10);
  EXPECT_EQ(scene(), "main");
  frames(3);
  EXPECT_EQ(scene(), "lang");
}

TEST_F(Check, AWrongAnswerOrAPressOutsideClosesItAFifthOfASecondLater) {
  // Way 0 presses a wrong cell, way 1 a point outside the panel and way 2 uses the back key.
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE(way);
    TearDown();
    SetUp();
    open_check();
    if (way == 0) {
      press_cell(cell_holding(false));
      EXPECT_EQ(params_of("Panel").back(), R"({"captcha":"fail"})");
    } else if (way == 1) {
      press(20, 20);
    } else {
      back_key(frame());
      // One frame, as press runs for the other two ways, so the counts below fit all three.
      frames(1);
    }
    // A second answer in the meantime counts for nothing.
    press_cell(cell_holding(true));
    // With the first input, the second answer and these eight, ten frames have run and the check
    // must still be up; four more must see it gone.
    frames(8);
    EXPECT_TRUE(first<checker>());
    frames(4);
    EXPECT_FALSE(first<checker>());
    EXPECT_FALSE(first<captcha_close>());
    EXPECT_TRUE(all_touch(true));
    EXPECT_EQ(scene(), "main");
    const auto reports = params_of("Panel");
    // The later right answer must leave no trace in the reports either, not just fail to change
    // the scene.
    EXPECT_EQ(std::count(reports.begin(), reports.end(), R"({"captcha":"seccess"})"), 0);
  }
}

TEST_F(Check, ThePanelAroundTheCellsAndTheCloseButton) {
  open_check();
  auto* c = first<checker>();
  press(c->panel_x + c->panel_w / 2, c->panel_y + 40);  // the question: nothing happens
  // Longer than the delayed close takes, so a close set off by the press on the question would
  // show by now.
  frames(20);
  ASSERT_TRUE(first<checker>());
  auto* close = first<captcha_close>();
  ASSERT_TRUE(close);
  EXPECT_LT(close->y, c->panel_y);
  // The button's centre lies above the panel, where a press elsewhere closes only after a delay.
  // Being gone within two frames shows that the button itself was hit.
  press(close->x, close->y);
  frames(1);
  EXPECT_FALSE(first<checker>()) << "the close button closes at once";
  EXPECT_TRUE(all_touch(true));
}

class Banner : public LiveGameTest {
 protected:
  // Goes to the language screen with only `current` installed, then asks for the banner in `code`.
  // Gives null if no banner came up.
  banner_no* open(const std::string& code, const std::string& current = "de") {
    visit_from_main(current, {current});
    open_connection_banner(engine->world(), code);
    frames(1);
    return first<banner_no>();
  }
};

TEST_F(Banner, ShowsTheMessageOfTheLanguageAskedForWhateverTheCurrentOne) {
  // An empty code falls back to the current language, here de, for both the text and the sound.
  const std::pair<std::string, std::string> cases[] = {
      {"ar", "نعتذر. لا يوجد اتصال بالإنترنت!"},
      {"", "Hoppla. Keine Internetverbindung!"},
      {"en", "Oops. No internet connection!"},
  };
  for (const auto& [code, message] : cases) {
    SCOPED_TRACE(code);
    TearDown();
    SetUp();
    auto* banner = open(code);
    ASSERT_TRUE(banner);
    EXPECT_TRUE(banner->draw);
    ASSERT_FALSE(text.requests.empty());
    const auto& r = text.requests.back();
    EXPECT_EQ(r.text, message);
    EXPECT_EQ(r.font_size, 24);
    EXPECT_EQ(r.style, 2);
    EXPECT_EQ(r.wrap_width, 400);
    EXPECT_DOUBLE_EQ(banner->x, global.view_delta_w + global.view_width / 2);
    EXPECT_EQ(played().back(), "game_sounds/language_download_error/" +
                                   (code.empty() ? std::string("de") : code) + "/language_download.ogg");
  }
}

TEST_F(Banner, ClosesAfterATapOutsideTheBackKeyOrThreeSeconds) {
  struct Case {
    int way;  // 0 tap outside, 1 back key, 2 nothing
    // Counted from f. With 8 the banner must survive each of the first 7 frames and be gone after
    // the eighth.
    int frames_to_close;
  } cases[] = {{0, 8}, {1, 2}, {2, 180}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.way);
    TearDown();
    SetUp();
    ASSERT_TRUE(open("fr"));
    const long f = frame();
    if (c.way == 0) at(f, [this] { engine->input().touch_down(0, {20, 20}); });
    if (c.way == 1) back_key(f);
    // Made just before frame f - 1: without input it is up for that frame and 179 more.
    while (frame() < f + c.frames_to_close - 1) {
      frames(1);
      ASSERT_TRUE(first<banner_no>()) << "closed early, frame " << frame();
    }
    frames(1);
    EXPECT_FALSE(first<banner_no>());
    EXPECT_EQ(scene(), "lang") << "the back key only dismissed the banner";
  }
}

TEST_F(Banner, APressOnTheBannerItselfKeepsIt) {
  auto* banner = open("fr");
  ASSERT_TRUE(banner);
  const double x = banner->x, y = banner->y;
  at(frame(), [=, this] { engine->input().touch_down(0, {x, y}); });
  // Well past the 8 frames in which a tap outside closes the banner, yet short of the 180 after
  // which it goes by itself.
  frames(30);
  EXPECT_TRUE(first<banner_no>());
}

}  // namespace
