// The master loudness guard on peaks that fall between the samples, read with the test's own finer
// meter: the guard's promise of -1 dBTP holds for the wave a device rebuilds, not only its samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "engine/audio/master_guard.h"
#include "tests/tools/sound/sound_check.h"

namespace {

using eng::audio::MasterGuard;
using sound_check::Pcm;

constexpr int kRate = 48000;

MasterGuard::Settings limiter_only() {
  MasterGuard::Settings s;
  s.level_threshold_lufs = 30;  // the leveller never acts
  return s;
}

// Runs the guard in blocks of `block` frames and returns the output without the guard's delay.
Pcm guarded(std::vector<float> s, int block, const MasterGuard::Settings& set = limiter_only()) {
  MasterGuard g(set);
  const int frames = static_cast<int>(s.size() / 2);
  s.resize(s.size() + 2 * static_cast<size_t>(g.latency_frames()), 0.0f);  // room for the tail to come out
  const int total = static_cast<int>(s.size() / 2);
  for (int done = 0; done < total; done += block)
    g.process(s.data() + 2 * done, std::min(block, total - done));
  Pcm pcm;
  pcm.channels = 2;
  pcm.rate = kRate;
  pcm.samples.assign(s.begin() + 2 * g.latency_frames(), s.begin() + 2 * (g.latency_frames() + frames));
  return pcm;
}

Pcm plain(const std::vector<float>& s) {
  Pcm pcm;
  pcm.channels = 2;
  pcm.rate = kRate;
  pcm.samples = s;
  return pcm;
}

TEST(GuardPeaks, APeakBetweenTwoSamplesIsHeldUnderTheCeilingWhereverItFalls) {
  // A band-limited click centred half-way between two frames: its samples stay under the ceiling,
  // its crest does not. The other channel carries a tone whose samples are louder than the click's
  // but which never needs limiting, so only the point between the samples can set the gain.
  for (int channel : {0, 1}) {
    for (int offset = 0; offset < 16; ++offset) {
      std::vector<float> s(static_cast<size_t>(2 * kRate / 5), 0.0f);
      const double centre = 4800 + offset + 0.5;
      for (int i = 0; i < kRate / 5; ++i) {
        double t = i - centre;
        double click = std::fabs(t) < 40
                           ? 1.1 * (std::fabs(t) < 1e-9 ? 1.0 : std::sin(M_PI * 0.8 * t) / (M_PI * 0.8 * t)) *
                                 (0.5 + 0.5 * std::cos(M_PI * t / 40))
                           : 0.0;
        s[static_cast<size_t>(2 * i + channel)] = static_cast<float>(click);
        s[static_cast<size_t>(2 * i + 1 - channel)] =
            static_cast<float>(0.86 * std::sin(2 * M_PI * 150.0 * i / kRate));
      }
      Pcm in = plain(s);
      ASSERT_LT(sound_check::sample_peak_db(in), -1.0);
      ASSERT_GT(sound_check::true_peak_db(in), 0.5);  // the click really crests above full scale

      Pcm out = guarded(s, 800);
      EXPECT_LE(sound_check::true_peak_db(out), -1.0) << "channel " << channel << " offset " << offset;
      EXPECT_GT(sound_check::true_peak_db(out), -1.6) << "channel " << channel << " offset " << offset;
    }
  }
}

TEST(GuardPeaks, LoudSquaresAndNoiseStayUnderMinusOneDbTruePeakInAnyBlockSize) {
  struct Case {
    const char* name;
    int period;  // frames per cycle of the square, 0 for noise
  };
  // A square rings between its samples; at 12 kHz every sample sits on an edge.
  for (Case c : {Case{"square 1 kHz", 48}, Case{"square 12 kHz", 4}, Case{"noise", 0}}) {
    std::vector<float> s(static_cast<size_t>(2 * kRate), 0.0f);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    // Silence first, then full scale at once.
    for (int i = kRate / 4; i < 3 * kRate / 4; ++i) {
      for (int ch = 0; ch < 2; ++ch) {
        float v = c.period ? ((i / (c.period / 2)) % 2 ? -1.0f : 1.0f) : noise(rng);
        s[static_cast<size_t>(2 * i + ch)] = ch ? 0.9f * v : v;
      }
    }
    ASSERT_GT(sound_check::true_peak_db(plain(s)), -0.5) << c.name;
    for (int block : {1, 96, 118, 512, 800}) {
      Pcm out = guarded(s, block);
      EXPECT_LE(sound_check::true_peak_db(out), -1.0) << c.name << " in blocks of " << block;
      EXPECT_GT(sound_check::sample_peak_db(out), -6.0) << c.name << ": limited, not silenced";
    }
  }
}

}  // namespace
