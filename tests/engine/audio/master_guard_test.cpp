// The master loudness guard on signals whose right answer is known: sines, bursts, silence.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "engine/audio/master_guard.h"

namespace eng::audio {
namespace {

constexpr int kRate = 48000;
const float kCeiling = std::pow(10.0f, -1.0f / 20.0f);

std::vector<float> stereo_sine(int frames, double hz, double amp, double phase = 0) {
  std::vector<float> s(static_cast<size_t>(2 * frames));
  for (int i = 0; i < frames; ++i) {
    float v = static_cast<float>(amp * std::sin(2 * M_PI * hz * i / kRate + phase));
    s[static_cast<size_t>(2 * i)] = s[static_cast<size_t>(2 * i + 1)] = v;
  }
  return s;
}

// Runs the guard in blocks of uneven sizes, as a device callback would.
std::vector<float> run(MasterGuard& g, std::vector<float> s) {
  int frames = static_cast<int>(s.size() / 2);
  int sizes[] = {256, 800, 37, 512, 1};
  for (int done = 0, k = 0; done < frames; ++k) {
    int n = std::min(sizes[k % 5], frames - done);
    g.process(s.data() + 2 * done, n);
    done += n;
  }
  return s;
}

// The peak of a steady sine is its RMS times root two, between the samples too.
double sine_peak(const std::vector<float>& s, int from, int frames) {
  double e = 0;
  for (int i = from; i < from + frames; ++i) e += double(s[2 * i]) * s[2 * i];
  return std::sqrt(2 * e / frames);
}

double db(double x) {
  return 20 * std::log10(x);
}

MasterGuard::Settings limiter_only() {
  MasterGuard::Settings s;
  s.level_threshold_lufs = 30;  // the leveller never acts
  return s;
}

TEST(MasterGuard, SinesOverTheCeilingComeOutAtMinusOneDbTruePeak) {
  struct Case {
    double hz, amp, phase;
  };
  // 12 kHz at 45 degrees: every sample is 3 dB below the wave's real crest.
  for (Case c : {Case{12000, 1.0, M_PI / 4}, Case{997, 2.0, 0}, Case{5000, 0.95, 0.3}, Case{60, 1.5, 0}}) {
    MasterGuard g(limiter_only());
    auto out = run(g, stereo_sine(kRate, c.hz, c.amp, c.phase));
    double peak = db(sine_peak(out, kRate / 2, kRate / 4));
    EXPECT_LE(peak, -1.0) << c.hz;
    EXPECT_GE(peak, -1.4) << c.hz << ": limits far more than needed";
  }
}

TEST(MasterGuard, TheLookAheadCatchesASuddenLoudBurstFromItsFirstSample) {
  MasterGuard g(limiter_only());
  std::vector<float> s(static_cast<size_t>(2 * 2 * kRate), 0.0f);
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> noise(-3.0f, 3.0f);
  for (size_t i = 2 * 10000; i < 2 * 10400; ++i) s[i] = noise(rng);  // a hard click of noise
  for (size_t i = 2 * 20000; i < 2 * 20003; ++i) s[i] = 4.0f;        // a three-sample spike
  auto out = run(g, s);
  float worst = 0;
  for (float v : out) worst = std::max(worst, std::fabs(v));
  EXPECT_LE(worst, kCeiling);
  EXPECT_GT(worst, 0.7f * kCeiling);
  // Well after the bursts the gain is back and silence is silence.
  EXPECT_EQ(g.limiter_gain(), 1.0f);
  EXPECT_EQ(out.back(), 0.0f);
}

TEST(MasterGuard, AQuietSoundPassesSampleForSampleOnlyDelayed) {
  MasterGuard g;
  std::vector<float> in(static_cast<size_t>(2 * 2 * kRate));
  for (int i = 0; i < 2 * kRate; ++i) {
    float env = std::exp(-2.0f * i / kRate);
    float v = 0.2f * env * std::sin(float(2 * M_PI * 440.0 * i / kRate));
    in[2 * i] = v;
    in[2 * i + 1] = -0.8f * v;
  }
  auto out = run(g, in);
  int d = g.latency_frames();
  EXPECT_LT(d, kRate / 200);  // under 5 ms
  for (int i = 0; i < d; ++i) ASSERT_EQ(out[2 * i], 0.0f);
  for (int i = d; i < 2 * kRate; ++i) {
    ASSERT_EQ(out[2 * i], in[2 * (i - d)]) << i;
    ASSERT_EQ(out[2 * i + 1], in[2 * (i - d) + 1]) << i;
  }
  EXPECT_EQ(g.leveller_gain(), 1.0f);
}

TEST(MasterGuard, TheLevellerBringsALongLoudMixDownTowardsItsThreshold) {
  MasterGuard::Settings set;
  MasterGuard g(set);
  // 1 kHz at 0.9 on both channels: -0.9 LUFS (the meter's offset cancels the weighting at 1 kHz),
  // far above the threshold.
  auto out = run(g, stereo_sine(4 * kRate, 1000, 0.9));
  const double lufs = 10 * std::log10(2 * 0.9 * 0.9 / 2);
  double over = lufs - set.level_threshold_lufs;
  double expected_cut = over * (1 - 1 / set.level_ratio);
  EXPECT_NEAR(db(g.leveller_gain()), -expected_cut, 0.5);
  EXPECT_NEAR(g.short_term_lufs(), lufs, 0.1);  // the meter reads the mix as it comes in
  // The last second is steady: no pumping.
  double a = sine_peak(out, 3 * kRate, kRate / 2), b = sine_peak(out, 3 * kRate + kRate / 2, kRate / 2);
  EXPECT_NEAR(db(a), db(b), 0.1);
}

// Silence, a loud noise burst that the limiter works on, a long loud tone that the leveller turns
// down, and silence again: every part of the guard has something to do.
std::vector<float> busy_mix() {
  std::vector<float> s(static_cast<size_t>(2 * 3 * kRate), 0.0f);
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> noise(-2.0f, 2.0f);
  for (size_t i = 2 * 4000; i < 2 * 14000; ++i) s[i] = noise(rng);
  for (int i = 20000; i < 2 * kRate + 20000; ++i) {
    float v = static_cast<float>(1.4 * std::sin(2 * M_PI * 1500.0 * i / kRate));
    s[static_cast<size_t>(2 * i)] = v;
    s[static_cast<size_t>(2 * i + 1)] = -0.7f * v;
  }
  return s;
}

TEST(MasterGuard, TheOutputIsTheSameHoweverTheFramesAreSplitBetweenCalls) {
  MasterGuard whole;
  std::vector<float> expected = busy_mix();
  whole.process(expected.data(), static_cast<int>(expected.size() / 2));
  ASSERT_LT(whole.leveller_gain(), 1.0f);  // the leveller was at work by the end

  MasterGuard probe;
  const int lookahead = kRate / 500;  // 2 ms
  // Single frames, either side of the guard's 16-frame steps, exactly the look-ahead, exactly the
  // latency, a game frame and a large device buffer.
  for (int size : {1, 15, 16, 17, lookahead, probe.latency_frames(), 800, 4096}) {
    MasterGuard g;
    std::vector<float> s = busy_mix();
    int frames = static_cast<int>(s.size() / 2);
    for (int done = 0; done < frames; done += size)
      g.process(s.data() + 2 * done, std::min(size, frames - done));
    size_t first_difference = 0;
    while (first_difference < s.size() && s[first_difference] == expected[first_difference])
      ++first_difference;
    EXPECT_EQ(first_difference, s.size())
        << "calls of " << size << " frames differ from frame " << first_difference / 2;
  }
}

TEST(MasterGuard, AFullScaleSquareAfterSilenceIsHeldFromItsFirstSample) {
  MasterGuard g(limiter_only());
  const int start = kRate / 4, end = 3 * kRate / 4;
  std::vector<float> s(static_cast<size_t>(2 * kRate), 0.0f);
  for (int i = start; i < end; ++i)
    s[static_cast<size_t>(2 * i)] = s[static_cast<size_t>(2 * i + 1)] = (i / 24) % 2 ? -1.0f : 1.0f;
  // Blocks as long as the look-ahead: the square arrives at the start of one.
  auto out = s;
  for (int done = 0; done < kRate; done += kRate / 500) g.process(out.data() + 2 * done, kRate / 500);
  const int d = g.latency_frames();
  float worst = 0;
  for (float v : out) worst = std::max(worst, std::fabs(v));
  EXPECT_LE(worst, kCeiling);
  // The first loud frame comes out, already turned down below the ceiling with the rest.
  EXPECT_GT(std::fabs(out[static_cast<size_t>(2 * (start + d))]), 0.5f);
  EXPECT_GT(std::fabs(out[static_cast<size_t>(2 * (kRate / 2 + d))]),
            0.7f * kCeiling);  // limited, not silenced
  for (int i = 0; i < start + d; ++i) ASSERT_EQ(out[static_cast<size_t>(2 * i)], 0.0f) << i;
}

TEST(MasterGuard, ResetForgetsWhatWasInFlight) {
  MasterGuard g;
  run(g, stereo_sine(kRate, 1000, 2.0));
  EXPECT_LT(g.leveller_gain(), 0.5f);
  g.reset();
  std::vector<float> silence(2 * 1000, 0.0f);
  auto out = run(g, silence);
  for (float v : out) ASSERT_EQ(v, 0.0f);
  EXPECT_EQ(g.leveller_gain(), 1.0f);
  EXPECT_EQ(g.limiter_gain(), 1.0f);
}

}  // namespace
}  // namespace eng::audio
