#pragma once
// Long Ogg sounds are not decoded whole: each playback reads the file through a cursor that decodes
// ahead into a ring. The mixer only reads the ring; a feeder (a thread, or the game thread when
// headless) keeps it topped up.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng::audio {

class RateConverter;
class VorbisStream;

struct StreamInfo {
  std::string path;
  int channels = 1;
  int rate = 0;
  int64_t frames = 0;  // at the mixer's rate
};

// Checks that the file is a complete, readable Ogg Vorbis stream and reads its layout.
std::optional<StreamInfo> probe_ogg_file(const std::string& path, std::string_view what);

class StreamCursor {
 public:
  // A cursor plays a timeline of `cycle` frames: the file's audio, then silence up to `cycle` (a group
  // track waiting for the longest track), over and over when `loop`. It begins at frame `start`.
  static std::unique_ptr<StreamCursor> open(const StreamInfo& info, int64_t start, int64_t cycle, bool loop);
  ~StreamCursor();
  StreamCursor(const StreamCursor&) = delete;
  StreamCursor& operator=(const StreamCursor&) = delete;

  int channels() const { return channels_; }

  // Producer: decodes until the ring is full or the timeline is over.
  void fill();

  // Consumer: up to n frames from the read position, in at most two runs (the ring wraps).
  struct Runs {
    const float* a = nullptr;
    int64_t na = 0;
    const float* b = nullptr;
    int64_t nb = 0;
  };
  Runs peek(int64_t n) const;
  // Advances the read position by n even past what was written: a late feeder costs a gap but never
  // shifts the cursor against the others of its group.
  void consume(int64_t n);

  static constexpr int64_t kRingFrames = 16384;
  static constexpr int64_t kPrefillFrames = 4096;

 private:
  StreamCursor() = default;
  bool restart_at(int64_t start);
  int64_t generate(float* dst, int64_t n);
  int64_t decode(float* dst, int64_t n);

  std::unique_ptr<VorbisStream> vorbis_;
  std::unique_ptr<RateConverter> src_;
  int channels_ = 1;
  int rate_ = 0;
  int64_t content_ = 0;
  int64_t cycle_ = 0;
  bool loop_ = false;

  int64_t cycle_pos_ = 0;
  bool finished_ = false;
  bool source_eof_ = false;
  std::vector<float> in_buf_;
  int64_t in_off_ = 0, in_count_ = 0;

  std::vector<float> ring_;
  alignas(64) std::atomic<int64_t> written_{0};
  alignas(64) std::atomic<int64_t> read_{0};
};

}  // namespace eng::audio
