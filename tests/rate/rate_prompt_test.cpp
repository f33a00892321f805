// The rate prompt as a parent meets it: its countdown over runs, the frozen phone behind it, the cross,
// and the store page and the letter only behind the grown-up check.
#include <cstdlib>
#include <string>

#include "engine/gfx/png.h"
#include "tests/support/game_test.h"

namespace {

using nlohmann::json;

constexpr long kShotFrame = 59;  // the phone screen's screenshot, one second after it was built


class RatePrompt : public GameTest {
 protected:
  // The third visit of the phone screen is the window's turn.
  void third_visit(const std::string& countdown = "2") {
    save_file("rate_us.ini", "[rate_us]\ncount_rateus=\"2\"\n");
    save_file("rate.dat", countdown);
  }
  long vote_open(const GameRecord& r) const {
    for (const auto& e : r.events)
      if (e["name"] == "Vote" && e.value("params", "") == R"({"open":"open"})") return e["frame"];
    return -1;
  }
  std::vector<std::string> links(const GameRecord& r) const {
    std::vector<std::string> out;
    for (const auto& l : r.log) {
      const std::string t = l.value("text", "");
      if (t.rfind("open link: ", 0) == 0) out.push_back(t.substr(11));
    }
    return out;
  }
  long entries_of_main(const GameRecord& r, long after) const {
    long n = 0;
    for (const auto& s : r.scenes)
      if (s["scene"] == "main" && s["frame"].get<long>() > after) ++n;
    return n;
  }
};

TEST_F(RatePrompt, CountsDownOverRunsAndOpensOnEveryThirdVisit) {
  const char* expected[] = {"1", "3", "2", "1", "3", "2"};
  for (int visit = 0; visit < 6; ++visit) {
    SCOPED_TRACE(visit);
    auto r = run(kShotFrame + 5);
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(save_text("rate.dat"), expected[visit]);
    EXPECT_EQ(vote_open(r), (visit + 1) % 3 == 0 ? kShotFrame : -1);
  }
}

TEST_F(RatePrompt, MinusOneMeansNeverAndUnreadableTextCountsFromTheStart) {
  struct Case {
    const char* file;
    bool opens;
    const char* after;
  } cases[] = {{"-1", false, "-1"}, {" -1 \n", false, " -1 \n"}, {"abc", true, "1"}, {"", true, "1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    TearDown();
    SetUp();
    third_visit(c.file);
    auto r = run(kShotFrame + 5);
    EXPECT_EQ(vote_open(r) >= 0, c.opens);
    EXPECT_EQ(save_text("rate.dat"), c.after);
  }
}

TEST_F(RatePrompt, TheChinaBuildAndIosNeverShowIt) {
  // iOS still counts down (through the phone screen's exit watch); the China build leaves it alone.
  for (auto [extra, after] : {std::pair{"--build-config China", "2"}, {"--platform ios", "1"}}) {
    SCOPED_TRACE(extra);
    TearDown();
    SetUp();
    third_visit();
    auto r = run(kShotFrame + 5, {}, extra);
    EXPECT_EQ(vote_open(r), -1);
    EXPECT_EQ(save_text("rate.dat"), after);
  }
}

TEST_F(RatePrompt, ThePhoneRestsBehindTheWindowAndItsPictureIsTakenBeforeIt) {
  third_visit();
  // Long enough for the idle call of a first start (15 s) to have rung twice over.
  auto r = run(2000, {{{"frame", 1200}, {"key", "back"}}},
               "--screenshot 58:" + (root / "before.png").string());
  ASSERT_EQ(vote_open(r), kShotFrame);
  EXPECT_EQ(entries_of_main(r, 0), 0) << "nothing left the phone screen";
  for (const auto& s : r.scenes) EXPECT_NE(s["scene"], "incoming");
  EXPECT_TRUE(r.params_of("exited_by_back").empty()) << "the exit watch rests with the phone";

  // The background is the phone as it was, without the window in it.
  eng::gfx::Pixels shot, before;
  std::string error;
  ASSERT_TRUE(eng::gfx::load_png((root / "save/scr_fone.png").string(), &shot, &error)) << error;
  ASSERT_TRUE(eng::gfx::load_png((root / "before.png").string(), &before, &error)) << error;
  ASSERT_EQ(shot.width, before.width);
  long differing = 0;
  for (size_t i = 0; i < shot.rgba.size(); i += 4)
    differing += std::abs(int(shot.rgba[i]) - int(before.rgba[i])) > 24;
  EXPECT_LT(differing, long(shot.rgba.size() / 4 / 50)) << "pixels differing from the frame before";
}

TEST_F(RatePrompt, TheCrossOrAPressOutsideClosesItAndRestartsThePhone) {
  for (auto [x, y] : {std::pair{521.0, 50.0}, {4.0, 1018.0}}) {
    SCOPED_TRACE(x);
    TearDown();
    SetUp();
    third_visit();
    auto r = run(200, {tap(100, x, y)});
    ASSERT_EQ(vote_open(r), kShotFrame);
    // Closed five frames after the press, the phone screen built again one frame later.
    EXPECT_EQ(r.entered("main", 100), 107);
    EXPECT_EQ(entries_of_main(r, 0), 1);
    EXPECT_EQ(save_text("rate.dat"), "1") << "closing changes nothing";
    EXPECT_TRUE(links(r).empty());
    EXPECT_FALSE(r.global()["show"].get<bool>()) << "once a run";
  }
}

// The grown-up check's four answers stand at fixed cells; only the right one lets the link out.
TEST_F(RatePrompt, StoreAndLetterLeaveOnlyAfterTheRightAnswer) {
  struct Button {
    double y;
    const char* link;
  } buttons[] = {{817, "https://play.google.com/store/apps/details?id=app.dindolo.phone"},
                 {917, "mailto:support@dindolo.app"}};
  for (const auto& b : buttons) {
    int opened = 0;
    for (int cell = 0; cell < 4; ++cell) {
      SCOPED_TRACE(std::string(b.link) + " cell " + std::to_string(cell));
      TearDown();
      SetUp();
      third_visit();
      auto r = run(200, {tap(100, 288, b.y), answer(110, cell)});
      const auto out = links(r);
      if (out.empty()) {
        EXPECT_EQ(save_text("rate.dat"), "1") << "a wrong answer leaves the prompt on";
        EXPECT_EQ(r.global()["show"], false);
        continue;
      }
      ++opened;
      EXPECT_EQ(out, std::vector<std::string>{b.link});
      EXPECT_EQ(save_text("rate.dat"), "-1");
      EXPECT_EQ(entries_of_main(r, 0), 0) << "the phone screen goes on where it was";
    }
    EXPECT_EQ(opened, 1);
  }
}

TEST_F(RatePrompt, WriteToUsReportsItsPress) {
  third_visit();
  auto r = run(130, {tap(100, 288, 917)});
  auto votes = r.params_of("Vote");
  ASSERT_EQ(votes.size(), 2u);
  EXPECT_EQ(votes[1], R"({"send_letter":"click"})");
}

}  // namespace
