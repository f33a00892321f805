#include "dances/dance_life.h"

#include "core/global.h"
#include "tests/audio/sound_game.h"

namespace {

class DanceLife : public SoundGame {};

// The intro lasts as long as the phrase this dance started; a phrase the language's pack lacks gives one
// frame (the dance starts at once) and leaves the last sound heard as it was.
TEST_F(DanceLife, TheIntroLastsAsLongAsItsPhraseAndAtLeastOneFrame) {
  data_file("de/dance_frog.ogg", ogg(1.0));
  start("main");
  global.current_mod = "de";
  EXPECT_EQ(play_intro_voice("dance_frog"), 60);
  const auto heard = global.cur_music.playback;
  EXPECT_TRUE(heard);
  EXPECT_EQ(play_intro_voice("dance_hamsters"), 1);
  EXPECT_EQ(global.cur_music.playback, heard);
}

// Spent-time reports come on the exact frames of their marks, the first one under its own name.
TEST_F(DanceLife, SpentTimeReportsOnTheExactFramesOfItsMarks) {
  start("main");
  SpentTime spent = SpentTime("dance_monkey", {10, 20}).first_named("dance_monkey_monkey");
  std::vector<long> at;
  for (long f = 1; f <= 1300; ++f) {
    const size_t before = events.size();
    spent.tick();
    if (events.size() > before) at.push_back(f);
  }
  EXPECT_EQ(at, (std::vector<long>{600, 1200}));
  std::vector<std::string> params;
  for (auto& e : events)
    if (e["name"] == "all_sessions") params.push_back(e.value("params", ""));
  EXPECT_EQ(params, (std::vector<std::string>{R"({"dance_monkey_monkey":{"spent_time":"10"}})",
                                              R"({"dance_monkey":{"spent_time":"20"}})"}));
}

}  // namespace
