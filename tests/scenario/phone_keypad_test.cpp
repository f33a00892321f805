// The phone screen driven through the headless runner as a child would: keys, dialer, wheel, songs,
// the call button and the idle timer.
#include <gtest/gtest.h>

#include "tests/support/game_test.h"

namespace {
using nlohmann::json;
class PhoneKeypad : public GameTest {};

std::vector<json> keys(long from, std::initializer_list<int> digits, long every = 10) {
  std::vector<json> out;
  for (int d : digits) out.push_back(key(from += every, d));
  return out;
}

}  // namespace

// The elephant's number holds the display for 7 s; without a match it fades after 2.5 s. The call
// button then calls the animal shown, or opens the phone book.
TEST_F(PhoneKeypad, DialledNumberTimeOutsDecideWhatTheCallButtonDoes) {
  struct Case {
    std::initializer_list<int> digits;
    long call_at;
    const char* scene;
    double call_id;
  } cases[] = {
      {{1, 2, 3}, 40 + 400, "call", 0},        // last digit at 40, still shown before 7 s
      {{1, 2, 3}, 40 + 460, "list_new", -1},   // 7 s and the fade are over
      {{1, 2, 3, 4}, 60, "list_new", -1},      // a fourth digit drops the face
      {{9, 0, 0, 0, 1, 2, 3}, 90, "call", 0},  // seven digits keep the last six: 000123 is 123
      {{7, 7, 7}, 60, "call", 1},
      {{}, 60, "list_new", -1},
  };  // frames counted from the side panels' rest
  for (auto& c : cases) {
    reset_save();
    GameInput in;
    in.save_files = in_mode(1);
    in.wait_for = kPanelsAtRest;
    const long call_at = c.call_at;
    in.script = keys(0, c.digits);
    in.script.push_back(tap(call_at, kCallX, kRowY));
    in.frames = call_at + 10;
    auto out = run(in);
    SCOPED_TRACE(c.call_at);
    EXPECT_EQ(out.entered(c.scene), call_at + 2 + 3 + 1) << c.scene;
    if (c.call_id >= 0) {
      EXPECT_EQ(out.state["global"]["call_id"], c.call_id);
      auto t = out.telephone();
      ASSERT_GE(t.size(), 2u);
      EXPECT_EQ(t[t.size() - 1], R"({"Outgoing":{"Total":"call_dialed_number"}})");
    } else {
      EXPECT_TRUE(out.has_report(R"({"Function":{"Contact":"open"}})"));
    }
  }
}

TEST_F(PhoneKeypad, TheTigerIsCalledWithItsTwoReports) {
  reset_save();
  GameInput in;
  in.save_files = in_mode(1);
  in.wait_for = kPanelsAtRest;
  in.script = keys(0, {7, 7, 7});
  in.script.push_back(tap(60, kCallX, kRowY));
  in.frames = 70;
  auto out = run(in);
  auto t = out.telephone();
  ASSERT_GE(t.size(), 2u);
  EXPECT_EQ(t[t.size() - 2], R"({"Outgoing":{"tiger":"call_dialed_number"}})");
  EXPECT_EQ(t[t.size() - 1], R"({"Outgoing":{"Total":"call_dialed_number"}})");
  EXPECT_EQ(out.state["global"]["call_id"], 1);
  EXPECT_EQ(out.state["scene"], "call");
}

// Notes restart over the running one; assorted sounds do not play again while they sound.
TEST_F(PhoneKeypad, NotesOverlapAssortedSoundsDoNot) {
  struct Case {
    int mode;
    const char* sound;
    size_t plays;
  } cases[] = {{0, "game_sounds/dialer_btns/pt_1.ogg", 2}, {5, "game_sounds/snd_bursting.ogg", 1}};
  for (auto& c : cases) {
    reset_save();
    GameInput in;
    in.save_files = in_mode(c.mode);
    in.script = {key(20, 1), key(26, 1)};
    in.frames = 40;
    auto out = run(in);
    EXPECT_EQ(out.plays_of(c.sound).size(), c.plays) << c.sound;
  }
}

TEST_F(PhoneKeypad, FreshInstallationStartsInTheBandMode) {
  reset_save();
  GameInput in;
  in.script = keys(100, {1, 2, 3});  // once the band's curtain has opened
  in.frames = 140;
  auto out = run(in);
  EXPECT_EQ(out.state["global"]["snd_mode"], 6);
  EXPECT_NE(out.read_save("fix_mod_quartet.ini").find(R"(mode_shapes="6")"), std::string::npos);
  EXPECT_EQ(out.plays_of("game_sounds/quartet_vfx/qt_welcome.ogg"), std::vector<long>{0});
  EXPECT_EQ(out.plays_of("quartet_1_0"), std::vector<long>{110}) << "the first key starts the band";
  EXPECT_EQ(out.telephone().size(), 3u);  // the key reports still go out
}

