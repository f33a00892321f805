// Synchronised groups: tracks start together and stay aligned, sample for sample, over many loops.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/io/records.h"
#include "tests/engine/audio/fixtures.h"

namespace eng::audio {
namespace {

constexpr int kF = Audio::kFramesPerGameFrame;

// Track k: silence with one click of height amp(k) at offset(k), in a track of its own length.
int track_length(int k) {
  // Lengths run from 20000 to 47009 frames. A track that looped on its own length instead of the
  // group's would put a stray click in the first cycle, at 20011 for track 0.
  return 20000 + 3001 * k;
}
int click_at(int k) {
  // Offsets 11, 148 and so on up to 1244 are distinct and lie inside even the shortest track, so a
  // click's place in the cycle tells which track it came from.
  return 137 * k + 11;
}
int16_t click_height(int k) {
  // Steps of 1/128 of full scale, exact in float; k + 1 keeps track 0 from being silent.
  return static_cast<int16_t>(256 * (k + 1));
}

Sound click_track(Audio& audio, int k) {
  std::vector<int16_t> s(static_cast<size_t>(track_length(k)), 0);
  s[static_cast<size_t>(click_at(k))] = click_height(k);
  return audio.load_pcm16(test::pcm16_bytes(s), kRate, "quartet_" + std::to_string(k));
}

TEST(AudioGroup, TenTracksStayAlignedForTenMinutes) {
  Audio audio(test::exact());
  Group g = audio.create_group(true);
  for (int k = 0; k < 10; ++k) ASSERT_EQ(audio.group_add(g, click_track(audio, k)), k);
  const int64_t cycle = track_length(9);  // the longest track sets the loop
  ASSERT_TRUE(audio.group_play(g));
  audio.set_capture(true);

  const int frames = 10 * 60 * 60;
  const int mute_from = frames / 2;
  int64_t t = 0, clicks = 0;
  for (int f = 0; f < frames; ++f) {
    if (f == mute_from) audio.group_set_gain(g, 3, 0.0f);
    audio.advance_headless();
    auto out = audio.take_capture();
    for (int i = 0; i < kF; ++i, ++t) {
      float v = out[2 * static_cast<size_t>(i)];
      if (v == 0.0f) continue;
      int64_t in_cycle = t % cycle;
      // No match leaves k at 10, which the next assertion reports as a stray sample.
      int k = 0;
      while (k < 10 && click_at(k) != in_cycle) ++k;
      ASSERT_LT(k, 10) << "stray sample at " << t;
      ASSERT_FLOAT_EQ(v, click_height(k) / 32768.0f) << t;
      ASSERT_FALSE(k == 3 && f >= mute_from) << "muted track sounded at " << t;
      ++clicks;
    }
  }
  // Rounds up to count the loops begun before the mute: 14,400,000 frames over 47009 gives 307.
  // The last of them starts at 14,384,754 and its track 3 click comes 422 frames later, still
  // ahead of the mute, so track 3 is expected in loops 0 to 306 only.
  int64_t loops_before = (int64_t(mute_from) * kF + cycle - 1) / cycle;
  int64_t loops_total = (t + cycle - 1 - click_at(9)) / cycle;
  EXPECT_GT(loops_total, 600);
  // Every click of every loop came, none lost and none doubled.
  int64_t expected = 0;
  // 613 loops have begun by the end, each with its ten clicks inside the run; less the 306 muted
  // ones of track 3 that makes 5824.
  for (int64_t n = 0; n * cycle < t; ++n)
    for (int k = 0; k < 10; ++k)
      if (n * cycle + click_at(k) < t && !(k == 3 && n >= loops_before)) ++expected;
  EXPECT_EQ(clicks, expected);
  EXPECT_DOUBLE_EQ(audio.group_position(g), double(t % cycle) / kRate);
}

TEST(AudioGroup, StreamedTracksLoopTogetherWithTheMemoryOnes) {
  test::TempDir dir;
  Config cfg = test::exact();
  // The Ogg tracks last 0.6, 0.9 and 1.2 s, all over this threshold.
  cfg.stream_threshold_seconds = 0.5;
  Audio audio(cfg);
  std::vector<std::string> paths;
  std::vector<Pcm> whole;
  const int lengths[] = {28800, 43200, 57600};
  const double tones[] = {300, 450, 620};
  for (int k = 0; k < 3; ++k) {
    auto bytes = test::ogg_bytes(1, kRate, test::sine(lengths[k], tones[k], kRate, 0.2f));
    paths.push_back(dir.write("t" + std::to_string(k) + ".ogg", bytes));
    // The reference is decoded from the same lossy bytes, so encoding loss cancels out and only
    // timing and mixing are compared.
    whole.push_back(*decode_ogg(bytes, "whole"));
  }
  Group g = audio.create_group(true);
  for (int k = 0; k < 3; ++k) {
    Sound s = audio.load_file(paths[static_cast<size_t>(k)], "t");
    ASSERT_TRUE(audio.streamed(s));
    audio.group_add(g, s);
  }
  std::vector<int16_t> beat(9600, 0);
  beat[5] = 3000;
  audio.group_add(g, audio.load_pcm16(test::pcm16_bytes(beat), kRate, "beat"));
  audio.set_capture(true);
  ASSERT_TRUE(audio.group_play(g));
  for (int f = 0; f < 5 * 72; ++f) audio.advance_headless();  // five loops of 1.2 s
  auto out = audio.take_capture();
  const int64_t cycle = 57600;
  for (size_t t = 0; t < out.size() / 2; ++t) {
    int64_t p = static_cast<int64_t>(t) % cycle;
    double want = p == 5 ? 3000 / 32768.0 : 0.0;
    // A track past its own end adds nothing until the longest one wraps: at p = 30000 only the
    // second and third still sound.
    for (int k = 0; k < 3; ++k)
      if (p < lengths[k]) want += whole[static_cast<size_t>(k)].samples[static_cast<size_t>(p)];
    ASSERT_NEAR(out[2 * t], want, 2e-4) << t;
  }
}

TEST(AudioGroup, OneShotGroupEndsAndStopsAreRecordedPerTrack) {
  Audio audio(test::exact());
  std::vector<nlohmann::json> recs;
  eng::records::set_sink(eng::records::Channel::Sounds, [&](const nlohmann::json& j) { recs.push_back(j); });
  Group g = audio.create_group(false);
  audio.group_add(g, click_track(audio, 0));
  audio.group_add(g, click_track(audio, 1));
  // An empty sound or an empty group is refused, and the two records after the play show that the
  // group still holds two tracks.
  EXPECT_EQ(audio.group_add(g, Sound{}), -1);
  EXPECT_EQ(audio.group_add(Group{}, click_track(audio, 0)), -1);
  ASSERT_TRUE(audio.group_play(g));
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[1]["name"], "quartet_1");
  EXPECT_EQ(recs[1]["loop"], false);
  for (int f = 0; f < 29; ++f) audio.advance_headless();  // 23001 frames fit in 29 game frames
  EXPECT_FALSE(audio.group_is_playing(g));
  EXPECT_EQ(recs.size(), 2u);  // natural end: no stop records

