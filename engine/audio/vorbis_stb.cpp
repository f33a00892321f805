/*
 * Decodes Ogg Vorbis through stb_vorbis, from memory or from a file. Both openers pass the
 * library's handle to wrap, which turns a null handle into a null stream and otherwise gives it to
 * a StbVorbisStream to own and close. The layout is read once at construction and then served from
 * fields.
 */
#include "engine/audio/vorbis.h"

#include <climits>

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

namespace eng::audio {
namespace {

class StbVorbisStream final : public VorbisStream {
 public:
  explicit StbVorbisStream(stb_vorbis* v) : v_(v) {
    const stb_vorbis_info info = stb_vorbis_get_info(v_);
    channels_ = info.channels;
    rate_ = static_cast<int>(info.sample_rate);
    frames_ = stb_vorbis_stream_length_in_samples(v_);
  }
  ~StbVorbisStream() override { stb_vorbis_close(v_); }

  int channels() const override { return channels_; }
  int rate() const override { return rate_; }
  int64_t frames() const override { return frames_; }

  long read(float* dst, long max_frames) override {
    if (max_frames <= 0) return 0;
    // The library takes the buffer size in floats as an int but returns frames. The cap keeps the
    // product within an int for mono and stereo.
    const long floats = std::min<long>(max_frames, INT_MAX / 2) * channels_;
    const int got = stb_vorbis_get_samples_float_interleaved(v_, channels_, dst, static_cast<int>(floats));
    if (got > 0) return got;
    // The end of the data and a broken packet both read as nothing; only the error tells them apart.
    const int error = stb_vorbis_get_error(v_);
    return error == VORBIS__no_error || error == VORBIS_need_more_data ? 0 : -1;
  }

  bool seek(int64_t frame) override {
    // The library seeks by unsigned sample number, so a frame outside that range would wrap round
    // to a wrong place.
    if (frame < 0 || frame > UINT_MAX) return false;
    return stb_vorbis_seek(v_, static_cast<unsigned>(frame)) != 0;
  }

 private:
  stb_vorbis* v_;
  int channels_ = 0;
  int rate_ = 0;
  int64_t frames_ = 0;
};

std::unique_ptr<VorbisStream> wrap(stb_vorbis* v) {
  if (!v) return nullptr;
  auto s = std::make_unique<StbVorbisStream>(v);
  // The stream already owns the handle here, so returning null also closes it.
  if (s->channels() < 1 || s->rate() < 1) return nullptr;
  return s;
}

}  // namespace

std::unique_ptr<VorbisStream> open_stb_vorbis(std::span<const std::byte> bytes) {
  // The library takes the length as an int, so a larger span cannot be described to it.
  if (bytes.empty() || bytes.size() > INT_MAX) return nullptr;
  int error = 0;
  return wrap(stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                     static_cast<int>(bytes.size()), &error, nullptr));
}

std::unique_ptr<VorbisStream> open_stb_vorbis_file(const std::string& path) {
  int error = 0;
  return wrap(stb_vorbis_open_filename(path.c_str(), &error, nullptr));
}

}  // namespace eng::audio
