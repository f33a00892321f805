#include "engine/audio/master_guard.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace eng::audio {
namespace {

// Per-sample smoothing coefficient of a one-pole filter with time constant `ms`.
double one_pole(float ms, int rate) {
  return ms <= 0 ? 1.0 : 1.0 - std::exp(-1000.0 / (double(ms) * rate));
}

double bessel_i0(double x) {
  double sum = 1, term = 1;
  for (int k = 1; k < 40; ++k) {
    term *= (x / (2 * k)) * (x / (2 * k));
    sum += term;
  }
  return sum;
}

double db_to_gain(double db) {
  return std::pow(10.0, db / 20.0);
}

// The loops below run over whole groups of four floats, with one running maximum per lane, so that
// the compiler turns them into vector code at the project's optimisation level.
constexpr int kLanes = 4;

inline float max_of(const float (&m)[kLanes]) {
  const float a = m[0] > m[1] ? m[0] : m[1], b = m[2] > m[3] ? m[2] : m[3];
  return a > b ? a : b;
}

// The largest f(q) for q in [from, to), both multiples of kLanes apart.
template <class F>
inline float lanes_max(int from, int to, F f) {
  float m[kLanes] = {0, 0, 0, 0};
  for (int q = from; q < to; q += kLanes) {
    for (int k = 0; k < kLanes; ++k) {
      const float v = f(q + k);
      m[k] = m[k] > v ? m[k] : v;
    }
  }
  return max_of(m);
}

}  // namespace

MasterGuard::MasterGuard() : MasterGuard(Settings{}) {}

