#include "engine/audio/resample.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace eng::audio {
namespace {

// Zeroth-order modified Bessel function of the first kind, for the Kaiser window.
double bessel_i0(double x) {
  double sum = 1, term = 1;
  for (int k = 1; k < 40; ++k) {
    term *= (x / (2 * k)) * (x / (2 * k));
    sum += term;
    if (term < sum * 1e-12) break;
  }
  return sum;
}

// A Kaiser-windowed sinc low-pass, tabulated at kPhases sub-sample offsets and read with linear
// interpolation between neighbouring phases. Input history is kept between calls, so a stream
// converts in pieces exactly as it would whole.
class SincConverter final : public RateConverter {
 public:
  static constexpr int kPhases = 512;

  SincConverter(int channels, double ratio, ResampleQuality quality)
      : channels_(channels), ratio_(ratio), half_(quality == ResampleQuality::fast ? 8 : 24) {
    // Below the lower of the two Nyquist rates, with a little room for the transition band.
    cutoff_ = std::min(1.0, ratio_) * (quality == ResampleQuality::fast ? 0.90 : 0.95);
    // Downsampling widens the filter in input frames so that it still spans `half_` zero crossings.
    span_ = static_cast<int>(std::ceil(half_ / cutoff_));
    const double beta = quality == ResampleQuality::fast ? 7.0 : 9.0;
    const int taps = 2 * span_;
    table_.assign(static_cast<size_t>((kPhases + 1) * taps), 0.0f);
    const double norm = bessel_i0(beta);
    for (int p = 0; p <= kPhases; ++p) {
      const double frac = static_cast<double>(p) / kPhases;
      for (int k = 0; k < taps; ++k) {
        // Tap k sits at input offset (k - span_ + 1) from floor(t); its distance from t:
        const double d = (k - span_ + 1) - frac;
        const double x = d / span_;
        double w = std::abs(x) >= 1 ? 0 : bessel_i0(beta * std::sqrt(1 - x * x)) / norm;
        const double arg = std::numbers::pi * cutoff_ * d;
        const double sinc = std::abs(arg) < 1e-12 ? 1 : std::sin(arg) / arg;
        table_[static_cast<size_t>(p * taps + k)] = static_cast<float>(cutoff_ * sinc * w);
      }
    }
    reset();
  }

  void reset() override {
    history_.assign(static_cast<size_t>(span_ * channels_), 0.0f);  // silence before the first frame
    first_ = -span_;
    out_index_ = 0;
  }

  Step process(const float* in, long in_frames, float* out, long out_frames, bool end) override {
    Step step;
    if (in_frames > 0) {
      history_.insert(history_.end(), in, in + in_frames * channels_);
      step.used = in_frames;
      seen_ += in_frames;
    }
    const int taps = 2 * span_;
    const int64_t have_end = first_ + static_cast<int64_t>(history_.size()) / channels_;
    // At the end, output runs to the last input frame's time.
    const int64_t last_out = end ? static_cast<int64_t>(std::ceil(static_cast<double>(seen_) * ratio_)) : -1;
    std::vector<float> acc(static_cast<size_t>(channels_));
    while (step.made < out_frames) {
      if (end && out_index_ >= last_out) break;
      const double t = static_cast<double>(out_index_) / ratio_;
      const int64_t base = static_cast<int64_t>(std::floor(t));
      const int64_t need = base + span_;  // the newest input frame this output reads
      if (need >= have_end && !end) break;
      const double pos = (t - static_cast<double>(base)) * kPhases;
      const int phase = std::min(static_cast<int>(pos), kPhases - 1);
      const float mix = static_cast<float>(pos - phase);
      const float* h0 = &table_[static_cast<size_t>(phase * taps)];
      const float* h1 = h0 + taps;
      std::fill(acc.begin(), acc.end(), 0.0f);
      for (int k = 0; k < taps; ++k) {
        const int64_t idx = base - span_ + 1 + k;
        if (idx < first_ || idx >= have_end) continue;  // silence past either end
        const float h = h0[k] + (h1[k] - h0[k]) * mix;
        const float* frame = &history_[static_cast<size_t>((idx - first_) * channels_)];
        for (int c = 0; c < channels_; ++c) acc[static_cast<size_t>(c)] += h * frame[c];
      }
      for (int c = 0; c < channels_; ++c) out[step.made * channels_ + c] = acc[static_cast<size_t>(c)];
      ++step.made;
      ++out_index_;
    }
    // Frames no later output can reach are dropped.
    const int64_t oldest_needed =
        static_cast<int64_t>(std::floor(static_cast<double>(out_index_) / ratio_)) - span_ + 1;
    if (const int64_t drop = std::min<int64_t>(oldest_needed - first_, have_end - first_); drop > 0) {
      history_.erase(history_.begin(), history_.begin() + static_cast<std::ptrdiff_t>(drop * channels_));
      first_ += drop;
    }
    return step;
  }

 private:
  int channels_;
  double ratio_;
  int half_;
  double cutoff_ = 1;
  int span_ = 1;
  std::vector<float> table_;
  std::vector<float> history_;
  int64_t first_ = 0;      // input index of history_'s first frame
  int64_t seen_ = 0;       // input frames taken since the last reset
  int64_t out_index_ = 0;  // output frames made since the last reset
};

}  // namespace

std::unique_ptr<RateConverter> make_sinc_converter(int channels, double ratio, ResampleQuality quality) {
  if (channels < 1 || channels > 8 || !(ratio >= 1.0 / 256) || !(ratio <= 256)) return nullptr;
  return std::make_unique<SincConverter>(channels, ratio, quality);
}

std::unique_ptr<RateConverter> make_rate_converter(int channels, double ratio, ResampleQuality quality,
                                                   Resampler which) {
#if !DINDOLO_WEB
  if (which == Resampler::libsamplerate) return make_libsamplerate_converter(channels, ratio, quality);
#endif
  (void)which;
  return make_sinc_converter(channels, ratio, quality);
}

}  // namespace eng::audio
