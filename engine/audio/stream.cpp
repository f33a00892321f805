#include "engine/audio/stream.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <samplerate.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

#include "engine/audio/format.h"
#include "engine/io/log.h"

namespace eng::audio {
namespace {

constexpr int64_t kInFrames = 2048;

size_t file_read(void* dst, size_t size, size_t count, void* f) {
  return std::fread(dst, size, count, static_cast<std::FILE*>(f));
}
int file_seek(void* f, ogg_int64_t off, int whence) {
  return fseeko(static_cast<std::FILE*>(f), static_cast<off_t>(off), whence);
}
long file_tell(void* f) {
  return static_cast<long>(ftello(static_cast<std::FILE*>(f)));
}

// The file is closed by whoever owns the FILE*, not by vorbisfile.
const ov_callbacks kFileCallbacks{file_read, file_seek, nullptr, file_tell};

OggVorbis_File* as_vf(void* p) {
  return static_cast<OggVorbis_File*>(p);
}

void interleave(float** planes, long n, int channels, float* dst) {
  if (channels == 1) {
    std::memcpy(dst, planes[0], static_cast<size_t>(n) * sizeof(float));
    return;
  }
  for (long f = 0; f < n; ++f) {
    dst[2 * f] = planes[0][f];
    dst[2 * f + 1] = planes[1][f];
  }
}

}  // namespace

std::optional<StreamInfo> probe_ogg_file(const std::string& path, std::string_view what) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    eng::log_line("audio: " + std::string(what) + ": cannot open " + path);
    return std::nullopt;
  }
  std::vector<std::byte> tail(65536);
  fseeko(f, 0, SEEK_END);
  off_t size = ftello(f);
  off_t from = std::max<off_t>(0, size - static_cast<off_t>(tail.size()));
  fseeko(f, from, SEEK_SET);
  tail.resize(std::fread(tail.data(), 1, tail.size(), f));
  std::byte head[4]{};
  fseeko(f, 0, SEEK_SET);
  size_t head_n = std::fread(head, 1, 4, f);
  fseeko(f, 0, SEEK_SET);

  std::optional<StreamInfo> out;
  OggVorbis_File vf;
  if (sniff(std::span(head, head_n)) != Format::Ogg) {
    eng::log_line("audio: " + std::string(what) + ": not an Ogg file");
  } else if (!ogg_tail_complete(tail)) {
    eng::log_line("audio: " + std::string(what) + ": Ogg file is truncated");
  } else if (ov_open_callbacks(f, &vf, nullptr, 0, kFileCallbacks) != 0) {
    eng::log_line("audio: " + std::string(what) + ": not a readable Ogg Vorbis stream");
  } else {
    vorbis_info* info = ov_info(&vf, -1);
    ogg_int64_t total = ov_pcm_total(&vf, -1);
    if (!info || info->channels < 1 || info->channels > 2 || info->rate < 1000 || info->rate > 384000 ||
        total <= 0) {
      eng::log_line("audio: " + std::string(what) + ": unsupported or empty Ogg stream");
    } else {
      out = StreamInfo{path, info->channels, static_cast<int>(info->rate),
                       frames_at_mix_rate(total, static_cast<int>(info->rate))};
    }
    ov_clear(&vf);
  }
  std::fclose(f);
  return out;
}

std::unique_ptr<StreamCursor> StreamCursor::open(const StreamInfo& info, int64_t start, int64_t cycle,
                                                 bool loop) {
  std::unique_ptr<StreamCursor> c(new StreamCursor());
  c->file_ = std::fopen(info.path.c_str(), "rb");
  if (!c->file_) {
    eng::log_line("audio: cannot reopen " + info.path);
    return nullptr;
  }
  auto* vf = new OggVorbis_File;
  if (ov_open_callbacks(c->file_, vf, nullptr, 0, kFileCallbacks) != 0) {
    delete vf;
    eng::log_line("audio: cannot reopen " + info.path + " as Ogg Vorbis");
    return nullptr;
  }
  c->vf_ = vf;
  c->channels_ = info.channels;
  c->rate_ = info.rate;
  c->content_ = info.frames;
  c->cycle_ = std::max(cycle, info.frames);
  c->loop_ = loop;
  if (info.rate != kRate) {
    int err = 0;
    c->src_ = src_new(SRC_SINC_FASTEST, info.channels, &err);
    if (!c->src_) {
      eng::log_line(std::string("audio: resampler: ") + src_strerror(err));
      return nullptr;
    }
  }
  c->in_buf_.resize(static_cast<size_t>(kInFrames * info.channels));
  c->ring_.resize(static_cast<size_t>(kRingFrames * info.channels));
  if (!c->restart_at(std::clamp<int64_t>(start, 0, c->cycle_))) return nullptr;
  // Enough decoded up front that the first mix has sound even before the feeder runs.
  int64_t got = c->generate(c->ring_.data(), kPrefillFrames);
  c->written_.store(got, std::memory_order_release);
  return c;
}