MasterGuard::MasterGuard(const Settings& s) : s_(s) {
  const double rate = s_.rate;
  // A hair under the ceiling: the applied gain moves between two samples, the detector sees each alone.
  ceiling_ = static_cast<float>(db_to_gain(s_.ceiling_db - 0.15));
  const int lookahead = std::max(8, static_cast<int>(std::lround(s_.lookahead_ms * 1e-3 * rate)));
  segs_ahead_ = (lookahead + kSeg - 1) / kSeg;
  // A frame's gain ramps between the two boundaries of its segment; the later one is known once the
  // detector is segs_ahead_ segments further on, and the detector itself trails the input by kHalf.
  delay_ = (segs_ahead_ + 1) * kSeg + kHalf;
  release_seg_lim_ = std::pow(1.0 - one_pole(s_.release_ms, s_.rate), kSeg);
  meter_blocks_ = std::clamp(static_cast<int>(std::lround(s_.level_window_ms * 1e-3 * rate / kMeterBlock)), 1,
                             kMaxMeterBlocks);
  lev_attack_ = one_pole(s_.level_attack_ms, s_.rate);
  lev_release_ = one_pole(s_.level_release_ms, s_.rate);
  for (int f = 0; f < kSeg; ++f) {
    attack_pow_[2 * f] = attack_pow_[2 * f + 1] = static_cast<float>(std::pow(1.0 - lev_attack_, f + 1));
    release_pow_[2 * f] = release_pow_[2 * f + 1] = static_cast<float>(std::pow(1.0 - lev_release_, f + 1));
    ramp_[2 * f] = ramp_[2 * f + 1] = static_cast<float>(f) / kSeg;
  }
  attack_seg_ = std::pow(1.0 - lev_attack_, kSeg);
  release_seg_ = std::pow(1.0 - lev_release_, kSeg);

  // 8x interpolation: sinc up to Nyquist under a Kaiser window, each phase scaled to unit gain at DC.
  constexpr double kPi = 3.14159265358979323846;
  constexpr double kWindowShape = 5.0;  // Kaiser's beta: flat far enough up for the top octave
  const double half = kTaps / 2 + 0.5;
  tap_bound_ = 1.0f;
  for (int p = 0; p < kPhases; ++p) {
    double f = double(p + 1) / kOver;
    double sum = 0, abs_sum = 0;
    double taps[kTaps];
    for (int i = 0; i < kTaps; ++i) {
      // Tap i weighs the sample i steps back; the point lies kHalf - f steps back.
      const double d = i - kHalf + f;
      const double sinc = std::fabs(d) < 1e-12 ? 1.0 : std::sin(kPi * d) / (kPi * d);
      const double r = d / half;
      taps[i] =
          sinc * bessel_i0(kWindowShape * std::sqrt(std::max(0.0, 1 - r * r))) / bessel_i0(kWindowShape);
      sum += taps[i];
    }
    for (int i = 0; i < kTaps; ++i) {
      const float tap = static_cast<float>(taps[i] / sum);
      std::fill(std::begin(h_[i][p]), std::end(h_[i][p]), tap);
      abs_sum += std::fabs(taps[i] / sum);
    }
    tap_bound_ = std::max(tap_bound_, static_cast<float>(abs_sum));

    // The point minus the straight line between its two samples is a filter e over the reach;
    // summing by parts twice turns e . x into end terms on x and x' and a sum on x'', whose
    // weights bound how far the point can leave the line.
    double e[kTaps];
    for (int k = 0; k < kTaps; ++k) e[k] = h_[kTaps - 1 - k][p][0];  // oldest first
    e[kHalf - 1] -= 1 - f;
    e[kHalf] -= f;
    int len = kTaps;
    for (int r = 0; r < 2; ++r) {
      for (int k = 1; k < len; ++k) e[k] += e[k - 1];
      bound_[r] = std::max(bound_[r], static_cast<float>(std::fabs(e[len - 1])));
      --len;
    }
    double rest = 0;
    for (int k = 0; k < len; ++k) rest += std::fabs(e[k]);
    bound_[2] = std::max(bound_[2], static_cast<float>(rest));
  }
  // Headroom for the rounding of the float sums over kTaps samples.
  bound_[0] += 1e-4f;

  // K-weighting: the high shelf of the head and the low cut, at the meter's rate.
  const double meter_rate = rate / kMeterStep;
  double k = std::tan(kPi * 1681.974450955533 / meter_rate);
  double q = 0.7071752369554196;
  const double vh = std::pow(10.0, 3.999843853973347 / 20.0);
  const double vb = std::pow(vh, 0.4996667741545416);
  double a0 = 1 + k / q + k * k;
  shelf_.b0 = (vh + vb * k / q + k * k) / a0;
  shelf_.b1 = 2 * (k * k - vh) / a0;
  shelf_.b2 = (vh - vb * k / q + k * k) / a0;
  shelf_.a1 = 2 * (k * k - 1) / a0;
  shelf_.a2 = (1 - k / q + k * k) / a0;
  k = std::tan(kPi * 38.13547087602444 / meter_rate);
  q = 0.5003270373238773;
  a0 = 1 + k / q + k * k;
  highpass_.b0 = 1;
  highpass_.b1 = -2;
  highpass_.b2 = 1;
  highpass_.a1 = 2 * (k * k - 1) / a0;
  highpass_.a2 = (1 - k / q + k * k) / a0;

  peaks_.assign(static_cast<size_t>(segs_ahead_ + 1), 0.0f);
  held_.assign(static_cast<size_t>(segs_ahead_), 1.0);
  int64_t cap = 1;
  while (cap < delay_ + kSeg) cap *= 2;
  line_.assign(static_cast<size_t>(2 * cap), 0.0f);
  line_mask_ = cap - 1;
  reset();
}

void MasterGuard::reset() {
  for (double* z : {shelf_z1_, shelf_z2_, cut_z1_, cut_z2_}) z[0] = z[1] = 0;
  block_sum_ = 0;
  block_segs_ = 0;
  std::fill(std::begin(blocks_), std::end(blocks_), 0.0);
  window_sum_ = 0;
  block_pos_ = 0;
  short_term_lufs_ = -70;
  lev_target_ = lev_gain_ = 1.0;
  n_ = 0;
  std::fill(std::begin(view_), std::end(view_), 0.0f);
  view_segs_ = 0;
  for (auto& seg : reach_max_) {
    for (auto& lanes : seg) std::fill(std::begin(lanes), std::end(lanes), 0.0f);
  }
  reach_pos_ = 0;
  std::fill(peaks_.begin(), peaks_.end(), 0.0f);
  std::fill(held_.begin(), held_.end(), 1.0);
  peak_pos_ = held_pos_ = 0;
  rest_ = segs_ahead_ + 2;  // nothing in flight: at rest
  held_now_ = 1.0;
  gain_from_ = gain_to_ = 1.0f;
  std::fill(line_.begin(), line_.end(), 0.0f);
  lim_gain_ = 1.0f;
}

