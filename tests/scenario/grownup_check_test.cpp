// The grown-up check in front of the language screen holds every press until it closes, whatever the
// side panel behind it does, and the phone answers again once it is gone.
#include <gtest/gtest.h>

#include "tests/support/game_test.h"

namespace {

class GrownUpCheck : public GameTest {};

constexpr double kCloseX = 288 - 150 + 300, kCloseY = 512 - 95 - 20;  // the red close mark
const char* kOpened = R"({"captcha":"open"})";

TEST_F(GrownUpCheck, HoldsEveryPressUntilItClosesThenThePhoneAnswersAgain) {
  struct Case {
    const char* what;
    std::vector<nlohmann::json> under;  // presses while the check is up, each of them its last
  } cases[] = {
      // A key beneath the check's panel, then the close mark, which stands over key 3.
      {"close mark", {key(120, 5), tap(150, kCloseX, kCloseY)}},
      // A press beside the panel closes the check; the wheel it landed on stays as it was.
      {"beside", {key(120, 5), tap(150, kWheelX, kRowY)}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    reset_save();
    GameInput in;
    in.save_files = in_mode(0);
    in.wait_for = kPanelsAtRest;
    in.script = open_check();  // up from frame 85; the panel behind it slides home meanwhile
    in.script.insert(in.script.end(), c.under.begin(), c.under.end());
    in.script.push_back(key(200, 1));
    in.frames = 230;
    auto r = run(in);
    ASSERT_EQ(r.rc, 0) << r.err;
    ASSERT_EQ(r.params_of("Panel"), std::vector<std::string>{kOpened});
    EXPECT_EQ(r.report_frame(kOpened), 84);

    for (auto& t : r.telephone())
      EXPECT_EQ(t.find("switched"), std::string::npos) << "the wheel turned: " << t;
    EXPECT_TRUE(r.plays_of("game_sounds/dialer_btns/pt_5.ogg").empty());
    EXPECT_TRUE(r.plays_of("game_sounds/dialer_btns/pt_3.ogg").empty()) << "the close mark pressed key 3";
    EXPECT_EQ(r.entered("lang"), -1) << "no way past the check without the sum";
    // Closed, the phone is the child's again.
    EXPECT_EQ(r.plays_of("game_sounds/dialer_btns/pt_1.ogg"), std::vector<long>{200});
    EXPECT_EQ(r.telephone(), std::vector<std::string>{R"({"Mode":{"key_pressed":"notes"}})"});
  }
}

}  // namespace