StreamCursor::~StreamCursor() {
  if (vf_) {
    ov_clear(as_vf(vf_));
    delete as_vf(vf_);
  }
  if (src_) src_delete(src_);
  if (file_) std::fclose(file_);
}

bool StreamCursor::restart_at(int64_t start) {
  cycle_pos_ = start;
  source_eof_ = false;
  in_off_ = in_count_ = 0;
  if (src_) src_reset(src_);
  if (start >= content_) return true;
  ogg_int64_t src_frame = rate_ == kRate ? start : static_cast<ogg_int64_t>(start * rate_ / kRate);
  if (ov_pcm_seek(as_vf(vf_), src_frame) != 0) {
    eng::log_line("audio: seek failed in a streamed sound");
    source_eof_ = true;
  }
  return true;
}

int64_t StreamCursor::decode(float* dst, int64_t n) {
  OggVorbis_File* vf = as_vf(vf_);
  if (!src_) {
    while (!source_eof_) {
      float** planes = nullptr;
      int section = 0;
      long got = ov_read_float(vf, &planes, static_cast<int>(std::min<int64_t>(n, kInFrames)), &section);
      if (got == OV_HOLE) continue;
      if (got <= 0) {
        source_eof_ = true;
        break;
      }
      interleave(planes, got, channels_, dst);
      return got;
    }
    return 0;
  }
  for (;;) {
    if (in_count_ == 0 && !source_eof_) {
      float** planes = nullptr;
      int section = 0;
      long got = ov_read_float(vf, &planes, static_cast<int>(kInFrames), &section);
      if (got == OV_HOLE) continue;
      if (got <= 0) {
        source_eof_ = true;
      } else {
        interleave(planes, got, channels_, in_buf_.data());
        in_off_ = 0;
        in_count_ = got;
      }
    }
    SRC_DATA d{};
    d.data_in = in_buf_.data() + in_off_ * channels_;
    d.input_frames = static_cast<long>(in_count_);
    d.data_out = dst;
    d.output_frames = static_cast<long>(n);
    d.src_ratio = static_cast<double>(kRate) / rate_;
    d.end_of_input = source_eof_ ? 1 : 0;
    if (src_process(src_, &d) != 0) return 0;
    in_off_ += d.input_frames_used;
    in_count_ -= d.input_frames_used;
    if (d.output_frames_gen > 0) return d.output_frames_gen;
    if (source_eof_) return 0;
  }
}

int64_t StreamCursor::generate(float* dst, int64_t n) {
  int64_t produced = 0;
  while (produced < n) {
    if (cycle_pos_ >= cycle_) {
      if (!loop_) {
        finished_ = true;
        break;
      }
      restart_at(0);
      continue;
    }
    float* out = dst + produced * channels_;
    int64_t want = std::min(n - produced, cycle_ - cycle_pos_);
    int64_t got = 0;
    if (cycle_pos_ < content_) {
      want = std::min(want, content_ - cycle_pos_);
      got = decode(out, want);
    }
    // Past the file's audio, or the decoder came up a little short of the rounded length.
    if (got == 0) {
      if (cycle_pos_ < content_) want = std::min(want, content_ - cycle_pos_);
      std::fill(out, out + want * channels_, 0.0f);
      got = want;
    }
    cycle_pos_ += got;
    produced += got;
  }
  return produced;
}

void StreamCursor::fill() {
  int64_t w = written_.load(std::memory_order_relaxed);
  while (!finished_) {
    // Frames sit at their absolute index, so after an underrun (read ahead of written) the ones the
    // mixer already passed land in slots it will not read, and the timeline stays where it should.
    int64_t r = read_.load(std::memory_order_acquire);
    int64_t free = kRingFrames - (w - r);
    if (free <= 0) break;
    int64_t idx = w % kRingFrames;
    int64_t n = std::min({free, kRingFrames - idx, kInFrames});
    int64_t got = generate(ring_.data() + idx * channels_, n);
    w += got;
    written_.store(w, std::memory_order_release);
  }
}

StreamCursor::Runs StreamCursor::peek(int64_t n) const {
  int64_t r = read_.load(std::memory_order_relaxed);
  int64_t w = written_.load(std::memory_order_acquire);
  Runs runs;
  int64_t avail = std::clamp<int64_t>(w - r, 0, n);
  if (avail == 0) return runs;
  int64_t idx = r % kRingFrames;
  runs.a = ring_.data() + idx * channels_;
  runs.na = std::min(avail, kRingFrames - idx);
  runs.nb = avail - runs.na;
  if (runs.nb > 0) runs.b = ring_.data();
  return runs;
}

void StreamCursor::consume(int64_t n) {
  read_.store(read_.load(std::memory_order_relaxed) + n, std::memory_order_release);
}

}  // namespace eng::audio
