/*
 * Adapts a libsamplerate state to the RateConverter interface. The factory refuses a bad ratio,
 * creates the state and passes it to a converter, which owns it until destruction. Each process
 * call describes one pair of buffers to the library and reports the frames used and made.
 */
#include <samplerate.h>

#include "engine/audio/resample.h"
#include "engine/io/log.h"

namespace eng::audio {
namespace {

class SrcConverter final : public RateConverter {
 public:
  SrcConverter(SRC_STATE* state, double ratio) : state_(state), ratio_(ratio) {}
  ~SrcConverter() override { src_delete(state_); }

  Step process(const float* in, long in_frames, float* out, long out_frames, bool end) override {
    SRC_DATA d{};
    d.data_in = in;
    d.input_frames = in_frames;
    d.data_out = out;
    d.output_frames = out_frames;
    d.src_ratio = ratio_;
    d.end_of_input = end ? 1 : 0;
    // A failure is logged and comes back as a Step of zeros, which by itself looks the same as a
    // call that made no progress.
    if (int err = src_process(state_, &d); err != 0) {
      eng::log_line(std::string("audio: resampling failed: ") + src_strerror(err));
      return {};
    }
    return {d.input_frames_used, d.output_frames_gen};
  }
  void reset() override { src_reset(state_); }

 private:
  SRC_STATE* state_;
  double ratio_;
};

}  // namespace

std::unique_ptr<RateConverter> make_libsamplerate_converter(int channels, double ratio,
                                                            ResampleQuality quality) {
  // src_new is not given the ratio, so it is checked here; a channel count the library refuses
  // shows up as a null state below.
  if (src_is_valid_ratio(ratio) == 0) return nullptr;
  int err = 0;
  SRC_STATE* state =
      src_new(quality == ResampleQuality::fast ? SRC_SINC_FASTEST : SRC_SINC_MEDIUM_QUALITY, channels, &err);
  if (!state) {
    eng::log_line(std::string("audio: resampler: ") + src_strerror(err));
    return nullptr;
  }
  return std::make_unique<SrcConverter>(state, ratio);
}

}  // namespace eng::audio