void MasterGuard::meter(const float* seg) {
  // Both channels side by side in the two lanes of one vector, the state in registers.
  using Pair = double __attribute__((vector_size(16)));
  const Biquad sh = shelf_, hp = highpass_;
  Pair s1 = {shelf_z1_[0], shelf_z1_[1]}, s2 = {shelf_z2_[0], shelf_z2_[1]};
  Pair h1 = {cut_z1_[0], cut_z1_[1]}, h2 = {cut_z2_[0], cut_z2_[1]};
  Pair acc = {0, 0};
  for (int f = kMeterStep - 1; f < kSeg; f += kMeterStep) {
    const Pair x = {seg[2 * f], seg[2 * f + 1]};
    const Pair y = sh.b0 * x + s1;
    s1 = sh.b1 * x - sh.a1 * y + s2;
    s2 = sh.b2 * x - sh.a2 * y;
    const Pair z = hp.b0 * y + h1;
    h1 = hp.b1 * y - hp.a1 * z + h2;
    h2 = hp.b2 * y - hp.a2 * z;
    acc += z * z;
  }
  for (int c = 0; c < 2; ++c) {
    shelf_z1_[c] = s1[c];
    shelf_z2_[c] = s2[c];
    cut_z1_[c] = h1[c];
    cut_z2_[c] = h2[c];
  }
  const double sum = acc[0] + acc[1];
  block_sum_ += sum;
  if (++block_segs_ < kMeterBlock / kSeg) return;

  window_sum_ += block_sum_ - blocks_[block_pos_];
  blocks_[block_pos_] = block_sum_;
  block_pos_ = (block_pos_ + 1) % meter_blocks_;
  block_sum_ = 0;
  block_segs_ = 0;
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
  for (double* z : {shelf_z1_, shelf_z2_, cut_z1_, cut_z2_}) {
    for (int c = 0; c < 2; ++c) {
      if (std::fabs(z[c]) < 1e-25) z[c] = 0;
    }
  }
}

void MasterGuard::level(float* __restrict seg, float* __restrict view) {
  if (lev_gain_ == 1.0 && lev_target_ == 1.0) {
    std::copy(seg, seg + 2 * kSeg, view);
    return;
  }
  // The one-pole approach to the target, written out: gain(f) = target + (gain - target) * q^(f + 1).
  const bool down = lev_target_ < lev_gain_;
  const float* __restrict pw = down ? attack_pow_ : release_pow_;
  const float target = static_cast<float>(lev_target_);
  const float dist = static_cast<float>(lev_gain_ - lev_target_);
  for (int q = 0; q < 2 * kSeg; ++q) view[q] = seg[q] *= target + dist * pw[q];
  lev_gain_ = lev_target_ + (lev_gain_ - lev_target_) * (down ? attack_seg_ : release_seg_);
  // Arrived: exactly unity again, so a calm mix passes bit for bit; or exactly on a held target, so
  // the distance never shrinks into denormals.
  if (lev_target_ == 1.0 && lev_gain_ > 0.99999) lev_gain_ = 1.0;
  if (std::fabs(lev_gain_ - lev_target_) < 1e-9) lev_gain_ = lev_target_;
}

