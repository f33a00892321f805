/*
 * Mixes notes, drum hits and voices into a buffer the caller has already sized: every render
 * function adds to what is there from index start and drops whatever runs past the end. Those
 * functions treat the buffer as mono, while limit, fade_edges and trim_silence take interleaved
 * channels and change the samples in place. Filters, oscillators and noise are local to each call,
 * so render calls share nothing but the buffer.
 */
#include "tools/sound/dsp.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace snd {

// The top 24 bits of the product make the sample: 0 gives -1, 8388608 gives 0 and 16777215 just
// under 1. A zero state would stay zero for good, which is why the constructor replaces a zero
// seed.
float Noise::white() {
  // xorshift64*: tiny, fast and identical everywhere.
  state_ ^= state_ >> 12;
  state_ ^= state_ << 25;
  state_ ^= state_ >> 27;
  uint64_t v = state_ * 0x2545F4914F6CDD1Dull;
  return static_cast<float>((v >> 40) * (1.0 / 8388608.0) - 1.0);
}

Curve::Curve(std::vector<std::pair<double, double>> points, bool exponential)
    : points_(std::move(points)), exponential_(exponential) {
  // The stable sort keeps points with equal times in the order given, so two points at one time
  // make a jump from the first value to the second.
  std::stable_sort(points_.begin(), points_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
}

double Curve::at(double t) const {
  if (points_.empty()) return 0.0;
  if (t <= points_.front().first) return points_.front().second;
  if (t >= points_.back().first) return points_.back().second;
  auto it = std::upper_bound(points_.begin(), points_.end(), t,
                             [](double v, const auto& p) { return v < p.first; });
  const auto& b = *it;
  const auto& a = *(it - 1);
  double span = b.first - a.first;
  double u = span > 0 ? (t - a.first) / span : 1.0;
  // Halfway from 100 to 400 this gives 200, while the linear formula gives 250. Zero or negative
  // ends have no logarithm and use the linear one.
  if (exponential_ && a.second > 0 && b.second > 0) return a.second * std::pow(b.second / a.second, u);
  return a.second + (b.second - a.second) * u;
}

// Replaces the coefficients but keeps the delay values z1_ and z2_, so a running filter can be
// retuned without a restart. The frequency is held between 10 Hz and 0.45 of the rate (21600 Hz at
// 48 kHz), and q has a floor because alpha divides by it.
void Biquad::set(Kind kind, double freq, double q, double rate, double gain_db) {
  freq = std::clamp(freq, 10.0, rate * 0.45);
  q = std::max(q, 0.05);
  double w = 2 * kPi * freq / rate;
  double cw = std::cos(w), sw = std::sin(w);
  double alpha = sw / (2 * q);
  double a0 = 1 + alpha;
  double b0, b1, b2, a1 = -2 * cw, a2 = 1 - alpha;
  switch (kind) {
    case Kind::lowpass:
      b0 = (1 - cw) / 2, b1 = 1 - cw, b2 = (1 - cw) / 2;
      break;
    case Kind::highpass:
      b0 = (1 + cw) / 2, b1 = -(1 + cw), b2 = (1 + cw) / 2;
      break;
    case Kind::bandpass:
      b0 = alpha, b1 = 0, b2 = -alpha;
      break;
    case Kind::peak:
    default: {
      double A = std::pow(10.0, gain_db / 40);
      b0 = 1 + alpha * A, b1 = -2 * cw, b2 = 1 - alpha * A;
      a0 = 1 + alpha / A, a2 = 1 - alpha / A;
      break;
    }
  }
  b0_ = b0 / a0, b1_ = b1 / a0, b2_ = b2 / a0, a1_ = a1 / a0, a2_ = a2 / a0;
}

namespace {
// Correction for the step at the phase wrap, with t the phase and dt its advance per sample. It
// acts only within one sample of the wrap, rising from 0 to 1 before it and from -1 to 0 after it.
// With dt = 0 neither branch is taken, so nothing divides by zero.
double poly_blep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

void add(std::vector<float>& out, size_t i, double v) {
  if (i < out.size()) out[i] += static_cast<float>(v);
}

// The start test must come before the subtraction, which is unsigned and would wrap round. In a
// 48000-sample buffer at 48 kHz, 0.25 s from index 47000 asks for 12000 samples and gets 1000.
size_t room(const std::vector<float>& out, size_t start, double seconds, double rate) {
  size_t n = static_cast<size_t>(seconds * rate);
  if (start >= out.size()) return 0;
  return std::min(n, out.size() - start);
}
}  // namespace

float Oscillator::next(Wave wave, double freq, double rate) {
  // Below 0.5 the two correction zones of poly_blep cannot overlap, and one subtraction is enough
  // to wrap the phase.
  double dt = std::clamp(freq / rate, 0.0, 0.49);
  double v = 0;
  switch (wave) {
    case Wave::sine:
      v = std::sin(2 * kPi * phase_);
      break;
    case Wave::saw:
      v = 2 * phase_ - 1 - poly_blep(phase_, dt);
      break;
    case Wave::square:
    case Wave::triangle: {
      double sq = phase_ < 0.5 ? 1.0 : -1.0;
      sq += poly_blep(phase_, dt);
      // The falling edge sits at phase 0.5, so the phase is shifted by half a period to put that
      // edge where poly_blep expects the wrap.
      sq -= poly_blep(std::fmod(phase_ + 0.5, 1.0), dt);
      if (wave == Wave::square) {
        v = sq;
      } else {
        // A leaky integrated square is a band-limited triangle.
        tri_ = static_cast<float>(dt * 4 * sq + (1 - dt) * tri_);
        v = tri_;
      }
      break;
    }
  }
  phase_ += dt;
  if (phase_ >= 1.0) phase_ -= 1.0;
  return static_cast<float>(v);
}

void render_mallet(std::vector<float>& out, double rate, size_t start, double freq, double velocity,
                   double decay_scale) {
  // Marimba bars are tuned so the first overtone sits two octaves up; higher bars ring shorter.
  const double ratios[] = {1.0, 3.99, 9.9};
  const double levels[] = {1.0, 0.22, 0.05};
  // Before decay_scale, 440 Hz gets a time constant of 0.9 s, 880 Hz about 0.66 s, and 110 Hz hits
  // the 1.6 s cap.
  double base_decay = std::clamp(0.9 * std::pow(440.0 / freq, 0.45), 0.25, 1.6) * decay_scale;
  const double decays[] = {base_decay, base_decay * 0.18, base_decay * 0.06};
  size_t n = room(out, start, base_decay * 6, rate);
  double attack = 0.004;
  for (int p = 0; p < 3; ++p) {
    double f = freq * ratios[p];
    // Partials this close to half the rate are left out to avoid aliasing; at 48 kHz the third one
    // goes for notes above about 2180 Hz.
    if (f > rate * 0.45) continue;
    double w = 2 * kPi * f / rate;
    double k = std::exp(-1.0 / (decays[p] * rate));
    double env = levels[p] * velocity;
    for (size_t i = 0; i < n; ++i) {
      double t = i / rate;
      double a = t < attack ? 0.5 - 0.5 * std::cos(kPi * t / attack) : 1.0;
      add(out, start + i, env * a * std::sin(w * i));
      env *= k;
    }
  }
}

void render_bell(std::vector<float>& out, double rate, size_t start, double freq, double velocity) {
  // Two-operator FM with a decaying index: bright strike, pure tail.
  size_t n = room(out, start, 1.6, rate);
  double wc = 2 * kPi * freq / rate, wm = 2 * kPi * freq * 3.5 / rate;
  for (size_t i = 0; i < n; ++i) {
    double t = i / rate;
    double env = velocity * std::exp(-t / 0.45) * std::min(1.0, t / 0.002);
    double index = 2.0 * std::exp(-t / 0.08);
    add(out, start + i, env * std::sin(wc * i + index * std::sin(wm * i)));
  }
}

void render_pluck(std::vector<float>& out, double rate, size_t start, double freq, double velocity,
                  double seconds, uint64_t seed) {
  size_t period = std::max<size_t>(2, static_cast<size_t>(rate / freq));
  std::vector<float> line(period);
  Noise noise(seed);
  // A soft pick: low-passed noise burst.
  float lp = 0;
  for (auto& s : line) {
    lp = 0.5f * lp + 0.5f * noise.white();
    s = lp;
  }
  size_t n = room(out, start, seconds + 0.3, rate);
  size_t pos = 0;
  float prev = 0;
  double release_at = seconds * rate;
  for (size_t i = 0; i < n; ++i) {
    float cur = line[pos];
    // Averaging neighbours on every pass round the line damps high harmonics faster than low ones,
    // and 0.996 makes all of them die away. prev holds the sample as it was read, before line[pos]
    // is overwritten.
    float next = 0.5f * (cur + prev) * 0.996f;
    prev = cur;
    line[pos] = next;
    pos = (pos + 1) % period;
    double gate = i < release_at ? 1.0 : std::exp(-(i - release_at) / (0.05 * rate));
    add(out, start + i, velocity * gate * cur);
  }
}

void render_bass(std::vector<float>& out, double rate, size_t start, double freq, double velocity,
                 double seconds) {
  size_t n = room(out, start, seconds + 0.15, rate);
  double w = 2 * kPi * freq / rate;
  for (size_t i = 0; i < n; ++i) {
    double t = i / rate;
    double env = std::min(1.0, t / 0.006) * std::exp(-t / 0.5);
    if (t > seconds) env *= std::exp(-(t - seconds) / 0.03);
    double v = std::sin(w * i) + 0.25 * std::sin(2 * w * i) + 0.08 * std::sin(3 * w * i);
    add(out, start + i, velocity * env * v);
  }
}

void render_kick(std::vector<float>& out, double rate, size_t start, double velocity) {
  size_t n = room(out, start, 0.35, rate);
  double phase = 0;
  for (size_t i = 0; i < n; ++i) {
    double t = i / rate;
    double f = 48 + 90 * std::exp(-t / 0.03);
    // Adding up the phase makes the sweep from 138 Hz down towards 48 Hz follow f; taking sin(2 pi
    // f t) with a changing f would pass through other frequencies.
    phase += 2 * kPi * f / rate;
    double env = std::exp(-t / 0.12) * std::min(1.0, t / 0.001);
    add(out, start + i, velocity * env * std::sin(phase));
  }
}

void render_snare(std::vector<float>& out, double rate, size_t start, double velocity, uint64_t seed) {
  size_t n = room(out, start, 0.25, rate);
  Noise noise(seed);
  Biquad bp;
  bp.set(Biquad::Kind::bandpass, 2500, 0.8, rate);
  for (size_t i = 0; i < n; ++i) {
    double t = i / rate;
    double tone = 0.4 * std::sin(2 * kPi * 190 * t) * std::exp(-t / 0.04);
    double hiss = bp.process(noise.white()) * std::exp(-t / 0.07);
    add(out, start + i, velocity * std::min(1.0, t / 0.0015) * (tone + 1.4 * hiss));
  }
}

namespace {
// A burst of filtered noise under an envelope: the hats and shakers of the kit.
template <typename Envelope>
void noise_hit(std::vector<float>& out, double rate, size_t start, double velocity, uint64_t seed,
               Biquad::Kind kind, double freq, double q, double seconds, Envelope envelope) {
  size_t n = room(out, start, seconds, rate);
  Noise noise(seed);
  Biquad filter;
  filter.set(kind, freq, q, rate);
  for (size_t i = 0; i < n; ++i)
    add(out, start + i, velocity * filter.process(noise.white()) * envelope(i / rate));
}
}  // namespace

void render_hat(std::vector<float>& out, double rate, size_t start, double velocity, uint64_t seed) {
  noise_hit(out, rate, start, velocity, seed, Biquad::Kind::highpass, 7000, 0.7, 0.08,
            [](double t) { return std::exp(-t / 0.018); });
}

void render_shaker(std::vector<float>& out, double rate, size_t start, double velocity, uint64_t seed) {
  // The squared sine is zero at both ends of its 0.09 s, which has to match the length passed to
  // noise_hit.
  noise_hit(out, rate, start, velocity, seed, Biquad::Kind::bandpass, 5500, 1.2, 0.09, [](double t) {
    double e = std::sin(kPi * std::min(1.0, t / 0.09));
    return e * e;
  });
}

// A softened saw and white noise are mixed into one source, which feeds three band-passes side by
// side; their weighted sum is then scaled by the level. The call lasts until the time of the last
// element in frames, so keyframes must come in time order.
void render_voice(std::vector<float>& out, double rate, size_t start, const std::vector<VoiceFrame>& frames,
                  double vibrato_hz, double vibrato_semitones, double bandwidth_scale, uint64_t seed) {
  if (frames.empty()) return;
  auto track = [&](auto field, bool expo) {
    std::vector<std::pair<double, double>> pts;
    for (const auto& f : frames) pts.emplace_back(f.t, f.*field);
    return Curve(std::move(pts), expo);
  };
  Curve f0 = track(&VoiceFrame::f0, true), amp = track(&VoiceFrame::amp, false);
  Curve f1 = track(&VoiceFrame::f1, true), f2 = track(&VoiceFrame::f2, true);
  Curve f3 = track(&VoiceFrame::f3, true), breath = track(&VoiceFrame::noise, false);
  double length = frames.back().t;
  size_t n = room(out, start, length, rate);
  Noise noise(seed);
  Oscillator glottis;
  Biquad formant[3], tilt;
  tilt.set(Biquad::Kind::lowpass, 3500, 0.6, rate);
  const double bandwidths[] = {90, 120, 180};
  const double gains[] = {1.0, 0.6, 0.25};
  float smooth = 0;
  for (size_t i = 0; i < n; ++i) {
    double t = i / rate;
    // Retuning every 32 samples, 0.67 ms at 48 kHz, spares the trigonometry in set. The first pass
    // at i = 0 sets the filters before any sound goes through. A 700 Hz formant 90 Hz wide gets q
    // = 7.8.
    if (i % 32 == 0) {
      double centres[] = {f1.at(t), f2.at(t), f3.at(t)};
      for (int k = 0; k < 3; ++k)
        formant[k].set(Biquad::Kind::bandpass, centres[k], centres[k] / (bandwidths[k] * bandwidth_scale),
                       rate);
    }
    double vib = vibrato_semitones * std::sin(2 * kPi * vibrato_hz * t) / 12.0;
    // vib is in octaves, so a depth of 0.5 semitones peaks at a factor of 1.029. The generator is
    // drawn once here and once for the breath, so adding or dropping a draw changes all the noise
    // that follows.
    double pitch = f0.at(t) * std::pow(2.0, vib) * (1.0 + 0.004 * noise.white());
    double b = breath.at(t);
    float buzz = tilt.process(glottis.next(Wave::saw, pitch, rate));
    float src = static_cast<float>((1.0 - b) * buzz + b * 0.8 * noise.white());
    double v = 0;
    for (int k = 0; k < 3; ++k) v += gains[k] * formant[k].process(src);
    // Smooth the level so keyframe corners do not click.
    smooth += 0.01f * (static_cast<float>(amp.at(t)) - smooth);
    add(out, start + i, 3.0 * smooth * v);
  }
}

void limit(std::vector<float>& samples, int channels, double rate, float ceiling) {
  if (samples.empty() || channels <= 0) return;
  size_t frames = samples.size() / channels;
  size_t look = std::max<size_t>(1, static_cast<size_t>(0.005 * rate));
  // Gain each frame needs, then a running minimum over the look-ahead window and a smooth release.
  std::vector<float> need(frames, 1.0f);
  for (size_t f = 0; f < frames; ++f) {
    float peak = 0;
    for (int c = 0; c < channels; ++c) peak = std::max(peak, std::fabs(samples[f * channels + c]));
    if (peak > ceiling) need[f] = ceiling / peak;
  }
  std::vector<float> window_min(frames, 1.0f);
  std::deque<size_t> dq;
  for (size_t f = 0; f < frames + look; ++f) {
    if (f < frames) {
      while (!dq.empty() && need[dq.back()] >= need[f]) dq.pop_back();
      dq.push_back(f);
    }
    while (!dq.empty() && dq.front() + 2 * look < f) dq.pop_front();
    // Needs in the deque rise from front to back, so the front is the minimum. It covers look
    // frames on either side of f - look, and the loop runs look frames past the end to settle the
    // last ones.
    if (f >= look && !dq.empty()) window_min[f - look] = need[dq.front()];
  }
  float g = 1.0f;
  // At 48 kHz look is 240 frames. The gain can fall by a full 1.0 in that time, so it normally
  // reaches its target before the peak arrives; climbing back the full range takes 80 ms.
  float attack = static_cast<float>(1.0 / look), release = static_cast<float>(1.0 / (0.08 * rate));
  for (size_t f = 0; f < frames; ++f) {
    float target = window_min[f];
    g = target < g ? std::max(target, g - attack) : std::min(target, g + release);
    // A peak in the first 5 ms can leave the ramp too little time, and then the gain drops here at
    // once.
    g = std::min(g, need[f]);  // never let a peak through
    for (int c = 0; c < channels; ++c) samples[f * channels + c] *= g;
  }
}

// The very first and last frames are multiplied by 0. A fade longer than the sound is cut to its
// length, overlapping fades multiply, and a zero-length fade skips its loop and so its division.
void fade_edges(std::vector<float>& samples, int channels, double rate, double in_s, double out_s) {
  size_t frames = samples.size() / channels;
  size_t fin = std::min(frames, static_cast<size_t>(in_s * rate));
  size_t fout = std::min(frames, static_cast<size_t>(out_s * rate));
  for (size_t f = 0; f < fin; ++f)
    for (int c = 0; c < channels; ++c) samples[f * channels + c] *= static_cast<float>(f) / fin;
  for (size_t f = 0; f < fout; ++f)
    for (int c = 0; c < channels; ++c)
      samples[(frames - 1 - f) * channels + c] *= static_cast<float>(f) / fout;
}

void trim_silence(std::vector<float>& samples, int channels, double rate, float threshold, double margin_s) {
  size_t frames = samples.size() / channels;
  auto loud = [&](size_t f) {
    for (int c = 0; c < channels; ++c)
      if (std::fabs(samples[f * channels + c]) > threshold) return true;
    return false;
  };
  size_t first = 0, last = frames;
  while (first < frames && !loud(first)) ++first;
  while (last > first && !loud(last - 1)) --last;
  // A buffer with no loud frame is left as it is, not emptied.
  if (first >= last) return;
  size_t margin = static_cast<size_t>(margin_s * rate);
  first = first > margin ? first - margin : 0;
  last = std::min(frames, last + margin);
  samples = std::vector<float>(samples.begin() + first * channels, samples.begin() + last * channels);
}

double note_frequency(int midi) {
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// Passing an earlier result as seed continues that hash: "b" seeded with the hash of "a" equals
// the hash of "ab". Empty input returns the seed.
uint64_t fnv1a(const void* data, size_t size, uint64_t seed) {
  const auto* p = static_cast<const unsigned char*>(data);
  uint64_t h = seed;
  for (size_t i = 0; i < size; ++i) {
    h ^= p[i];
    h *= 1099511628211ull;
  }
  return h;
}

}  // namespace snd
