/*
 * Decodes Ogg Vorbis bytes held in memory into interleaved float samples and measures loudness,
 * peaks and active time on them. A failed decode yields no samples, and the meters answer that
 * with a floor value (-70, -100 or 0) instead of an error, so callers check the channel count
 * first. The meters work equally on samples a caller builds, as long as channels and rate are set.
 */
#include "tests/tools/sound/sound_check.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

namespace sound_check {

namespace {
// A read cursor over a string it doesn't own, so the string must outlive the decoding. rd keeps
// pos within its size.
struct Mem {
  const std::string* b;
  size_t pos = 0;
};
// Follows fread's contract for vorbisfile: with 10 bytes left, a request for 4096 single bytes
// copies 10 and returns 10, and the next call returns 0, meaning the end.
size_t rd(void* p, size_t s, size_t n, void* src) {
  auto* m = static_cast<Mem*>(src);
  size_t k = std::min(s * n, m->b->size() - m->pos);
  std::memcpy(p, m->b->data() + m->pos, k);
  m->pos += k;
  return s ? k / s : 0;
}
}  // namespace

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

Pcm decode(const std::string& bytes) {
  Pcm pcm;
  Mem m{&bytes};
  OggVorbis_File vf;
  // With no seek callback vorbisfile treats the source as a plain stream and reads it once, front
  // to back.
  ov_callbacks cb{rd, nullptr, nullptr, nullptr};
  if (ov_open_callbacks(&m, &vf, nullptr, 0, cb) != 0) return pcm;
  vorbis_info* vi = ov_info(&vf, -1);
  int section = 0;
  std::vector<float> out;
  for (;;) {
    float** data = nullptr;
    long n = ov_read_float(&vf, &data, 4096, &section);
    if (n <= 0) {
      // A negative result is a gap or damage in the stream. Everything decoded so far is dropped,
      // and the null vi marks the failure, so a damaged file can't pass as a shorter one.
      if (n < 0) out.clear(), vi = nullptr;
      break;
    }
    for (long i = 0; i < n; ++i)
      for (int c = 0; c < vi->channels; ++c) out.push_back(data[c][i]);
  }
  // Has to run before ov_clear, which frees what vi points to.
  if (vi) {
    pcm.channels = vi->channels;
    pcm.rate = vi->rate;
    pcm.samples = std::move(out);
  }
  ov_clear(&vf);
  return pcm;
}

namespace {
// K-weighting: a high shelf (+4 dB above ~1.7 kHz) then a high-pass near 38 Hz, designed for any rate.
struct Biquad {
  // The coefficients are already divided by a0, and the builders below fill them in this order. z1
  // and z2 carry the past between calls, so each channel needs its own filter, fed in time order.
  double b0, b1, b2, a1, a2, z1 = 0, z2 = 0;
  double run(double x) {
    double y = b0 * x + z1;
    z1 = b1 * x - a1 * y + z2;
    z2 = b2 * x - a2 * y;
    return y;
  }
};
Biquad shelf(double rate) {
  const double f0 = 1681.974450955533, G = 3.999843853973347, Q = 0.7071752369554196;
  double K = std::tan(M_PI * f0 / rate), Vh = std::pow(10.0, G / 20), Vb = std::pow(Vh, 0.4996667741545416);
  double a0 = 1 + K / Q + K * K;
  return {(Vh + Vb * K / Q + K * K) / a0, 2 * (K * K - Vh) / a0, (Vh - Vb * K / Q + K * K) / a0,
          2 * (K * K - 1) / a0, (1 - K / Q + K * K) / a0};
}
Biquad highpass(double rate) {
  const double f0 = 38.13547087602444, Q = 0.5003270373238773;
  double K = std::tan(M_PI * f0 / rate);
  double a0 = 1 + K / Q + K * K;
  return {1, -2, 1, 2 * (K * K - 1) / a0, (1 - K / Q + K * K) / a0};
}
}  // namespace

double integrated_lufs(const Pcm& pcm) {
  if (!pcm.channels || pcm.samples.empty()) return -70;
  size_t frames = pcm.samples.size() / pcm.channels;
  size_t block = static_cast<size_t>(0.4 * pcm.rate), hop = block / 4;
  // Short sounds repeat whole until they fill at least 4 s: 4800 frames at 48 kHz repeat 40 times,
  // giving 192000.
  size_t total = frames < block ? frames * ((4 * pcm.rate + frames - 1) / frames) : frames;
  // K-weighted squares per channel, the sound repeated when it is shorter than a block.
  std::vector<std::vector<double>> sq(pcm.channels, std::vector<double>(total));
  for (int c = 0; c < pcm.channels; ++c) {
    Biquad s = shelf(pcm.rate), h = highpass(pcm.rate);
    for (size_t i = 0; i < total; ++i) {
      double y = h.run(s.run(pcm.samples[(i % frames) * pcm.channels + c]));
      sq[c][i] = y * y;
    }
  }
  std::vector<double> blocks;
  for (size_t start = 0; start + block <= total; start += hop) {
    double sum = 0;
    for (int c = 0; c < pcm.channels; ++c)
      for (size_t i = start; i < start + block; ++i) sum += sq[c][i];
    // Channel powers are added, not averaged, so the same signal in two channels reads about 3 dB
    // louder than in one.
    blocks.push_back(sum / block);
  }
  auto lufs = [](double power) { return -0.691 + 10 * std::log10(power); };
  auto gated_mean = [&](double threshold) {
    double sum = 0;
    int n = 0;
    for (double b : blocks)
      if (b > 0 && lufs(b) > threshold) sum += b, ++n;
    return n ? sum / n : 0.0;
  };
  double abs_mean = gated_mean(-70);
  if (abs_mean <= 0) return -70;
  // The second gate sits 10 below the first mean: at -20 LUFS, blocks at or under -30 drop out, so
  // pauses don't pull the result down.
  double mean = gated_mean(lufs(abs_mean) - 10);
  return mean > 0 ? lufs(mean) : -70;
}

double sample_peak_db(const Pcm& pcm) {
  float peak = 0;
  for (float s : pcm.samples) peak = std::max(peak, std::fabs(s));
  return peak > 0 ? 20 * std::log10(peak) : -100;
}

double true_peak_db(const Pcm& pcm) {
  if (!pcm.channels) return -100;
  constexpr int kUp = 8, kHalf = 32;
  // taps[p][k]: the weight of sample i + k - kHalf + 1 for the point p / kUp after sample i (Blackman).
  static double taps[kUp][2 * kHalf];
  for (int p = 0; p < kUp; ++p)
    for (int k = 0; k < 2 * kHalf; ++k) {
      // The distance from tap to point, in samples: for p = 4, taps 31 and 32 lie at 0.5 and -0.5.
      // It never exceeds kHalf, where the window reaches zero.
      double d = double(p) / kUp - (k - kHalf + 1);
      double sinc = std::fabs(d) < 1e-12 ? 1 : std::sin(M_PI * d) / (M_PI * d);
      taps[p][k] = sinc * (0.42 + 0.5 * std::cos(M_PI * d / kHalf) + 0.08 * std::cos(2 * M_PI * d / kHalf));
    }
  long frames = static_cast<long>(pcm.samples.size() / pcm.channels);
  double peak = 0;
  for (int c = 0; c < pcm.channels; ++c) {
    auto at = [&](long i) { return i < 0 || i >= frames ? 0.0 : double(pcm.samples[i * pcm.channels + c]); };
    for (long i = 0; i < frames; ++i) {
      peak = std::max(peak, std::fabs(at(i)));
      for (int p = 1; p < kUp; ++p) {
        double acc = 0;
        for (int k = 0; k < 2 * kHalf; ++k) acc += taps[p][k] * at(i + k - kHalf + 1);
        peak = std::max(peak, std::fabs(acc));
      }
    }
  }
  return peak > 0 ? 20 * std::log10(peak) : -100;
}

double active_seconds(const Pcm& pcm, double threshold_db) {
  if (!pcm.channels) return 0;
  size_t window = static_cast<size_t>(pcm.rate / 100), frames = pcm.samples.size() / pcm.channels;
  // Divided by 10, not 20, because it is compared with mean squares: -40 dB becomes 0.0001.
  double threshold = std::pow(10.0, threshold_db / 10);
  int active = 0;
  // Steps through whole 10 ms windows; a shorter remainder at the end isn't counted.
  for (size_t s = 0; s + window <= frames; s += window) {
    double sum = 0;
    for (size_t i = s * pcm.channels; i < (s + window) * pcm.channels; ++i)
      sum += pcm.samples[i] * pcm.samples[i];
    if (sum / (window * pcm.channels) > threshold) ++active;
  }
  return active * 0.01;
}

}  // namespace sound_check