void MasterGuard::group_peaks(const float* w, int q, float (&peaks)[kLanes]) const {
  // Values q to q + 3 of the segment (two frames, both channels) side by side in one vector, a
  // running sum per phase in registers. The newest sample of each value's reach lies kTaps - 1
  // frames on; the taps run newest first.
  using Quad = float __attribute__((vector_size(16)));
  const float* x = w + q + 2 * (kTaps - 1);
  Quad acc[kPhases] = {};
  for (int i = 0; i < kTaps; ++i) {
    Quad xi;
    std::memcpy(&xi, x - 2 * i, sizeof xi);
#pragma GCC unroll 8
    for (int p = 0; p < kPhases; ++p) {
      Quad tap;
      std::memcpy(&tap, h_[i][p], sizeof tap);
      acc[p] += tap * xi;
    }
  }
  Quad peak = {0, 0, 0, 0};
#pragma GCC unroll 8
  for (int p = 0; p < kPhases; ++p) {
    const Quad v = acc[p] < 0 ? -acc[p] : acc[p];
    peak = peak > v ? peak : v;
  }
  std::memcpy(peaks, &peak, sizeof peak);
}

float MasterGuard::segment_peak(const float* w) {
  // The loudest sample of the segment and the loudest point between it and the next, either channel.
  // The new frames' largest values and differences join those of the segments before, which
  // together cover the filter's reach.
  const float* x = w + 2 * (kTaps - 1);
  float level[kLanes] = {0, 0, 0, 0}, step[kLanes] = {0, 0, 0, 0}, bend[kLanes] = {0, 0, 0, 0};
  for (int q = 0; q < 2 * kSeg; q += kLanes) {
    for (int k = 0; k < kLanes; ++k) {
      const float v = x[q + k], before = x[q + k - 2], earlier = x[q + k - 4];
      const float l = std::fabs(v), s = std::fabs(v - before), b = std::fabs(v - 2 * before + earlier);
      level[k] = level[k] > l ? level[k] : l;
      step[k] = step[k] > s ? step[k] : s;
      bend[k] = bend[k] > b ? bend[k] : b;
    }
  }
  float(&now)[3][kLanes] = reach_max_[reach_pos_];
  std::copy(level, level + kLanes, now[0]);
  std::copy(step, step + kLanes, now[1]);
  std::copy(bend, bend + kLanes, now[2]);
  reach_pos_ = reach_pos_ + 1 == kReachSegs ? 0 : reach_pos_ + 1;
  float m[3];
  for (int r = 0; r < 3; ++r) {
    float lanes[kLanes] = {0, 0, 0, 0};
    for (const auto& seg : reach_max_) {
      for (int k = 0; k < kLanes; ++k) lanes[k] = lanes[k] > seg[r][k] ? lanes[k] : seg[r][k];
    }
    m[r] = max_of(lanes);
  }
  // No point can exceed the local sample peak by more than the taps add up to.
  if (m[0] * tap_bound_ <= ceiling_) return m[0];

  // Cheaper bounds first: each point lies within `reach` of the straight line between its two
  // samples, and that line peaks at its first or last point. Only intervals whose bound reaches past
  // both the ceiling and what the segment surely holds need their points worked out.
  const float reach = bound_[0] * m[0] + bound_[1] * m[1] + bound_[2] * m[2];
  const float* a = w + 2 * (kHalf - 1);  // each interval's older sample
  float line[2 * kSeg];
  float sample_lanes[kLanes] = {0, 0, 0, 0}, line_lanes[kLanes] = {0, 0, 0, 0};
  for (int q = 0; q < 2 * kSeg; q += kLanes) {
    for (int k = 0; k < kLanes; ++k) {
      const float v = a[q + k], d = a[q + k + 2] - v;
      const float first = std::fabs(v + (1.0f / kOver) * d), last = std::fabs(v + (1.0f - 1.0f / kOver) * d);
      const float l = first > last ? first : last, s = std::fabs(v);
      line[q + k] = l;
      sample_lanes[k] = sample_lanes[k] > s ? sample_lanes[k] : s;
      line_lanes[k] = line_lanes[k] > l ? line_lanes[k] : l;
    }
  }
  const float sample_max = max_of(sample_lanes), line_max = max_of(line_lanes);
  const float surely = std::max(sample_max, line_max - reach);
  const float skip_below = std::max(surely, ceiling_) - reach;
  float peak = sample_max;
  if (line_max <= skip_below) return peak;
  for (int q = 0; q < 2 * kSeg; q += kLanes) {
    bool wanted = false;
    for (int k = 0; k < kLanes; ++k) wanted |= line[q + k] > skip_below;
    if (!wanted) continue;
    float points[kLanes];
    group_peaks(w, q, points);
    peak = std::max(peak, max_of(points));
  }
  return peak;
}

