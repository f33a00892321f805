#pragma once
// The master loudness guard: the last stage of the mix, there so that many overlapping sounds never
// reach a child's ear much louder than one. Two parts, both on linked stereo:
//  - a leveller that measures short-term loudness (K-weighted, over 800 ms) and slowly turns a
//    dense mix down towards `level_threshold_lufs`; a lone sound stays below the threshold and passes
//    untouched, so nothing pumps;
//  - a look-ahead limiter on true peaks (4x interpolated) that keeps every output sample and every
//    point between samples under `ceiling_db`, reaching its gain smoothly before the peak arrives.
// Everything is sized at construction: process() neither allocates nor locks, for the audio thread.
#include <cstdint>
#include <vector>

namespace eng::audio {

class MasterGuard {
 public:
  struct Settings {
    int rate = 48000;
    float ceiling_db = -1.0f;  // true peak, dBTP
    float lookahead_ms = 2.0f;
    float release_ms = 60.0f;
    float level_window_ms = 800.0f;  // the loudness meter's window, up to 3 s
    // A lone keypad note peaks near -9.5 LUFS in this window: the threshold lies just above it.
    float level_threshold_lufs = -8.5f;
    float level_ratio = 10.0f;       // above the threshold, 10 LU in give 1 LU out
    float level_max_cut_db = 20.0f;  // the leveller never turns down more than this
    float level_attack_ms = 250.0f;
    float level_release_ms = 1500.0f;
  };

  MasterGuard();
  explicit MasterGuard(const Settings& s);

  // Stereo interleaved, in place; the output is the input `latency_frames()` earlier, guarded.
  void process(float* inout, int frames);
  // Forgets every sound in flight (the app was paused); keeps the settings.
  void reset();

  int latency_frames() const { return delay_; }
  // Last short-term loudness measured (LUFS; -70 for silence) and the gains now applied.
  double short_term_lufs() const { return short_term_lufs_; }
  float leveller_gain() const { return static_cast<float>(lev_gain_); }
  float limiter_gain() const { return lim_gain_; }

 private:
  static constexpr int kTaps = 12;         // interpolation filter length per phase
  static constexpr int kPhases = 3;        // points between two samples (4x)
  static constexpr int kMeterBlock = 480;  // 10 ms
  // The meter hears every fourth sample: plenty for a loudness over most of a second, at a quarter
  // of the cost.
  static constexpr int kMeterStep = 4;
  static constexpr int kMaxMeterBlocks = 300;  // 3 s
  static constexpr int kChunk = 16;

  struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double z1 = 0, z2 = 0;
    double run(double x) {
      double y = b0 * x + z1;
      z1 = b1 * x - a1 * y + z2;
      z2 = b2 * x - a2 * y;
      return y;
    }
  };

  void meter_and_level(float* chunk, int n);
  float true_peak(const float* hist) const;
  void limit(const float* chunk, float* out, int n);

  Settings s_;
  float ceiling_ = 0.891f;
  float tap_bound_ = 1.0f;  // max over phases of the sum of |taps|: true peak <= bound * local max
  // Taps by sample, then by phase (a fourth lane of zeros), so the three points add up side by side.
  alignas(16) float h_[kTaps][4] = {};
  int lookahead_ = 96;
  int delay_ = 101;

  // Meter and leveller.
  Biquad shelf_[2], highpass_[2];
  double block_sum_ = 0;
  int block_fill_ = 0;
  int meter_phase_ = 0;
  double blocks_[kMaxMeterBlocks] = {};
  int meter_blocks_ = 100;
  double window_sum_ = 0;
  int block_pos_ = 0;
  double short_term_lufs_ = -70;
  double lev_target_ = 1.0;
  double lev_gain_ = 1.0;  // double, as the limiter's held gain: a float stalls short of 1
  double lev_attack_ = 0, lev_release_ = 0;

  // Limiter. Rings indexed by the running frame count.
  int64_t n_ = 0;
  std::vector<float> hist_[2];  // last kTaps samples per channel, written twice for contiguous reads
  int hist_pos_ = 0;
  float tail_max_ = 0;          // max |sample| of the last kTaps - 1 frames before this chunk
  std::vector<float> min_val_;  // monotonic queue of the gains wanted over the look-ahead window
  std::vector<int64_t> min_at_;
  int min_head_ = 0, min_size_ = 0;
  double held_ = 1.0;       // the wanted gain after release smoothing (double: a float stalls short of 1)
  std::vector<float> box_;  // the last `lookahead_` held gains, averaged into the applied gain
  double box_sum_ = 0;
  int box_pos_ = 0;
  std::vector<float> delay_line_;  // stereo, `delay_` frames
  int delay_pos_ = 0;
  double release_ = 0;
  float lim_gain_ = 1.0f;
};

}  // namespace eng::audio