  audio.group_play(g);
  audio.advance_headless();
  audio.stop_all();
  EXPECT_FALSE(audio.group_is_playing(g));
  audio.group_play(g);
  audio.destroy_group(g);
  EXPECT_FALSE(audio.group_is_playing(g));
  EXPECT_EQ(audio.group_position(g), 0.0);
  EXPECT_FALSE(audio.group_play(g));
  eng::records::clear_sinks();
  // Records 2 and 3 are plays, 4 and 5 the stops from stop_all, 6 and 7 plays, 8 and 9 the stops
  // from destroy_group.
  ASSERT_EQ(recs.size(), 10u);  // two plays and two stops of two tracks after the first run
  EXPECT_EQ(recs[4]["op"], "stop");
  EXPECT_EQ(recs[9]["op"], "stop");
}

TEST(AudioGroup, ReplayStartsEveryTrackFromTheTop) {
  Audio audio(test::exact());
  Group g = audio.create_group(true);
  audio.group_add(g, click_track(audio, 2));
  audio.group_play(g);
  for (int f = 0; f < 10; ++f) audio.advance_headless();
  EXPECT_DOUBLE_EQ(audio.group_position(g), 10.0 * kF / kRate);
  audio.group_play(g);
  EXPECT_EQ(audio.group_position(g), 0.0);
  // Capture starts after the replay, so index 0 is the replay's first frame. Had the track gone on
  // from frame 8000, its click at 285 would be missing from this block.
  audio.set_capture(true);
  audio.advance_headless();
  auto out = audio.take_capture();
  EXPECT_FLOAT_EQ(out[2 * static_cast<size_t>(click_at(2))], click_height(2) / 32768.0f);
}

}  // namespace
}  // namespace eng::audio
