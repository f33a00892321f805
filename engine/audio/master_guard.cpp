#include "engine/audio/master_guard.h"

#include <algorithm>
#include <cmath>

namespace eng::audio {
namespace {

// Per-sample smoothing coefficient of a one-pole filter with time constant `ms`.
double one_pole(float ms, int rate) {
  return ms <= 0 ? 1.0 : 1.0 - std::exp(-1000.0 / (double(ms) * rate));
}

double db_to_gain(double db) {
  return std::pow(10.0, db / 20.0);
}

}  // namespace

MasterGuard::MasterGuard() : MasterGuard(Settings{}) {}

MasterGuard::MasterGuard(const Settings& s) : s_(s) {
  const double rate = s_.rate;
  // A hair under the ceiling: the applied gain moves between two samples, the detector sees each alone.
  ceiling_ = static_cast<float>(db_to_gain(s_.ceiling_db - 0.15));
  lookahead_ = std::max(8, static_cast<int>(std::lround(s_.lookahead_ms * 1e-3 * rate)));
  // The detector answers for the stretch that starts kTaps / 2 samples back.
  delay_ = lookahead_ - 1 + kTaps / 2;
  release_ = one_pole(s_.release_ms, s_.rate);
  meter_blocks_ = std::clamp(static_cast<int>(std::lround(s_.level_window_ms * 1e-3 * rate / kMeterBlock)), 1,
                             kMaxMeterBlocks);
  lev_attack_ = one_pole(s_.level_attack_ms, s_.rate);
  lev_release_ = one_pole(s_.level_release_ms, s_.rate);

  // 4x interpolation: windowed sinc a little below Nyquist, each phase scaled to unit gain at DC.
  constexpr double kPi = 3.14159265358979323846;
  constexpr double kCut = 0.9;
  const double half = kTaps / 2 + 0.5;
  tap_bound_ = 1.0f;
  for (int p = 0; p < kPhases; ++p) {
    double f = (p + 1) / 4.0;
    double sum = 0, abs_sum = 0;
    double taps[kTaps];
    for (int i = 0; i < kTaps; ++i) {
      // Tap i weighs the sample i steps back; the point lies kTaps/2 - f steps back.
      double d = i - kTaps / 2 + f;
      double x = kCut * d;
      double sinc = std::fabs(x) < 1e-12 ? 1.0 : std::sin(kPi * x) / (kPi * x);
      double win = 0.5 * (1 + std::cos(kPi * d / half));
      taps[i] = kCut * sinc * win;
      sum += taps[i];
    }
    for (int i = 0; i < kTaps; ++i) {
      h_[i][p] = static_cast<float>(taps[i] / sum);
      abs_sum += std::fabs(taps[i] / sum);
    }
    tap_bound_ = std::max(tap_bound_, static_cast<float>(abs_sum));
  }

  // K-weighting: the high shelf of the head and the low cut, at the meter's rate.
  const double meter_rate = rate / kMeterStep;
  for (int c = 0; c < 2; ++c) {
    double k = std::tan(kPi * 1681.974450955533 / meter_rate);
    double q = 0.7071752369554196;
    double vh = std::pow(10.0, 3.999843853973347 / 20.0);
    double vb = std::pow(vh, 0.4996667741545416);
    double a0 = 1 + k / q + k * k;
    Biquad& sh = shelf_[c];
    sh.b0 = (vh + vb * k / q + k * k) / a0;
    sh.b1 = 2 * (k * k - vh) / a0;
    sh.b2 = (vh - vb * k / q + k * k) / a0;
    sh.a1 = 2 * (k * k - 1) / a0;
    sh.a2 = (1 - k / q + k * k) / a0;
    k = std::tan(kPi * 38.13547087602444 / meter_rate);
    q = 0.5003270373238773;
    a0 = 1 + k / q + k * k;
    Biquad& hp = highpass_[c];
    hp.b0 = 1;
    hp.b1 = -2;
    hp.b2 = 1;
    hp.a1 = 2 * (k * k - 1) / a0;
    hp.a2 = (1 - k / q + k * k) / a0;
  }

  for (auto& h : hist_) h.assign(2 * kTaps, 0.0f);
  min_val_.assign(static_cast<size_t>(lookahead_ + 1), 1.0f);
  min_at_.assign(static_cast<size_t>(lookahead_ + 1), 0);
  box_.assign(static_cast<size_t>(lookahead_), 1.0f);
  delay_line_.assign(static_cast<size_t>(2 * delay_), 0.0f);
  reset();
}

void MasterGuard::reset() {
  for (int c = 0; c < 2; ++c) {
    shelf_[c].z1 = shelf_[c].z2 = 0;
    highpass_[c].z1 = highpass_[c].z2 = 0;
  }
  block_sum_ = 0;
  block_fill_ = 0;
  meter_phase_ = 0;
  std::fill(std::begin(blocks_), std::end(blocks_), 0.0);
  window_sum_ = 0;
  block_pos_ = 0;
  short_term_lufs_ = -70;
  lev_target_ = lev_gain_ = 1.0;
  n_ = 0;
  for (auto& h : hist_) std::fill(h.begin(), h.end(), 0.0f);
  hist_pos_ = 0;
  tail_max_ = 0;
  min_head_ = 0;
  min_size_ = 1;  // one wanted gain of 1: at rest
  min_val_[0] = 1.0f;
  min_at_[0] = -1;
  box_pos_ = 0;
  held_ = 1.0;
  std::fill(box_.begin(), box_.end(), 1.0f);
  box_sum_ = static_cast<double>(lookahead_);
  std::fill(delay_line_.begin(), delay_line_.end(), 0.0f);
  delay_pos_ = 0;
  lim_gain_ = 1.0f;
}

void MasterGuard::meter_and_level(float* chunk, int n) {
  for (int i = 0; i < n; ++i) {
    float* f = chunk + 2 * i;
    if (++meter_phase_ == kMeterStep) {
      meter_phase_ = 0;
      double l = highpass_[0].run(shelf_[0].run(f[0]));
      double r = highpass_[1].run(shelf_[1].run(f[1]));
      block_sum_ += l * l + r * r;
    }
    if (++block_fill_ == kMeterBlock) {
      window_sum_ += block_sum_ - blocks_[block_pos_];
      blocks_[block_pos_] = block_sum_;
      block_pos_ = (block_pos_ + 1) % meter_blocks_;
      block_sum_ = 0;
      block_fill_ = 0;
      if (block_pos_ == 0) {
        // Once per window the running sum is rebuilt, so rounding never accumulates.
        window_sum_ = 0;
        for (int b = 0; b < meter_blocks_; ++b) window_sum_ += blocks_[b];
      }
      double mean = std::max(0.0, window_sum_) / (double(kMeterBlock / kMeterStep) * meter_blocks_);
      short_term_lufs_ = mean > 1e-10 ? -0.691 + 10 * std::log10(mean) : -70;
      double over = short_term_lufs_ - s_.level_threshold_lufs;
      double cut = over > 0 ? std::min<double>(s_.level_max_cut_db, over * (1 - 1 / s_.level_ratio)) : 0;
      lev_target_ = db_to_gain(-cut);
      // Silence leaves the filters ringing down into denormals, which are slow on some processors.
      for (int c = 0; c < 2; ++c) {
        for (Biquad* b : {&shelf_[c], &highpass_[c]}) {
          if (std::fabs(b->z1) < 1e-25) b->z1 = 0;
          if (std::fabs(b->z2) < 1e-25) b->z2 = 0;
        }
      }
    }
    if (lev_gain_ == 1.0 && lev_target_ == 1.0) continue;
    lev_gain_ += (lev_target_ - lev_gain_) * (lev_target_ < lev_gain_ ? lev_attack_ : lev_release_);
    if (lev_target_ == 1.0 && lev_gain_ > 0.99999) lev_gain_ = 1.0;
    {
      const float g = static_cast<float>(lev_gain_);
      f[0] *= g;
      f[1] *= g;
    }
  }
}

float MasterGuard::true_peak(const float* hist) const {
  // hist[0] is the newest sample, hist[kTaps - 1] the oldest.
  float acc[4] = {0, 0, 0, 0};
  for (int i = 0; i < kTaps; ++i) {
    for (int p = 0; p < 4; ++p) acc[p] += h_[i][p] * hist[i];
  }
  float peak = std::fabs(hist[kTaps / 2]);
  for (int p = 0; p < kPhases; ++p) peak = std::max(peak, std::fabs(acc[p]));
  return peak;
}

void MasterGuard::limit(const float* chunk, float* out, int n) {
  // The interpolated points can exceed the local sample peak by at most tap_bound_; where even that
  // stays under the ceiling the filter is skipped, which is almost always for a calm mix.
  float chunk_max = 0;
  for (int i = 0; i < 2 * n; ++i) chunk_max = std::max(chunk_max, std::fabs(chunk[i]));
  const bool calm = std::max(chunk_max, tail_max_) * tap_bound_ <= ceiling_;
  const int cap = lookahead_ + 1;
  const bool at_rest = held_ == 1.0 && box_sum_ == lookahead_ && min_size_ == 1 &&
                       min_val_[static_cast<size_t>(min_head_)] == 1.0f;
  if (calm && at_rest) {
    // Nothing to decide: the chunk only passes through the delay line, and the history that the next
    // chunk's filter looks back into is kept.
    for (int i = std::max(0, n - kTaps); i < n; ++i) {
      for (int c = 0; c < 2; ++c)
        hist_[c][static_cast<size_t>(hist_pos_)] = hist_[c][static_cast<size_t>(hist_pos_ + kTaps)] =
            chunk[2 * i + c];
      hist_pos_ = hist_pos_ == 0 ? kTaps - 1 : hist_pos_ - 1;
    }
    n_ += n;
    min_at_[static_cast<size_t>(min_head_)] = n_ - 1;
    box_pos_ = (box_pos_ + n) % lookahead_;
    for (int done = 0; done < n;) {
      const int run = std::min(n - done, delay_ - delay_pos_);
      float* d = &delay_line_[static_cast<size_t>(2 * delay_pos_)];
      std::copy(d, d + 2 * run, out + 2 * done);
      std::copy(chunk + 2 * done, chunk + 2 * (done + run), d);
      done += run;
      delay_pos_ = delay_pos_ + run == delay_ ? 0 : delay_pos_ + run;
    }
    lim_gain_ = 1.0f;
  } else {
    for (int i = 0; i < n; ++i, ++n_) {
      float peak = 0;
      for (int c = 0; c < 2; ++c) {
        // Newest first: the ring is written backwards, twice, so kTaps values read contiguously.
        std::vector<float>& h = hist_[c];
        h[static_cast<size_t>(hist_pos_)] = h[static_cast<size_t>(hist_pos_ + kTaps)] = chunk[2 * i + c];
        if (!calm) peak = std::max(peak, true_peak(&h[static_cast<size_t>(hist_pos_)]));
      }
      hist_pos_ = hist_pos_ == 0 ? kTaps - 1 : hist_pos_ - 1;
      const float wanted = peak > ceiling_ ? ceiling_ / peak : 1.0f;

      // Smallest gain wanted over the look-ahead window (a monotonic queue).
      while (min_size_ > 0) {
        int back = min_head_ + min_size_ - 1;
        if (back >= cap) back -= cap;
        if (min_val_[static_cast<size_t>(back)] < wanted) break;
        --min_size_;
      }
      int slot = min_head_ + min_size_;
      if (slot >= cap) slot -= cap;
      min_val_[static_cast<size_t>(slot)] = wanted;
      min_at_[static_cast<size_t>(slot)] = n_;
      ++min_size_;
      if (min_at_[static_cast<size_t>(min_head_)] <= n_ - lookahead_) {
        min_head_ = min_head_ + 1 == cap ? 0 : min_head_ + 1;
        --min_size_;
      }
      const float window_min = min_val_[static_cast<size_t>(min_head_)];

      // Instant down, slow back up; the box average then turns the step into a ramp as long as the
      // look-ahead, every value of which already honours the peak it leads to.
      held_ = std::min<double>(window_min, held_ + (1.0 - held_) * release_);
      if (held_ > 0.99999) held_ = 1.0;  // back to exactly unity, so a calm mix passes bit for bit again
      const size_t b = static_cast<size_t>(box_pos_);
      box_sum_ += static_cast<double>(static_cast<float>(held_)) - box_[b];
      box_[b] = static_cast<float>(held_);
      box_pos_ = box_pos_ + 1 == lookahead_ ? 0 : box_pos_ + 1;
      if (box_pos_ == 0) {
        // Once round the ring the sum is rebuilt, so rounding never accumulates.
        box_sum_ = 0;
        for (float v : box_) box_sum_ += v;
      }
      lim_gain_ = std::min(1.0f, static_cast<float>(box_sum_ / lookahead_));

      float* d = &delay_line_[static_cast<size_t>(2 * delay_pos_)];
      out[2 * i] = d[0] * lim_gain_;
      out[2 * i + 1] = d[1] * lim_gain_;
      d[0] = chunk[2 * i];
      d[1] = chunk[2 * i + 1];
      delay_pos_ = delay_pos_ + 1 == delay_ ? 0 : delay_pos_ + 1;
    }
  }
  // The next chunk's first points look back kTaps - 1 samples into this one.
  float tail = 0;
  for (int i = std::max(0, n - (kTaps - 1)); i < n; ++i)
    tail = std::max({tail, std::fabs(chunk[2 * i]), std::fabs(chunk[2 * i + 1])});
  tail_max_ = n >= kTaps - 1 ? tail : std::max(tail, tail_max_);
}

void MasterGuard::process(float* inout, int frames) {
  float chunk[2 * kChunk];
  for (int done = 0; done < frames;) {
    int n = std::min(kChunk, frames - done);
    float* io = inout + 2 * done;
    std::copy(io, io + 2 * n, chunk);
    meter_and_level(chunk, n);
    limit(chunk, io, n);
    done += n;
  }
}

}  // namespace eng::audio
