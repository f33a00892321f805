// Messages, postcards and the announcement of an incoming call, in the game's own process.
#include <gtest/gtest.h>

#include "calls/calls.h"
#include "calls/sms.h"
#include "core/global.h"
#include "games/postcards/postcard.h"
#include "tests/support/live_game.h"

using Messages = LiveGameTest;

namespace {
void open_message(LiveGameTest& g, double id) {
  g.at(5, [&g, id] {
    global.call_id = id;
    g.engine->world().go_to("sms");
  });
}
}  // namespace

// A tap while the envelope grows opens nothing but is reported once; a later tap opens it, and the
// voice does not speak once the child has opened it.
TEST_F(Messages, EnvelopeOpensOnlyWhenGrown) {
  boot_phone(1);
  open_message(*this, 8);
  tap(10, 288, 560);  // growing
  tap(60, 288, 560);  // grown: opens
  tap(80, 288, 560);  // opened already
  run_before(200);
  EXPECT_EQ(report_frame(R"({"Function":{"Message":"open"}})"), 60);
  size_t first_taps = 0, opens = 0;
  for (auto& e : events) {
    first_taps += e.value("params", "") == R"({"get_message":"open"})" && e["name"] == "all_sessions";
    opens += e.value("params", "") == R"({"Function":{"Message":"open"}})";
  }
  EXPECT_EQ(first_taps, 1u);
  EXPECT_EQ(opens, 1u);
  EXPECT_TRUE(engine->world().exists<postcard>());
  for (int n = 1; n <= 3; ++n) EXPECT_TRUE(plays_of("en_message_" + std::to_string(n)).empty());
}

TEST_F(Messages, VoiceSpeaksTwoSecondsAfterTheEnvelopeArrives) {
  boot_phone(1);
  open_message(*this, 3);
  run_before(140);
  size_t spoken = 0;
  for (int n = 1; n <= 3; ++n) spoken += plays_of("en_message_" + std::to_string(n)).size();
  EXPECT_EQ(spoken, 1u);
  EXPECT_EQ(plays_of("snd_sms").size(), 1u);
}

// The card goes home by itself 10 s after it appeared; before it has played through, touches do
// nothing, and afterwards only a touch within 230 of the envelope's height closes it.
TEST_F(Messages, PostcardGoesHomeAfterTenSeconds) {
  boot_phone(1);
  open_message(*this, 12);
  tap(60, 288, 560);
  tap(120, 288, 560);  // during the first play-through
  run_before(140);
  auto* card = engine->world().first<postcard>();
  ASSERT_NE(card, nullptr);
  long appeared = frame() - card->frames;
  EXPECT_FALSE(card->close);
  run_before(appeared + 600);
  EXPECT_EQ(scene(), "sms");
  run_before(appeared + 603);
  EXPECT_EQ(scene(), "main");
  EXPECT_FALSE(plays_of("game_sounds/postcards/snd_postcard_12.ogg").empty());
}

TEST_F(Messages, PlayedThroughPostcardClosesOnATouchNearTheEnvelope) {
  struct Case {
    double y;
    bool closes;
  } cases[] = {{560 + 229, true}, {560 - 229, true}, {560 + 231, false}, {560 - 300, false}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.y);
    TearDown();
    SetUp();
    actions.clear();
    boot_phone(1);
    open_message(*this, 2);
    tap(60, 288, 560);
    run_before(400);  // a four-second card has looped once by now
    auto* card = engine->world().first<postcard>();
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(card->close);
    tap(frame() + 1, 20, c.y);
    frames(4);
    EXPECT_EQ(scene() == "main", c.closes);
  }
}

// The announcement plays first and the ring-tone follows it; answering during it stops it for good.
TEST_F(Messages, AnsweringDuringTheAnnouncementStopsIt) {
  boot_phone(1);
  at(5, [this] {
    global.call_id = 4;
    engine->world().go_to("incoming");
  });
  tap(20, 288 - 192, 880);
  run_before(400);
  std::string announcement;
  for (auto& s : sounds)
    if (s["op"] == "play" && std::string(s["name"]).rfind("en_call_", 0) == 0) announcement = s["name"];
  ASSERT_FALSE(announcement.empty());
  EXPECT_EQ(stops_of(announcement), std::vector<long>{20});
  EXPECT_TRUE(plays_of("snd_incoming").empty());
  EXPECT_EQ(report_frame(R"({"Function":{"Call":"answer"}})"), 20);
}

TEST_F(Messages, GoSmsOnlyPicksSenders) {
  boot_phone(1);
  frames(1);
  for (int i = 0; i < 200; ++i) {
    go_sms();
    double id = global.call_id.value_or(-1);
    EXPECT_TRUE(global.postcards_id_arr->some([id](double s) { return s == id; })) << id;
  }
}
