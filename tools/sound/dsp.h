// Small synthesiser kit for the sound generator: oscillators, envelopes, filters and voices.
// Everything renders into plain float buffers at a given sample rate; nothing here touches files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace snd {

constexpr double kPi = 3.14159265358979323846;

// Deterministic noise: the same seed always gives the same samples, on every machine.
class Noise {
 public:
  explicit Noise(uint64_t seed = 1) : state_(seed ? seed : 0x9E3779B97F4A7C15ull) {}
  float white();  // uniform in [-1, 1)

 private:
  uint64_t state_;
};

// Piecewise curve through (time, value) points; before the first point and after the last it holds.
// Exponential curves interpolate in the log domain (for pitch and cutoff).
class Curve {
 public:
  Curve() = default;
  explicit Curve(double constant) : points_{{0.0, constant}} {}
  explicit Curve(std::vector<std::pair<double, double>> points, bool exponential = false);
  double at(double t) const;
  double end_time() const { return points_.empty() ? 0.0 : points_.back().first; }
  bool empty() const { return points_.empty(); }

 private:
  std::vector<std::pair<double, double>> points_;
  bool exponential_ = false;
};

// RBJ biquad; coefficients may be changed while running.
class Biquad {
 public:
  enum class Kind { lowpass, highpass, bandpass, peak };
  void set(Kind kind, double freq, double q, double rate, double gain_db = 0.0);
  float process(float x) {
    double y = b0_ * x + z1_;
    z1_ = b1_ * x - a1_ * y + z2_;
    z2_ = b2_ * x - a2_ * y;
    return static_cast<float>(y);
  }

 private:
  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0, z1_ = 0, z2_ = 0;
};

// Naive shapes with polyBLEP smoothing so that high notes do not alias into whistles.
enum class Wave { sine, triangle, saw, square };
class Oscillator {
 public:
  float next(Wave wave, double freq, double rate);
  void reset(double phase = 0.0) { phase_ = phase; }

 private:
  double phase_ = 0.0;
  float tri_ = 0.0f;
};

// A warm mallet (marimba-like): three tuned partials with their own decays and a soft felt attack.
void render_mallet(std::vector<float>& out, double rate, size_t start, double freq, double velocity,
                   double decay_scale = 1.0);
// A bright bell (glockenspiel), used to double a melody an octave up.
void render_bell(std::vector<float>& out, double rate, size_t start, double freq, double velocity);
// Plucked string (Karplus-Strong), for ukulele-like chord strums.
void render_pluck(std::vector<float>& out, double rate, size_t start, double freq, double velocity,
                  double seconds, uint64_t seed);
// Round bass: sine plus a little second harmonic, short pluck envelope.
void render_bass(std::vector<float>& out, double rate, size_t start, double freq, double velocity,
                 double seconds);
// Drum kit pieces.
void render_kick(std::vector<float>& out, double rate, size_t start, double velocity);
void render_snare(std::vector<float>& out, double rate, size_t start, double velocity, uint64_t seed);
void render_hat(std::vector<float>& out, double rate, size_t start, double velocity, uint64_t seed);
void render_shaker(std::vector<float>& out, double rate, size_t start, double velocity, uint64_t seed);

// A vocal tract: a glottal buzz and breath noise through three formant resonators, all following
// keyframes. Animal calls (moo, meow, baa, quack) are written as such keyframes.
struct VoiceFrame {
  double t = 0;                           // seconds from the start of the call
  double f0 = 120;                        // pitch of the buzz, Hz
  double amp = 0;                         // overall level 0..1
  double f1 = 700, f2 = 1200, f3 = 2600;  // formant centres, Hz
  double noise = 0;                       // share of breath noise 0..1
};
void render_voice(std::vector<float>& out, double rate, size_t start, const std::vector<VoiceFrame>& frames,
                  double vibrato_hz, double vibrato_semitones, double bandwidth_scale, uint64_t seed);

// Peak control: a look-ahead limiter that keeps |x| under ceiling without audible pumping.
void limit(std::vector<float>& samples, int channels, double rate, float ceiling);
// Short fades at both ends so no sound starts or stops with a click.
void fade_edges(std::vector<float>& samples, int channels, double rate, double in_s, double out_s);
// Drops digital silence at both ends (below threshold), keeping a little margin.
void trim_silence(std::vector<float>& samples, int channels, double rate, float threshold, double margin_s);

double note_frequency(int midi);

// FNV-1a: a stable hash for seeds, serial numbers and cache keys (std::hash may differ between builds).
uint64_t fnv1a(const void* data, size_t size, uint64_t seed = 14695981039346656037ull);
inline uint64_t fnv1a(const std::string& s, uint64_t seed = 14695981039346656037ull) {
  return fnv1a(s.data(), s.size(), seed);
}

}  // namespace snd
