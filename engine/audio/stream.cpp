/*
 * Plays Ogg Vorbis files through a ring of decoded frames at the mixer's rate. Samples go from the
 * decoder, by way of in_buf_ and the converter when the rates differ, to generate, which adds
 * silence and looping, and then into the ring. After open has prefilled the ring, fill advances
 * written_ while consume advances read_. Both are running frame counts that are not wrapped; a
 * frame's slot is its count modulo kRingFrames.
 */
#include "engine/audio/stream.h"

#include <algorithm>
#include <cstring>

#include "engine/audio/format.h"
#include "engine/audio/resample.h"
#include "engine/audio/vorbis.h"
#include "engine/io/log.h"

namespace eng::audio {
namespace {

constexpr int64_t kInFrames = 2048;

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
  // A file shorter than 64 KiB is taken from its first byte, and the resize below drops whatever
  // fread did not deliver.
  off_t from = std::max<off_t>(0, size - static_cast<off_t>(tail.size()));
  fseeko(f, from, SEEK_SET);
  tail.resize(std::fread(tail.data(), 1, tail.size(), f));
  std::byte head[4]{};
  fseeko(f, 0, SEEK_SET);
  size_t head_n = std::fread(head, 1, 4, f);
  fseeko(f, 0, SEEK_SET);

