// The animal band's 28 tracks: per song nine layers and the shared silent track, every one exactly as
// long as the others so they stay in step, each a seamless loop, and the full band at the music level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/tools/sound/sound_check.h"

namespace {

using sound_check::Pcm;

Pcm track(const std::string& name) {
  return sound_check::decode(
      sound_check::read_file(std::string(DINDOLO_DATA_DIR) + "/sounds/" + name + ".ogg"));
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
      // No seam: stepping from the loop's last sample to its first is no bigger a step than the
      // music takes anyway just before and after (what rings on comes back in at the start).
      const auto& x = layer.samples;
      const size_t n = x.size(), near = static_cast<size_t>(0.002 * layer.rate) * 2;
      float around = 0, wrap = 0;
      for (size_t i = 2; i < near; ++i) {
        around = std::max({around, std::abs(x[i] - x[i - 2]), std::abs(x[n - i] - x[n - i - 2])});
      }
      for (int c = 0; c < 2; ++c)
        wrap = std::max(wrap, std::abs(x[static_cast<size_t>(c)] - x[n - 2 + static_cast<size_t>(c)]));
      EXPECT_LE(wrap, 2 * around + 1e-3f) << name << ": a click where the loop wraps";
    }
    const double band_lufs = sound_check::integrated_lufs(mix);
    std::printf("song %d: full band %.2f LUFS, peak %.2f dBFS\n", song, band_lufs,
                sound_check::sample_peak_db(mix));
    EXPECT_NEAR(band_lufs, -18, 1.0);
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