void MasterGuard::decide_gain(float peak) {
  const int n = segs_ahead_;
  // At rest (every peak in reach under the ceiling, every held gain unity) a calm segment changes
  // nothing: whatever under the ceiling the ring holds acts the same.
  const bool calm = peak <= ceiling_;
  if (calm && rest_ > n + 1) return;
  peaks_[static_cast<size_t>(peak_pos_)] = peak;
  peak_pos_ = peak_pos_ == n ? 0 : peak_pos_ + 1;
  // A boundary's gain covers the segments on both sides of it; a held gain covers every boundary
  // of the look-ahead after it.
  float loudest = 0;
  for (float p : peaks_) loudest = std::max(loudest, p);
  const double wanted = loudest > ceiling_ ? double(ceiling_) / loudest : 1.0;
  // Instant down, slow back up, and exactly back to unity so a calm mix passes bit for bit again.
  double released = 1.0 - (1.0 - held_now_) * release_seg_lim_;
  if (released > 0.99999) released = 1.0;
  held_now_ = std::min(wanted, released);
  held_[static_cast<size_t>(held_pos_)] = held_now_;
  held_pos_ = held_pos_ + 1 == n ? 0 : held_pos_ + 1;
  rest_ = calm && held_now_ == 1.0 ? rest_ + 1 : 0;
  // The average turns a step into a ramp as long as the look-ahead, every value of which already
  // honours the peak it leads to.
  double sum = 0;
  for (double v : held_) sum += v;
  gain_from_ = gain_to_;
  gain_to_ = std::min(1.0f, static_cast<float>(sum / n));
}

void MasterGuard::run_segment(float* seg) {
  meter(seg);
  if (view_segs_ == kBatch) {
    std::copy(view_ + 2 * kBatch * kSeg, view_ + 2 * kView, view_);
    view_segs_ = 0;
  }
  float* w = view_ + 2 * kSeg * view_segs_++;
  level(seg, w + 2 * (kTaps - 1));
  decide_gain(segment_peak(w));
}

void MasterGuard::emit(float* __restrict out, int64_t first, int at, int n) {
  const float g0 = gain_from_, dg = gain_to_ - gain_from_;
  const bool unity = dg == 0 && g0 == 1.0f;
  const int64_t cap = line_mask_ + 1;
  for (int done = 0; done < n;) {
    const int64_t slot = (first + done) & line_mask_;
    const int run = static_cast<int>(std::min<int64_t>(n - done, cap - slot));
    const float* __restrict src = &line_[static_cast<size_t>(2 * slot)];
    float* __restrict dst = out + 2 * done;
    const float* __restrict r = ramp_ + 2 * (at + done);
    if (unity) {
      std::copy(src, src + 2 * run, dst);
    } else if (run == kSeg) {
      for (int q = 0; q < 2 * kSeg; ++q) dst[q] = src[q] * (g0 + dg * r[q]);
    } else {
      for (int q = 0; q < 2 * run; ++q) dst[q] = src[q] * (g0 + dg * r[q]);
    }
    done += run;
  }
  lim_gain_ = g0 + dg * ramp_[2 * (at + n - 1)];
}

void MasterGuard::process(float* inout, int frames) {
  for (int done = 0; done < frames;) {
    const int at = static_cast<int>(n_ % kSeg);
    const int n = std::min(kSeg - at, frames - done);
    float* io = inout + 2 * done;
    // Segments start on multiples of kSeg frames, and so do runs of the ring: no wrap inside one.
    std::copy(io, io + 2 * n, &line_[static_cast<size_t>(2 * (n_ & line_mask_))]);
    // The frame leaving now is `delay_` older; its segment's two boundary gains are both known.
    emit(io, n_ - delay_, at, n);
    n_ += n;
    done += n;
    if (at + n == kSeg) run_segment(&line_[static_cast<size_t>(2 * ((n_ - kSeg) & line_mask_))]);
  }
}

}  // namespace eng::audio