  std::fclose(f);
  std::optional<StreamInfo> out;
  if (sniff(std::span(head, head_n)) != Format::Ogg) {
    eng::log_line("audio: " + std::string(what) + ": not an Ogg file");
  } else if (!ogg_tail_complete(tail)) {
    eng::log_line("audio: " + std::string(what) + ": Ogg file is truncated");
  } else if (auto vorbis = open_vorbis_file(path); !vorbis) {
    eng::log_line("audio: " + std::string(what) + ": not a readable Ogg Vorbis stream");
  } else {
    const int64_t total = vorbis->frames();
    if (vorbis->channels() < 1 || vorbis->channels() > 2 || vorbis->rate() < 1000 ||
        vorbis->rate() > 384000 || total <= 0) {
      eng::log_line("audio: " + std::string(what) + ": unsupported or empty Ogg stream");
    } else {
      // The length is stored at the mixer's rate, the unit in which the cursor counts its whole
      // timeline.
      out = StreamInfo{path, vorbis->channels(), vorbis->rate(), frames_at_mix_rate(total, vorbis->rate())};
    }
  }
  return out;
}

std::unique_ptr<StreamCursor> StreamCursor::open(const StreamInfo& info, int64_t start, int64_t cycle,
                                                 bool loop) {
  std::unique_ptr<StreamCursor> c(new StreamCursor());
  c->vorbis_ = open_vorbis_file(info.path);
  if (!c->vorbis_) {
    eng::log_line("audio: cannot reopen " + info.path + " as Ogg Vorbis");
    return nullptr;
  }
  c->channels_ = info.channels;
  c->rate_ = info.rate;
  c->content_ = info.frames;
  // A cycle shorter than the audio is raised to the audio's length, so it cannot cut the file off.
  c->cycle_ = std::max(cycle, info.frames);
  c->loop_ = loop;
  // A null src_ later tells decode that the rates match and that it can read straight into the
  // destination.
  if (info.rate != kRate) {
    c->src_ =
        make_rate_converter(info.channels, static_cast<double>(kRate) / info.rate, ResampleQuality::fast);
    if (!c->src_) return nullptr;
  }
  c->in_buf_.resize(static_cast<size_t>(kInFrames * info.channels));
  c->ring_.resize(static_cast<size_t>(kRingFrames * info.channels));
  if (!c->restart_at(std::clamp<int64_t>(start, 0, c->cycle_))) return nullptr;
  // Enough decoded up front that the first mix has sound even before the feeder runs.
  int64_t got = c->generate(c->ring_.data(), kPrefillFrames);
  c->written_.store(got, std::memory_order_release);
  return c;
}

StreamCursor::~StreamCursor() = default;

// Moves the timeline to a frame at the mixer's rate and drops buffered input and filter history
// from the old position. A start in the silent part needs no seek, as generate does not decode
// there. After a failed seek source_eof_ makes decode return 0, so the rest of the audio plays as
// silence.
bool StreamCursor::restart_at(int64_t start) {
  cycle_pos_ = start;
  source_eof_ = false;
  in_off_ = in_count_ = 0;
  if (src_) src_->reset();
  if (start >= content_) return true;
  // The decoder seeks at the file's own rate: were kRate twice rate_, timeline frame 4800 would be
  // source frame 2400.
  const int64_t src_frame = rate_ == kRate ? start : start * rate_ / kRate;
  if (!vorbis_->seek(src_frame)) {
    eng::log_line("audio: seek failed in a streamed sound");
    source_eof_ = true;
  }
  return true;
}

// Gives at most n frames and often fewer, so generate calls it repeatedly; 0 means the source has
// nothing more.
int64_t StreamCursor::decode(float* dst, int64_t n) {
  if (!src_) {
    if (source_eof_) return 0;
    const long got = vorbis_->read(dst, static_cast<long>(std::min<int64_t>(n, kInFrames)));
    if (got <= 0) source_eof_ = true;
    return std::max<long>(got, 0);
  }
  for (;;) {
    if (in_count_ == 0 && !source_eof_) {
      const long got = vorbis_->read(in_buf_.data(), static_cast<long>(kInFrames));
      if (got <= 0) {
        source_eof_ = true;
      } else {
        in_off_ = 0;
        in_count_ = got;
      }
    }
    const auto step = src_->process(in_buf_.data() + in_off_ * channels_, static_cast<long>(in_count_), dst,
                                    static_cast<long>(n), source_eof_);
    in_off_ += step.used;
    in_count_ -= step.used;
    // No output while input remains only means that the filter needs more, so the loop goes on.
    // After the end of the source it means that the tail is flushed.
    if (step.made > 0) return step.made;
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
    // With content_ 1000, cycle_ 1500, position 900 and n 700, a looping cursor writes 100 frames
    // of audio, 500 of silence, then 100 from the start again.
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
    // After an underrun w - r is negative and free exceeds the ring, so n is also capped by the
    // slots left before the wrap and by kInFrames.
    int64_t free = kRingFrames - (w - r);
    if (free <= 0) break;
    int64_t idx = w % kRingFrames;
    int64_t n = std::min({free, kRingFrames - idx, kInFrames});
    int64_t got = generate(ring_.data() + idx * channels_, n);
    w += got;
    // The release store comes after the samples are in place and pairs with the acquire in peek,
    // so the mixer never sees a count ahead of its data.
    written_.store(w, std::memory_order_release);
  }
}

StreamCursor::Runs StreamCursor::peek(int64_t n) const {
  int64_t r = read_.load(std::memory_order_relaxed);
  int64_t w = written_.load(std::memory_order_acquire);
  Runs runs;
  int64_t avail = std::clamp<int64_t>(w - r, 0, n);
  if (avail == 0) return runs;
  // With r at slot 16000 and 1000 frames available, the first run has 384 frames and the second
  // 616 from the ring's start.
  int64_t idx = r % kRingFrames;
  runs.a = ring_.data() + idx * channels_;
  runs.na = std::min(avail, kRingFrames - idx);
  runs.nb = avail - runs.na;
  if (runs.nb > 0) runs.b = ring_.data();
  return runs;
}

// Only the consumer changes read_, so a plain load and store suffice. The release lets fill reuse
// the slots only once the mixer has finished with them.
void StreamCursor::consume(int64_t n) {
  read_.store(read_.load(std::memory_order_relaxed) + n, std::memory_order_release);
}

}  // namespace eng::audio
