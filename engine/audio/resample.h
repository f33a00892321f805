#pragma once
// Sample-rate conversion of interleaved float audio, whole or streamed. The desktop converts with
// libsamplerate; the web build, which lacks it, with the windowed-sinc converter here. Both are built
// on the desktop so that tests can compare them.
#include <memory>

namespace eng::audio {

enum class ResampleQuality { fast, medium };
enum class Resampler { libsamplerate, sinc };

#if DINDOLO_WEB
inline constexpr Resampler kDefaultResampler = Resampler::sinc;
#else
inline constexpr Resampler kDefaultResampler = Resampler::libsamplerate;
#endif

class RateConverter {
 public:
  virtual ~RateConverter() = default;
  struct Step {
    long used = 0;  // input frames taken
    long made = 0;  // output frames written
  };
  // Output frame j lines up with input time j / ratio. With `end`, the input is over: the filter's tail
  // is flushed with silence after it.
  virtual Step process(const float* in, long in_frames, float* out, long out_frames, bool end) = 0;
  // Forgets every frame seen, as after a seek.
  virtual void reset() = 0;
};

// ratio = output rate / input rate. Null for a ratio or channel count the converter cannot take.
std::unique_ptr<RateConverter> make_rate_converter(int channels, double ratio, ResampleQuality quality,
                                                   Resampler which = kDefaultResampler);

std::unique_ptr<RateConverter> make_sinc_converter(int channels, double ratio, ResampleQuality quality);
#if !DINDOLO_WEB
std::unique_ptr<RateConverter> make_libsamplerate_converter(int channels, double ratio,
                                                            ResampleQuality quality);
#endif

}  // namespace eng::audio
