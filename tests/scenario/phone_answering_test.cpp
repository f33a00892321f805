// The answering machine and the talk's spent-time reports through the headless runner.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "tests/support/game_test.h"

namespace {
using nlohmann::json;
class PhoneAnswering : public GameTest {};
const char* kAnswer = R"({"Function":{"Call":"answer"}})";

// A mono 16-bit PCM WAV of a soft tone, `seconds` long at 22050 Hz.
std::string wav(double seconds) {
  const uint32_t rate = 22050, samples = static_cast<uint32_t>(seconds * rate);
  std::string out;
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
  };
  auto u16 = [&](uint16_t v) {
    out.push_back(static_cast<char>(v));
    out.push_back(static_cast<char>(v >> 8));
  };
  out += "RIFF";
  u32(36 + samples * 2);
  out += "WAVEfmt ";
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  out += "data";
  u32(samples * 2);
  for (uint32_t i = 0; i < samples; ++i)
    u16(static_cast<uint16_t>(static_cast<int16_t>(4000 * std::sin(i * 2 * M_PI * 440 / rate))));
  return out;
}

std::vector<std::string> spent_times(const GameRecord& out) {
  std::vector<std::string> all;
  for (auto& p : out.params_of("all_sessions"))
    if (p.find("spent_time") != std::string::npos) all.push_back(p);
  return all;
}
}  // namespace

// 15 s of ringing without an answer: with a greeting in "1.dat" the machine clicks, plays it, beeps after
// its length and answers; without one, or with a file that is no sound, the call just ends.
TEST_F(PhoneAnswering, UnansweredCallGoesToTheGreetingWhenThereIsOne) {
  struct Case {
    const char* what;
    std::string greeting;  // "" for no file
    bool machine;
  } cases[] = {
      {"greeting", wav(0.5), true},
      {"no file", "", false},
      {"not a sound", "RIFF\x10\0\0\0WAVEjunk", false},
      {"cut short", wav(0.5).substr(0, 60), false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    reset_save();
    GameInput in;
    in.save_files = in_mode(1);
    if (!c.greeting.empty()) in.save_files["1.dat"] = c.greeting;
    in.script = {reminder(5, "5")};
    in.frames = 1000;
    auto out = run(in);
    long ring = out.entered("incoming");
    ASSERT_EQ(ring, 6);
    auto clicks = out.plays_of("snd_pick");
    ASSERT_FALSE(clicks.empty());
    EXPECT_EQ(clicks[0], ring - 1 + 900) << "15 s from the scene's start";
    if (c.machine) {
      EXPECT_EQ(out.plays_of("1.dat"), std::vector<long>{clicks[0] + 15});
      long beep = clicks[0] + 15 + 30 + 5;  // half a second of greeting
      EXPECT_EQ(out.plays_of("snd_beep"), std::vector<long>{beep});
      // The beep is heard in full, then the animal answers.
      const long answered = beep + sound_frames_of("snd_beep");
      EXPECT_TRUE(out.stops_of("snd_beep").empty()) << "the beep was cut";
      EXPECT_EQ(out.report_frame(kAnswer), answered);
      EXPECT_EQ(out.plays_of("snd_pick").at(1), answered + 4) << "the animal picks up";
      EXPECT_EQ(out.state["scene"], "incoming");
    } else {
      EXPECT_TRUE(out.plays_of("1.dat").empty());
      // The click is heard in full before the phone comes back.
      EXPECT_EQ(out.entered("main", ring), clicks[0] + sound_frames_of("snd_pick") + 1);
      EXPECT_TRUE(out.stops_of("snd_pick").empty());
      EXPECT_FALSE(out.has_report(kAnswer));
      EXPECT_FALSE(out.has_report(R"({"Function":{"Call":"not_completed"}})"))
          << "an unanswered call sends nothing";
    }
  }
}

// Answering while the greeting plays cuts it and skips the beep.
TEST_F(PhoneAnswering, AnsweringDuringTheGreetingEndsTheMachine) {
  reset_save();
  GameInput in;
  in.save_files = in_mode(1);
  in.save_files["1.dat"] = wav(1.0);
  in.script = {reminder(5, "5"), tap(925, kPickX - 192, kPickY)};
  in.frames = 1000;
  auto out = run(in);
  ASSERT_EQ(out.plays_of("1.dat"), std::vector<long>{920});
  EXPECT_EQ(out.report_frame(kAnswer), 925);
  bool stopped = false;
  for (auto& s : out.sounds)
    stopped = stopped || (s["op"] == "stop" && s["name"] == "1.dat" && s["frame"] == 925);
  EXPECT_TRUE(stopped);
  EXPECT_TRUE(out.plays_of("snd_beep").empty());
}

// Every ten seconds of an answered call's talk is reported; outgoing calls report none. The lion's
// talk lasts a little over ten seconds.
TEST_F(PhoneAnswering, SpentTimeIsReportedOnlyForAnsweredCalls) {
  struct Case {
    const char* what;
    std::vector<json> script;
    long answered;  // the frame of the answer, or -1
  } cases[] = {
      {"incoming", {reminder(5, "5"), tap(30, kPickX - 192, kPickY)}, 30},
      {"outgoing", {key(10, 2), key(20, 2), key(30, 4), tap(50, kCallX, kRowY)}, -1},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    reset_save();
    GameInput in;
    // The dialled keys wait for the side panels to rest; a delivered reminder opens its call only at the
    // start of a run.
    if (c.answered < 0) in.wait_for = kPanelsAtRest;
    in.save_files = in_mode(1);
    in.script = c.script;
    in.frames = 1150;  // the outgoing call rings 5 s first
    auto out = run(in);
    long done = out.report_frame(R"({"Outgoing":{"lion":"completed"}})");
    ASSERT_GT(done, 0) << "the talk ran to its end";
    if (c.answered < 0) {
      EXPECT_TRUE(spent_times(out).empty());
      continue;
    }
    ASSERT_GT(done - c.answered, 600);
    EXPECT_LT(done - c.answered, 1200);
    EXPECT_EQ(spent_times(out), std::vector<std::string>{R"({"get_call":{"spent_time":"10"}})"});
    long at = -1;
    for (auto& e : out.events)
      if (e.value("params", "").find("spent_time") != std::string::npos) at = e["frame"];
    EXPECT_EQ(at, c.answered + 599) << "the frame of the answer counts as the talk's first";
  }
}