// Seven taps bring the wheel back to its mode; a tap while the ring still turns changes nothing.
TEST_F(PhoneKeypad, ModeWheelTurnsOncePerFinishedTurn) {
  struct Case {
    std::vector<long> taps;
    double mode;
    size_t switches;
  } cases[] = {{{20, 60, 100, 140, 180, 220, 260}, 1, 7}, {{20, 30}, 2, 1}, {{20, 50}, 3, 2}};
  for (auto& c : cases) {
    reset_save();
    GameInput in;
    in.save_files = in_mode(1);
    for (long f : c.taps) in.script.push_back(tap(f, kWheelX, kRowY));
    in.frames = c.taps.back() + 40;
    auto out = run(in);
    EXPECT_EQ(out.state["global"]["snd_mode"], c.mode);
    size_t switched = 0;
    for (auto& t : out.telephone()) switched += t.find("switched") != std::string::npos;
    EXPECT_EQ(switched, c.switches);
  }
}

TEST_F(PhoneKeypad, WheelReportsAndFirstSoundOfEachMode) {
  reset_save();
  GameInput in;
  in.save_files = in_mode(6);
  for (long f = 20; f <= 260; f += 40) in.script.push_back(tap(f, kWheelX, kRowY));
  in.frames = 300;
  auto out = run(in);
  std::vector<std::string> want;
  for (auto* name : {"notes", "animals", "numbers", "colors", "shapes", "diff_sounds", "quartet"})
    want.push_back(std::string(R"({"Mode":{"switched":")") + name + R"("}})");
  std::vector<std::string> got;
  for (auto& t : out.telephone())
    if (t.find("switched") != std::string::npos) got.push_back(t);
  EXPECT_EQ(got, want);
  EXPECT_EQ(out.plays_of("game_sounds/dialer_btns/pt_1.ogg").size(), 1u);
  EXPECT_EQ(out.plays_of("snd_1").size(), 1u);
  EXPECT_EQ(out.plays_of("game_sounds/snd_bursting.ogg").size(), 1u);
  EXPECT_EQ(out.params_of("all_sessions").back(), R"({"mode_choose":"qurtet"})");
}

// A song picks an animal 20 frames after it starts and the keys guide through its number; the call
// button then calls it "due to the song".
TEST_F(PhoneKeypad, SongGuidesThroughAnAnimalsNumber) {
  reset_save();
  GameInput probe;
  probe.save_files = in_mode(1);
  probe.wait_for = kPanelsAtRest;
  probe.script = {tap(20, kSongX, kSongY)};
  probe.frames = 60;
  auto first = run(probe);
  ASSERT_TRUE(first.state["global"]["animal"].is_number());
  int animal = first.state["global"]["animal"].get<int>();
  auto number = std::to_string(
      std::vector<int>{123, 777, 345, 435, 812, 224, 753, 901, 456, 147,
                       963, 112, 555, 159, 332, 951, 591, 334, 246, 111}[static_cast<size_t>(animal)]);
  EXPECT_EQ(first.state["global"]["numb"], number.substr(0, 1));

  reset_save();

  GameInput in = probe;
  int wrong = number[0] == '5' ? 6 : 5;
  in.script.push_back(key(70, wrong));  // not the wobbling key: nothing at all
  long f = 80;
  for (char c : number) in.script.push_back(key(f += 12, c - '0'));
  in.script.push_back(tap(f + 20, kCallX, kRowY));
  in.frames = f + 40;
  auto out = run(in);
  EXPECT_EQ(out.state["scene"], "call");
  EXPECT_EQ(out.state["global"]["call_id"], animal);
  EXPECT_TRUE(out.has_report(R"({"Outgoing":{"Total":"call_due_song"}})"));
  EXPECT_EQ(out.plays_of("snd_" + std::to_string(wrong)).size(), 0u);
  for (auto& t : out.telephone()) EXPECT_EQ(t.find("key_pressed"), std::string::npos) << t;
}

// A first run rings 15 s after start; a touch moves the call to 10 s after the touch.
TEST_F(PhoneKeypad, FirstIdleCallAndItsPostponement) {
  struct Case {
    std::vector<json> script;
    long at;
  } cases[] = {{{}, 900}, {{tap(600, 288, 950)}, 1201}};  // the scene a call opens starts at these frames
  for (auto& c : cases) {
    reset_save();
    GameInput in;
    in.save_files = in_mode(1);
    in.script = c.script;
    in.frames = c.at + 5;
    auto out = run(in);
    ASSERT_GE(out.scenes.size(), 2u);
    EXPECT_EQ(out.scenes[1]["frame"], c.at);
    EXPECT_TRUE(out.scenes[1]["scene"] == "incoming" || out.scenes[1]["scene"] == "sms");
  }
}
