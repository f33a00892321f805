#include "drawing/prompts/pull_prompt.h"

#include "core/global.h"
#include "core/touch.h"
#include "engine/app/world.h"
#include "tests/support/live_game.h"

namespace {

class PullPrompt : public LiveGameTest {
 protected:
  void SetUp() override {
    LiveGameTest::SetUp();
    boot();
    define("t", nlohmann::json::array());
    start("t");
    hand = &engine->world().create<pull_prompt>(0, 0, -10);
    hidden_x = global.view_delta_w - 500;
  }
  bool showing() const { return hand->is_start && hand->x != hidden_x; }
  // Frames run until the hand shows, at most `limit`; -1 when it never did.
  long until_shown(long limit) {
    for (long f = 1; f <= limit; ++f) {
      frames(1);
      if (showing()) return f;
    }
    return -1;
  }
  pull_prompt* hand = nullptr;
  double hidden_x = 0;
};

// The first wait is the 5 s the hand was made with, whatever the owner sets afterwards; later waits are
// the owner's; records in order take turns.
TEST_F(PullPrompt, FirstWaitIsFiveSecondsThenTheOwnersAndRecordsTakeTurns) {
  hand->is_random = false;
  hand->init_timer_prompt = 600;
  hand->add_pull<tap_prompt_coord>([] { return true; }, 100, 200);
  hand->add_pull<tap_prompt_coord_inverse>([] { return true; }, 300, 400);
  EXPECT_EQ(until_shown(1000), 301);
  EXPECT_EQ(hand->x, 100);
  EXPECT_EQ(hand->image_xscale, 1);
  long gone = 0;
  while (hand->is_start && gone < 200) frames(1), ++gone;
  EXPECT_FALSE(hand->is_start);
  EXPECT_EQ(hand->x, hidden_x);
  EXPECT_GT(until_shown(1000), 500);
  EXPECT_EQ(hand->x, 300);
  EXPECT_EQ(hand->image_xscale, -1);
}

// Without a usable record nothing shows and the wait starts over; a record on an entity taps where the
// entity stands then, and one whose entity has gone is never used.
TEST_F(PullPrompt, UnusableRecordsShowNothingAndEntitiesAreFollowedNotKept) {
  bool usable = false;
  hand->add_pull<tap_prompt_coord>([&] { return usable; }, 10, 10);
  EXPECT_EQ(until_shown(400), -1);
  EXPECT_GT(hand->timer_prompt, 150);  // started over rather than searching every frame

  auto& target = engine->world().create<multitouchable>(50, 60);
  auto& gone = engine->world().create<multitouchable>(70, 80);
  hand->pull_structure.clear();
  hand->add_pull<tap_prompt_obj>(gone, [](eng::Entity&) { return true; });
  hand->add_pull<tap_prompt_obj>(target, [](eng::Entity& e) { return e.visible; });
  gone.destroy();
  target.x = 222;
  hand->timer_prompt = 0;
  EXPECT_EQ(until_shown(5), 1);
  EXPECT_EQ(hand->x, 222);
  EXPECT_EQ(hand->y, 60);
}

// Holding a touchable thing hides a showing hand at once and holds the wait; a global receiver does not.
TEST_F(PullPrompt, AHeldButtonHidesTheHandAGlobalReceiverDoesNot) {
  hand->add_pull<tap_prompt_coord>([] { return true; }, 10, 10);
  auto& board = engine->world().create<multitouchable>(0, 0);
  board.mt_global = true;
  board.mt_devId_p = 0;
  hand->timer_prompt = 0;
  ASSERT_EQ(until_shown(5), 1);
  frames(3);
  EXPECT_TRUE(showing());

  auto& pencil = engine->world().create<multitouchable>(0, 0);
  pencil.mt_devId_p = 1;
  frames(1);
  EXPECT_FALSE(hand->is_start);
  EXPECT_EQ(hand->x, hidden_x);
  frames(400);
  EXPECT_FALSE(hand->is_start);
  EXPECT_EQ(hand->timer_prompt, hand->init_timer_prompt);
}

}  // namespace
