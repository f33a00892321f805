// The animal band's 28 tracks: per song nine layers and the shared silent track, every one exactly as
// long as the others so they stay in step, each a seamless loop, and the full band at the music level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/tools/sound/sound_check.h"

namespace {

using sound_check::Pcm;

Pcm track(const std::string& name) {
  return sound_check::decode(
      sound_check::read_file(std::string(DINDOLO_DATA_DIR) + "/sounds/" + name + ".ogg"));
}

double rms_db(const std::vector<float>& s, size_t from, size_t count) {
  double sum = 0;
  for (size_t i = from; i < from + count; ++i) sum += double(s[i]) * s[i];
  return 10 * std::log10(sum / count + 1e-20);
}

}  // namespace

TEST(BandTracks, EverySongIsTenEquallyLongLoopsAtTheMusicLevelTogether) {
  const Pcm silent = track("quartet_0");
  ASSERT_EQ(silent.channels, 2) << "quartet_0 missing";
  EXPECT_LT(sound_check::sample_peak_db(silent), -90);
  const size_t frames = silent.samples.size() / 2;
  EXPECT_GE(silent.seconds(), 24.0) << "long enough to stream";
  EXPECT_LE(silent.seconds(), 32.0);
  for (int song = 0; song < 3; ++song) {
    SCOPED_TRACE("song " + std::to_string(song));
    Pcm mix;
    mix.channels = 2;
    mix.rate = silent.rate;
    mix.samples.assign(silent.samples.size(), 0.0f);
    for (int k = 1; k <= 9; ++k) {
      const std::string name = "quartet_" + std::to_string(k) + "_" + std::to_string(song);
      const Pcm layer = track(name);
      ASSERT_EQ(layer.channels, 2) << name;
      // One exact length for the group to wrap all tracks together.
      ASSERT_EQ(layer.samples.size(), silent.samples.size()) << name;
      // Each layer plays on its own, quieter than the band but clearly there.
      const double lufs = sound_check::integrated_lufs(layer);
      EXPECT_GT(lufs, -36) << name;
      EXPECT_LT(lufs, -18) << name;
      for (size_t i = 0; i < mix.samples.size(); ++i) mix.samples[i] += layer.samples[i];
      // No seam: the loop's last 20 ms are as loud as its first (what rings on comes back in).
      const size_t w = static_cast<size_t>(0.02 * layer.rate) * 2;
      const double head = rms_db(layer.samples, 0, w),
                   tail = rms_db(layer.samples, layer.samples.size() - w, w);
      EXPECT_LT(std::abs(head - tail), 12.0) << name << " head " << head << " tail " << tail;
      float jump = 0;
      for (int c = 0; c < 2; ++c)
        jump = std::max(jump, std::abs(layer.samples[layer.samples.size() - 2 + c] - layer.samples[c]));
      EXPECT_LT(jump, 0.1f) << name << ": a click where the loop wraps";
    }
    EXPECT_NEAR(sound_check::integrated_lufs(mix), -18, 1.0);
    EXPECT_LT(sound_check::sample_peak_db(mix), -1.0);
    EXPECT_EQ(frames, mix.samples.size() / 2);
  }
}

TEST(BandTracks, FireworksAndConfettiLastAtLeastASecondAndAHalf) {
  for (const char* name : {"snd_quartet_fireworks", "snd_quartet_confetti"}) {
    const Pcm pcm = sound_check::decode(
        sound_check::read_file(std::string(DINDOLO_DATA_DIR) + "/game_sounds/quartet_vfx/" + name + ".ogg"));
    ASSERT_GT(pcm.channels, 0) << name;
    EXPECT_GE(pcm.seconds(), 1.5) << name;
    EXPECT_GT(sound_check::active_seconds(pcm, -40), 1.0) << name;
  }
}
