/*
 * Decodes Ogg Vorbis with libvorbisfile, which reads its source through callbacks for memory or
 * for a file. Each opener creates a VorbisFileStream, which prepares its source and calls start to
 * open the decoder and store the layout. The decoder keeps a pointer to that source, so the reader
 * or file must stay in place until ov_clear has run.
 */
#include "engine/audio/vorbis.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace eng::audio {
namespace {

// libvorbisfile reads through these so that a sound can be decoded from bytes already in memory.
struct MemoryReader {
  std::span<const std::byte> bytes;
  size_t pos = 0;
};

size_t mem_read(void* dst, size_t size, size_t count, void* user) {
  auto* r = static_cast<MemoryReader*>(user);
  size_t want = size * count;
  // mem_seek refuses positions past the end, so this subtraction cannot wrap. At the end n is 0,
  // which the library takes as the end of the data.
  size_t n = std::min(want, r->bytes.size() - r->pos);
  std::memcpy(dst, r->bytes.data() + r->pos, n);
  r->pos += n;
  return size ? n / size : 0;
}

int mem_seek(void* user, ogg_int64_t offset, int whence) {
  auto* r = static_cast<MemoryReader*>(user);
  int64_t base = whence == SEEK_SET   ? 0
                 : whence == SEEK_CUR ? static_cast<int64_t>(r->pos)
                                      : static_cast<int64_t>(r->bytes.size());
  int64_t to = base + offset;
  // Landing exactly on the end is allowed, since the library seeks there to learn the size:
  // SEEK_END with offset 0 on 100 bytes gives position 100.
  if (to < 0 || to > static_cast<int64_t>(r->bytes.size())) return -1;
  r->pos = static_cast<size_t>(to);
  return 0;
}

long mem_tell(void* user) {
  return static_cast<long>(static_cast<MemoryReader*>(user)->pos);
}

size_t file_read(void* dst, size_t size, size_t count, void* f) {
  return std::fread(dst, size, count, static_cast<std::FILE*>(f));
}
int file_seek(void* f, ogg_int64_t off, int whence) {
  return fseeko(static_cast<std::FILE*>(f), static_cast<off_t>(off), whence);
}
long file_tell(void* f) {
  return static_cast<long>(ftello(static_cast<std::FILE*>(f)));
}

class VorbisFileStream final : public VorbisStream {
 public:
  ~VorbisFileStream() override {
    // The decoder is cleared before its file is closed. open_ is set only after a successful open,
    // because a failed one leaves nothing for ov_clear to release.
    if (open_) ov_clear(&vf_);
    if (file_) std::fclose(file_);
  }

  bool open_memory(std::span<const std::byte> bytes) {
    // The reader is a member because the library keeps its address for later reads; the bytes
    // themselves stay the caller's.
    reader_ = {bytes, 0};
    return start(&reader_, ov_callbacks{mem_read, mem_seek, nullptr, mem_tell});
  }
  bool open_file(const std::string& path) {
    file_ = std::fopen(path.c_str(), "rb");
    // The file is closed here, not by vorbisfile.
    return file_ && start(file_, ov_callbacks{file_read, file_seek, nullptr, file_tell});
  }

  int channels() const override { return channels_; }
  int rate() const override { return rate_; }
  int64_t frames() const override { return frames_; }

  long read(float* dst, long max_frames) override {
    for (;;) {
      float** planes = nullptr;
      int section = 0;
      const long n =
          ov_read_float(&vf_, &planes, static_cast<int>(std::min<long>(max_frames, 4096)), &section);
      // A hole is a gap in the data that the decoder can pass, so reading goes on; other negative
      // results count as corruption.
      if (n == OV_HOLE) continue;
      if (n < 0) return -1;
      // The library returns one plane per channel in its own memory. In stereo, frame 3 lands in
      // dst[6] and dst[7].
      for (long f = 0; f < n; ++f)
        for (int c = 0; c < channels_; ++c) dst[f * channels_ + c] = planes[c][f];
      return n;
    }
  }

  bool seek(int64_t frame) override { return ov_pcm_seek(&vf_, frame) == 0; }

 private:
  bool start(void* source, ov_callbacks callbacks) {
    if (ov_open_callbacks(source, &vf_, nullptr, 0, callbacks) != 0) return false;
    open_ = true;
    vorbis_info* info = ov_info(&vf_, -1);
    channels_ = info ? info->channels : 0;
    rate_ = info ? static_cast<int>(info->rate) : 0;
    // Here -1 asks for the total of all logical streams, while in ov_info it means the current
    // one. A negative total is an error and becomes 0, the interface's value for an unknown
    // length.
    frames_ = std::max<int64_t>(0, ov_pcm_total(&vf_, -1));
    return channels_ > 0 && rate_ > 0;
  }

  OggVorbis_File vf_{};
  bool open_ = false;
  MemoryReader reader_;
  std::FILE* file_ = nullptr;
  int channels_ = 0;
  int rate_ = 0;
  int64_t frames_ = 0;
};

}  // namespace

std::unique_ptr<VorbisStream> open_vorbisfile(std::span<const std::byte> bytes) {
  auto s = std::make_unique<VorbisFileStream>();
  return s->open_memory(bytes) ? std::move(s) : nullptr;
}

std::unique_ptr<VorbisStream> open_vorbisfile_file(const std::string& path) {
  auto s = std::make_unique<VorbisFileStream>();
  // If opening fails, destroying s closes any file that was opened.
  return s->open_file(path) ? std::move(s) : nullptr;
}

}  // namespace eng::audio
