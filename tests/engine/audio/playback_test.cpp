// Headless playback, checked sample by sample in the captured output.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/io/records.h"
#include "tests/engine/audio/fixtures.h"

namespace eng::audio {
namespace {

constexpr int kF = Audio::kFramesPerGameFrame;

// A sound whose every sample says where it is: value(i) = a small distinct level.
float level(int i) {
  // Runs from 1/2048 to 997/2048, so no position is silent and the loudest stays under half scale.
  // A step is 16 units of a 16-bit sample, so the conversion loses nothing. Values repeat only
  // after 997 frames, so a slip of one 800-frame block shows.
  return static_cast<float>((i % 997) + 1) / 2048.0f;
}

std::vector<int16_t> level_samples(int n) {
  std::vector<int16_t> s(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) s[static_cast<size_t>(i)] = static_cast<int16_t>(std::lround(level(i) * 32768));
  return s;
}

struct AudioHeadless : ::testing::Test {
  // Capture has to be on before the first block, as the tests index the output from frame 0.
  explicit AudioHeadless(Config cfg = test::exact()) : audio(cfg) { audio.set_capture(true); }
  Sound levels(int frames, const char* name = "levels") {
    return audio.load_pcm16(test::pcm16_bytes(level_samples(frames)), kRate, name);
  }
  // v must stay below 1.0, since 1.0 would scale to 32768 and not fit an int16_t; 0.5 becomes
  // 16384 exactly.
  Sound constant(int frames, float v) {
    return audio.load_pcm16(
        test::pcm16_bytes(std::vector<int16_t>(static_cast<size_t>(frames), static_cast<int16_t>(v * 32768))),
        kRate, "constant");
  }
  // Left channel of the output so far.
  std::vector<float> left() {
    // Each call adds what was captured since the last one, so indices keep counting from the start
    // of the test, or from the last out.clear().
    auto all = audio.take_capture();
    for (size_t i = 0; i < all.size() / 2; ++i) out.push_back(all[2 * i]);
    return out;
  }
  Audio audio;
  std::vector<float> out;
};

TEST_F(AudioHeadless, PcmBytesPlayAsWrittenOnBothChannels) {
  Sound s = levels(1500);
  ASSERT_TRUE(s);
  EXPECT_DOUBLE_EQ(audio.length(s), 1500.0 / kRate);
  Voice v = audio.play(s);
  audio.advance_headless();
  audio.advance_headless();
  auto all = audio.take_capture();
  ASSERT_EQ(all.size(), 2u * 2 * kF);
  for (int i = 0; i < 1500; ++i) {
    ASSERT_FLOAT_EQ(all[2 * i], level(i)) << i;
    ASSERT_FLOAT_EQ(all[2 * i + 1], level(i)) << i;
  }
  for (int i = 1500; i < 2 * kF; ++i) ASSERT_EQ(all[2 * i], 0.0f) << i;
  EXPECT_FALSE(audio.is_playing(v));  // ended inside the second frame
}

TEST_F(AudioHeadless, LoopWrapsOnTheExactSample) {
  // 1000 frames does not divide the 800-frame block, so wraps fall inside blocks.
  Voice v = audio.play(levels(1000), 0, /*loop=*/true);
  // 4800 frames wrap at 1000, 2000, 3000 and 4000 and leave the voice at 800 in its fifth pass.
  for (int f = 0; f < 6; ++f) audio.advance_headless();
  auto l = left();
  for (size_t i = 0; i < l.size(); ++i) ASSERT_FLOAT_EQ(l[i], level(static_cast<int>(i % 1000))) << i;
  EXPECT_TRUE(audio.is_playing(v));
  EXPECT_DOUBLE_EQ(audio.position(v), (6 * kF % 1000) / double(kRate));
}

TEST_F(AudioHeadless, FadeReachesItsTargetOnTheLastFadeSample) {
  struct Case {
    float from, to;
    double seconds;
  } cases[] = {{0.5f, 0.0f, 0.1}, {0.0f, 1.0f, 0.05}, {1.0f, 0.25f, 0.0123}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
    Voice v = audio.play(constant(48000, 0.5f), 0, true, c.from);
    audio.advance_headless();
    audio.set_gain(v, c.to, c.seconds);
    // The target is reported as soon as the fade is set, not where the ramp stands.
    EXPECT_FLOAT_EQ(audio.gain(v), c.to);
    for (int f = 0; f < 8; ++f) audio.advance_headless();
    // Drops the earlier cases, so l begins with the block before the fade and the fade starts at
    // l[kF].
    out.clear();
    auto l = left();
    // 4800, 2400 and 590 samples for the three cases, all inside the eight blocks mixed after
    // set_gain; 0.0123 s is 590.4 samples, hence the rounding.
    int n = static_cast<int>(std::lround(c.seconds * kRate));
    for (int k = 0; k < n; ++k) {
      // k + 1 because the first sample of the fade has already moved and sample n - 1 stands on
      // the target.
      float g = c.from + (c.to - c.from) * static_cast<float>(k + 1) / static_cast<float>(n);
      ASSERT_NEAR(l[kF + k], 0.5f * g, 2e-6) << k;
    }
    EXPECT_EQ(l[kF + n - 1], 0.5f * c.to);  // exactly, on the last sample of the fade
    EXPECT_NE(l[kF + n - 2], 0.5f * c.to);
    for (size_t i = kF + n; i < l.size(); ++i) ASSERT_EQ(l[i], 0.5f * c.to) << i;
    audio.stop(v);
  }
}

TEST_F(AudioHeadless, SeekLandsOnTheRequestedSample) {
  Voice v = audio.play(levels(48000));
  audio.advance_headless();
  audio.set_position(v, 0.25);
  EXPECT_DOUBLE_EQ(audio.position(v), 0.25);
  audio.advance_headless();
  auto l = left();
  for (int k = 0; k < kF; ++k) ASSERT_FLOAT_EQ(l[kF + k], level(12000 + k)) << k;
  EXPECT_DOUBLE_EQ(audio.position(v), (12000.0 + kF) / kRate);
  audio.set_position(v, 99);  // past the end: parked on the last sample, not a wrap or a crash
  audio.advance_headless();
  EXPECT_FALSE(audio.is_playing(v));
}

TEST_F(AudioHeadless, PauseHoldsThePositionAndResumeGoesOn) {
  Voice v = audio.play(levels(48000));
  audio.advance_headless();
  audio.pause(v);
  EXPECT_TRUE(audio.is_paused(v));
  for (int f = 0; f < 3; ++f) audio.advance_headless();
  EXPECT_TRUE(audio.is_playing(v));
  EXPECT_DOUBLE_EQ(audio.position(v), double(kF) / kRate);
  audio.resume(v);
  audio.advance_headless();
  auto l = left();
  // Blocks 1 to 3 are the pause; block 4 takes up at sample 800, the one after the last heard.
  for (int k = kF; k < 4 * kF; ++k) ASSERT_EQ(l[k], 0.0f) << k;
  for (int k = 0; k < kF; ++k) ASSERT_FLOAT_EQ(l[4 * kF + k], level(kF + k)) << k;
}

TEST_F(AudioHeadless, MasterPauseSilencesEverythingAndKeepsPositions) {
  Voice v = audio.play(levels(48000), 0, true);
  audio.advance_headless();
  // A paused master still puts out a block, all zeros, so from here the output runs one block
  // ahead of the voice's own position.
  audio.set_master_paused(true);
  audio.advance_headless();
  EXPECT_DOUBLE_EQ(audio.position(v), double(kF) / kRate);
  audio.set_master_paused(false);
  audio.advance_headless();
  auto l = left();
  for (int k = 0; k < kF; ++k) ASSERT_EQ(l[kF + k], 0.0f);
  for (int k = 0; k < kF; ++k) ASSERT_FLOAT_EQ(l[2 * kF + k], level(kF + k));
}

TEST_F(AudioHeadless, StaleHandlesAreHarmless) {
  Sound s = levels(100);
  Voice old = audio.play(s);
  audio.advance_headless();     // ends
  Voice fresh = audio.play(s);  // reuses the slot
  audio.stop(old);
  // Gain 0 and a pause would show on the fresh voice if a handle matched by slot alone.
  audio.set_gain(old, 0);
  audio.pause(old);
  EXPECT_TRUE(audio.is_playing(fresh));
  EXPECT_FALSE(audio.is_paused(fresh));
  EXPECT_FLOAT_EQ(audio.gain(fresh), 1.0f);
  audio.unload(s);
  EXPECT_FALSE(audio.is_playing(fresh));
  EXPECT_FALSE(audio.play(s));
  EXPECT_EQ(audio.length(s), 0.0);
}

TEST_F(AudioHeadless, OverlappingNotesSumAndLoudSumsAreSoftlyClipped) {
  Sound s = constant(4800, 0.5f);
  audio.play(s);
  audio.advance_headless();
  audio.play(s);
  // Three voices now overlap, as the first has 4000 of its 4800 frames left: 3 * 0.5 = 1.5.
  audio.play(s);
  audio.advance_headless();
  auto l = left();
  EXPECT_FLOAT_EQ(l[10], 0.5f);
  EXPECT_LT(l[kF + 10], 1.0f);  // 1.5 in, bounded out
  EXPECT_GT(l[kF + 10], 0.9f);
  EXPECT_FLOAT_EQ(soft_clip(0.7f), 0.7f);
  EXPECT_FLOAT_EQ(soft_clip(-0.7f), -0.7f);
  EXPECT_LE(soft_clip(100.0f), 1.0f);
  EXPECT_GE(soft_clip(-100.0f), -1.0f);
  // The curve still rises between 0.76 and 0.8, so loud parts are squeezed and not cut flat there.
  EXPECT_GT(soft_clip(0.8f), soft_clip(0.76f));
}

TEST_F(AudioHeadless, PlaysAndGameStopsAreRecordedNaturalEndsAreNot) {
  std::vector<nlohmann::json> recs;
  eng::records::set_sink(eng::records::Channel::Sounds, [&](const nlohmann::json& j) { recs.push_back(j); });
  Sound a = levels(100, "snd_click");
  Sound b = levels(48000, "game_sounds/dialer_btns/pt_1.ogg");
  audio.play(a);
  Voice b1 = audio.play(b, 0, true);
  audio.play(b);
  audio.advance_headless();  // snd_click ends by itself
  audio.stop(b1);
  // b1 is already stopped, so this ends and records just the second voice of b: three plays and
  // two stops make five.
  audio.stop_sound(b);
  audio.stop_sound(a);  // nothing playing: nothing recorded
  // Cleared before the assertions, since the sink refers to the local recs and a failed ASSERT
  // returns at once.
  eng::records::clear_sinks();
  ASSERT_EQ(recs.size(), 5u);
  EXPECT_EQ(recs[0]["op"], "play");
  EXPECT_EQ(recs[0]["name"], "snd_click");
  EXPECT_EQ(recs[0]["loop"], false);
  EXPECT_EQ(recs[1]["loop"], true);
  EXPECT_EQ(recs[1]["name"], "game_sounds/dialer_btns/pt_1.ogg");
  EXPECT_EQ(recs[3]["op"], "stop");
  EXPECT_EQ(recs[4]["op"], "stop");
  EXPECT_EQ(recs[4]["name"], "game_sounds/dialer_btns/pt_1.ogg");
}

struct AudioThreeVoices : AudioHeadless {
  // Static because it runs to build the base's argument, before the base exists.
  static Config cfg() {
    Config c = test::exact();
    c.max_voices = 3;
    return c;
  }
  AudioThreeVoices() : AudioHeadless(cfg()) {}
};

TEST_F(AudioThreeVoices, TheLowestPriorityOldestVoiceYields) {
  Sound s = levels(48000);
  Voice a = audio.play(s, 1);
  Voice b = audio.play(s, 5);
  Voice c = audio.play(s, 1);
  // With all voices taken, a newcomer below the lowest priority is refused; an equal one, like d,
  // takes the place of the oldest at that priority.
  EXPECT_FALSE(audio.play(s, 0));  // below everything playing: not started
  EXPECT_TRUE(audio.is_playing(a) && audio.is_playing(b) && audio.is_playing(c));
  Voice d = audio.play(s, 1);  // a is the oldest of the lowest
  ASSERT_TRUE(d);
  EXPECT_FALSE(audio.is_playing(a));
  EXPECT_TRUE(audio.is_playing(b) && audio.is_playing(c));
  Voice e = audio.play(s, 9);  // c is now the oldest priority-1 voice
  ASSERT_TRUE(e);
  EXPECT_FALSE(audio.is_playing(c));
  EXPECT_TRUE(audio.is_playing(b) && audio.is_playing(d));
  audio.stop(a);  // stale: must not touch d, which took a's place
  EXPECT_TRUE(audio.is_playing(d));
  audio.advance_headless();
  auto l = left();
  // b, d and e started with no block mixed in between, so all three are at sample 0 and sum to
  // 3/2048.
  EXPECT_FLOAT_EQ(l[0], 3 * level(0));  // exactly three voices sound
}

struct AudioStreamed : AudioHeadless {
  static Config cfg() {
    Config c = test::exact();
    c.stream_threshold_seconds = 0.5;
    return c;
  }
  AudioStreamed() : AudioHeadless(cfg()) {}
  test::TempDir dir;
};

// 480 Hz fits exactly 100 times into a second at 48 kHz, so a seamless loop is a seamless sine.
TEST_F(AudioStreamed, OggLoopsWithoutGapOrClickWhetherStreamedOrDecoded) {
  std::string path = dir.write("loop.ogg", test::ogg_bytes(1, kRate, test::sine(48000, 480, kRate, 0.5f)));
  for (bool whole : {false, true}) {
    SCOPED_TRACE(whole ? "decoded whole" : "streamed");
    Config cfg = test::exact();
    cfg.stream_threshold_seconds = whole ? 100 : 0.5;
    // Each way needs its own Audio, as the threshold is in the Config it is built with: the 1 s
    // file streams at 0.5 and is decoded whole at 100.
    Audio a(cfg);
    a.set_capture(true);
    Sound s = a.load_file(path, "loop.ogg");
    ASSERT_TRUE(s);
    EXPECT_EQ(a.streamed(s), !whole);
    ASSERT_EQ(a.length_frames(s), 48000);
    a.play(s, 0, true);
    for (int f = 0; f < 150; ++f) a.advance_headless();  // 2.5 loops
    auto all = a.take_capture();
    ASSERT_EQ(all.size(), 2u * 150 * kF);
    auto at = [&](size_t i) { return all[2 * i]; };
    // The largest step anywhere inside the first pass sets the bar for the step across each wrap.
    float inner = 0;
    // A step of this sine is at most about 0.031 (0.5 * 2 pi * 480 / 48000), so a jump at the wrap
    // stands out. The first and last 1000 frames are left out so that a bad edge cannot raise its
    // own bar.
    for (size_t i = 1000; i < 47000; ++i) inner = std::max(inner, std::abs(at(i + 1) - at(i)));
    for (size_t wrap : {48000u, 96000u}) {
      for (size_t i = wrap - 8; i < wrap + 8; ++i) EXPECT_LE(std::abs(at(i + 1) - at(i)), inner * 1.2f) << i;
      for (size_t k = 0; k < 4800; ++k) ASSERT_NEAR(at(wrap + k), at(k), 1e-4) << wrap + k;
    }
  }
}

TEST_F(AudioStreamed, StreamedSeekMatchesTheWholeDecode) {
  auto src = test::sine(72000, 300, kRate, 0.4f);
  // A plain 300 Hz sine repeats every 160 frames, so a seek off by 160 would go unnoticed; the
  // envelope makes each period differ.
  for (size_t i = 0; i < src.size(); ++i) src[i] *= static_cast<float>(i) / src.size();  // a rising envelope
  std::string path = dir.write("long.ogg", test::ogg_bytes(1, kRate, src));
  Sound s = audio.load_file(path, "long.ogg");
  ASSERT_TRUE(audio.streamed(s));
  auto whole = decode_ogg(*read_file_bytes(path), "whole");
  ASSERT_TRUE(whole);
  Voice v = audio.play(s);
  audio.advance_headless();
  audio.set_position(v, 1.0);
  EXPECT_DOUBLE_EQ(audio.position(v), 1.0);
  for (int f = 0; f < 4; ++f) audio.advance_headless();
  auto l = left();
  // Block 0 was played before the seek, so l[kF] must be frame 48000 of the whole decode.
  for (int k = 0; k < 4 * kF; ++k) ASSERT_NEAR(l[kF + k], whole->samples[48000 + k], 1e-4) << k;
  EXPECT_DOUBLE_EQ(audio.position(v), (48000.0 + 4 * kF) / kRate);
}

TEST_F(AudioStreamed, StreamedSoundAtAnotherRateKeepsItsLength) {
  std::string path = dir.write("slow.ogg", test::ogg_bytes(2, 22050, test::sine(22050, 440, 22050, 0.4f, 2)));
  Sound s = audio.load_file(path, "slow.ogg");
  ASSERT_TRUE(audio.streamed(s));
  // Length counts frames at kRate, not the file's own: 22050 frames at 22050 Hz are one second, so
  // 48000.
  EXPECT_EQ(audio.length_frames(s), 48000);
  Voice v = audio.play(s);
  for (int f = 0; f < 59; ++f) audio.advance_headless();
  EXPECT_TRUE(audio.is_playing(v));
  audio.advance_headless();
  EXPECT_FALSE(audio.is_playing(v));  // exactly 60 game frames long
  auto l = left();
  double energy = 0;
  // RMS over the middle 44000 frames: a sine of amplitude 0.4 gives 0.4 / sqrt(2), about 0.283, so
  // the rate change must keep the level as well as the length.
  for (int i = 2000; i < 46000; ++i) energy += l[i] * l[i];
  EXPECT_NEAR(std::sqrt(energy / 44000), 0.4 / std::sqrt(2.0), 0.02);
}

}  // namespace
}  // namespace eng::audio
