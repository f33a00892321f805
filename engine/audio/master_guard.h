#pragma once
// The master loudness guard: the last stage of the mix, there so that many overlapping sounds never
// reach a child's ear much louder than one. Two parts, both on linked stereo:
//  - a leveller that measures short-term loudness (K-weighted, over 800 ms) and slowly turns a
//    dense mix down towards `level_threshold_lufs`; a lone sound stays below the threshold and passes
//    untouched, so nothing pumps;
//  - a look-ahead limiter on true peaks (8x interpolated) that keeps every output sample and every
//    point between samples under `ceiling_db`, reaching its gain smoothly before the peak arrives.
// The work runs in segments of 16 frames: the limiter decides one gain per segment boundary and
// ramps linearly between them, so the per-frame work is a handful of straight loops.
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

  // Stereo interleaved, in place, any number of frames; the output is the input `latency_frames()`
  // earlier, guarded. The result does not depend on how the frames are split between calls.
  void process(float* inout, int frames);
  // Forgets every sound in flight (the app was paused); keeps the settings.
  void reset();

  int latency_frames() const { return delay_; }
  // Last short-term loudness measured (LUFS; -70 for silence) and the gains now applied.
  double short_term_lufs() const { return short_term_lufs_; }
  float leveller_gain() const { return static_cast<float>(lev_gain_); }
  float limiter_gain() const { return lim_gain_; }

 private:
  // The detector: 8x interpolation with a long full-band filter, so that what it reads between the
  // samples agrees with a fine meter right up to the top of the audible band.
  static constexpr int kTaps = 48;           // interpolation filter length per phase
  static constexpr int kOver = 8;            // points per sample
  static constexpr int kPhases = kOver - 1;  // points between two samples
  static constexpr int kHalf = kTaps / 2;    // the detector answers for the interval kHalf frames back
  static constexpr int kSeg = 16;            // frames per segment
  static_assert(kTaps % 2 == 0);
  // Segments whose frames the filter reaches back into, this one included.
  static constexpr int kReachSegs = (kTaps - 1 + kSeg - 1) / kSeg + 1;
  // The detector's view holds the filter's reach back and a batch of segments after it, so the
  // history moves to the front only once per batch.
  static constexpr int kBatch = 8;
  static constexpr int kView = kTaps - 1 + kBatch * kSeg;  // frames
  static constexpr int kMeterBlock = 480;                  // 10 ms
  // The meter hears every fourth sample: plenty for a loudness over most of a second, at a quarter
  // of the cost.
  static constexpr int kMeterStep = 4;
  static constexpr int kMaxMeterBlocks = 300;  // 3 s
  static_assert(kMeterBlock % kSeg == 0 && kSeg % kMeterStep == 0);

  // One filter section's coefficients; both channels share them and keep their own state.
  struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  };

  void run_segment(float* seg);
  void meter(const float* seg);
  void level(float* __restrict seg, float* __restrict view);
  float segment_peak(const float* w);
  void group_peaks(const float* w, int q, float (&peaks)[4]) const;
  void decide_gain(float peak);
  void emit(float* __restrict out, int64_t first, int at, int n);

  Settings s_;
  float ceiling_ = 0.891f;
  float tap_bound_ = 1.0f;  // max over phases of the sum of |taps|: true peak <= bound * local max
  // Taps by sample (newest first), then by phase, each four times over: four values of the
  // segment (two frames, both channels) are interpolated side by side.
  alignas(16) float h_[kTaps][kPhases][4] = {};
  // How far the interpolated points can stray from the straight line between their two samples:
  // at most bound_[0] * max|x| + bound_[1] * max|x' - x| + bound_[2] * max|x'' - 2x' + x| over the
  // filter's reach.
  float bound_[3] = {};
  int segs_ahead_ = 6;  // the look-ahead in segments
  int delay_ = 0;       // frames from input to output

  // Meter and leveller.
  Biquad shelf_, highpass_;
  // Filter state by channel: the shelf's two, then the low cut's two.
  alignas(16) double shelf_z1_[2] = {}, shelf_z2_[2] = {}, cut_z1_[2] = {}, cut_z2_[2] = {};
  double block_sum_ = 0;
  int block_segs_ = 0;
  double blocks_[kMaxMeterBlocks] = {};
  int meter_blocks_ = 100;
  double window_sum_ = 0;
  int block_pos_ = 0;
  double short_term_lufs_ = -70;
  double lev_target_ = 1.0;
  double lev_gain_ = 1.0;
  double lev_attack_ = 0, lev_release_ = 0;
  // (1 - coefficient)^(f + 1) for frame f of a segment, twice over for the two channels.
  alignas(16) float attack_pow_[2 * kSeg] = {};
  alignas(16) float release_pow_[2 * kSeg] = {};
  double attack_seg_ = 1, release_seg_ = 1;  // the same over a whole segment

  // Limiter.
  int64_t n_ = 0;  // frames taken in so far
  // The detector's view: kTaps - 1 frames of history, then up to kBatch segments.
  alignas(16) float view_[2 * kView] = {};
  int view_segs_ = 0;  // segments in the view after the history
  // Per segment, the largest |x|, |x' - x| and |x'' - 2x' + x| over its frames (one running
  // maximum per vector lane), for the last kReachSegs segments.
  alignas(16) float reach_max_[kReachSegs][3][4] = {};
  int reach_pos_ = 0;
  std::vector<float> peaks_;  // the last segs_ahead_ + 1 segment peaks
  std::vector<double> held_;  // the last segs_ahead_ held gains, averaged into a boundary's gain
  int peak_pos_ = 0, held_pos_ = 0;
  int rest_ = 0;                // segments in a row that were calm and left the held gain at unity
  double held_now_ = 1.0;       // the wanted gain after release smoothing
  double release_seg_lim_ = 1;  // what is left of the distance to unity after one segment's release
  float gain_from_ = 1.0f, gain_to_ = 1.0f;  // the two boundary gains of the segment being output
  alignas(16) float ramp_[2 * kSeg] = {};    // f / kSeg for frame f, twice over
  std::vector<float> line_;                  // stereo ring of levelled frames, a power of two long
  int64_t line_mask_ = 0;
  float lim_gain_ = 1.0f;
};

}  // namespace eng::audio
