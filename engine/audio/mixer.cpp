/*
 * Commands from the queue change the state of voices and groups, and each block is then built by
 * adding the active ones into a zeroed stereo buffer. The sum goes through the loudness guard or
 * the soft clipper in place. The game side learns the results from positions and sequence numbers
 * held in atomics, and from a notice when a voice or group plays to its end. A slot's generation
 * number decides whether a command still concerns the sound now living there.
 */
#include "engine/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/audio/stream.h"

namespace eng::audio {
namespace {

constexpr float kKnee = 0.75f;

// Adds n frames of `src` into stereo `out` with gain g0 + step * i on frame i.
void add_run(float* out, const float* src, int channels, int64_t n, float g0, float step) {
  if (n <= 0 || !src) return;
  if (step == 0.0f) {
    if (g0 == 0.0f) return;
    if (channels == 1) {
      for (int64_t i = 0; i < n; ++i) {
        float s = src[i] * g0;
        out[2 * i] += s;
        out[2 * i + 1] += s;
      }
    } else {
      for (int64_t i = 0; i < 2 * n; ++i) out[i] += src[i] * g0;
    }
    return;
  }
  for (int64_t i = 0; i < n; ++i) {
    // The gain is computed from i instead of being accumulated, so rounding does not build up over
    // a long ramp.
    float g = g0 + step * static_cast<float>(i);
    if (channels == 1) {
      out[2 * i] += src[i] * g;
      out[2 * i + 1] += src[i] * g;
    } else {
      out[2 * i] += src[2 * i] * g;
      out[2 * i + 1] += src[2 * i + 1] * g;
    }
  }
}

// Streams keep their own read position; memory sounds are read at `pos`.
void add_source(float* out, const float* samples, StreamCursor* cursor, int channels, int64_t pos, int64_t n,
                float g0, float step) {
  // The cursor hands its frames over in two runs, and the second must take up the ramp where the
  // first left it: with r.na = 100 it starts at g0 + 100 * step. The cursor then moves by the full
  // n, as the callers move their own position by n.
  if (cursor) {
    StreamCursor::Runs r = cursor->peek(n);
    add_run(out, r.a, channels, r.na, g0, step);
    add_run(out + 2 * r.na, r.b, channels, r.nb, g0 + step * static_cast<float>(r.na), step);
    cursor->consume(n);
    return;
  }
  add_run(out, samples + pos * channels, channels, n, g0, step);
}

}  // namespace

// The curve meets the straight part at the knee with the same value and slope, so no corner is
// heard. An input of 1.0 gives 0.75 + 0.25 * tanh(1), about 0.94.
float soft_clip(float x) {
  float a = std::fabs(x);
  if (a <= kKnee) return x;
  float shaped = kKnee + (1.0f - kKnee) * std::tanh((a - kKnee) / (1.0f - kKnee));
  return x < 0 ? -shaped : shaped;
}

Mixer::Mixer(int voices, int groups)
    : voices_(static_cast<size_t>(voices)),
      groups_(static_cast<size_t>(groups)),
      commands_(4096),
      notices_(static_cast<size_t>(voices + groups) * 2 + 16),
      voice_pos_(new std::atomic<int64_t>[static_cast<size_t>(voices)]),
      voice_seq_(new std::atomic<uint64_t>[static_cast<size_t>(voices)]),
      group_pos_(new std::atomic<int64_t>[static_cast<size_t>(groups)]),
      group_seq_(new std::atomic<uint64_t>[static_cast<size_t>(groups)]) {
  for (int i = 0; i < voices; ++i) {
    voice_pos_[i].store(0);
    voice_seq_[i].store(0);
  }
  for (int i = 0; i < groups; ++i) {
    group_pos_[i].store(0);
    group_seq_[i].store(0);
  }
}

Mixer::~Mixer() = default;

// The position is stored before the sequence number, both with release order. A reader that loads
// the sequence first and sees a command's number therefore gets a position at least as new as that
// command. A seq of 0 updates the position alone.
void Mixer::publish_voice(uint32_t slot, uint64_t seq) {
  voice_pos_[slot].store(voices_[slot].pos, std::memory_order_release);
  if (seq) voice_seq_[slot].store(seq, std::memory_order_release);
}

void Mixer::publish_group(uint32_t slot, uint64_t seq) {
  group_pos_[slot].store(groups_[slot].pos, std::memory_order_release);
  if (seq) group_seq_[slot].store(seq, std::memory_order_release);
}

void Mixer::apply(const Command& c) {
  auto voice = [&]() -> Voice* {
    if (c.slot >= voices_.size()) return nullptr;
    Voice& v = voices_[c.slot];
    return v.active && v.gen == c.gen ? &v : nullptr;
  };
  // Unlike the voice lookup, this one does not ask for an active slot, because GroupStart has to
  // find a group that is staged but not yet playing.
  auto group = [&]() -> Group* {
    if (c.slot >= groups_.size()) return nullptr;
    Group& g = groups_[c.slot];
    return g.gen == c.gen ? &g : nullptr;
  };
  switch (c.op) {
    case Op::Play: {
      if (c.slot >= voices_.size()) break;
      Voice& v = voices_[c.slot];
      // Starting from a fresh Voice clears any pause or gain ramp left by the slot's previous
      // sound.
      v = Voice{};
      v.active = true;
      v.gen = c.gen;
      v.loop = c.loop;
      v.src = Source{c.samples, c.cursor, c.channels, c.length};
      v.pos = c.pos;
      v.gain.value = v.gain.target = c.gain;
      publish_voice(c.slot, c.seq);
      break;
    }
    case Op::Stop:
      if (Voice* v = voice()) {
        v->active = false;
        v->src = Source{};
      }
      break;
    case Op::Pause:
      if (Voice* v = voice()) v->paused = true;
      break;
    case Op::Resume:
      if (Voice* v = voice()) v->paused = false;
      break;
    case Op::Seek:
      if (Voice* v = voice()) {
        v->pos = c.pos;
        if (c.cursor) v->src.cursor = c.cursor;
        publish_voice(c.slot, c.seq);
      }
      break;
    case Op::Gain:
      if (Voice* v = voice()) {
        Gain& g = v->gain;
        g.target = c.gain;
        if (c.ramp <= 0) {
          g.value = c.gain;
          g.ramp_len = 0;
        } else {
          // The ramp starts from the gain reached so far, so a new target given in the middle of a
          // ramp causes no jump.
          g.base = g.value;
          g.ramp_len = c.ramp;
          g.ramp_done = 0;
        }
      }
      break;
    case Op::GroupTrack:
      if (c.slot < groups_.size() && c.track >= 0 && c.track < kMaxGroupTracks) {
        Group& g = groups_[c.slot];
        // The first track of a new generation wipes the slot, including a group still playing
        // there; later tracks of that generation add to it. Staging only track 2 sets the count to
        // 3, and the empty tracks 0 and 1 are skipped when mixing.
        if (g.gen != c.gen) {
          g = Group{};
          g.gen = c.gen;
        }
        g.track[c.track] = Track{Source{c.samples, c.cursor, c.channels, c.length}, c.gain};
        g.tracks = std::max(g.tracks, c.track + 1);
      }
      break;
    case Op::GroupStart:
      if (Group* g = group()) {
        g->active = true;
        g->loop = c.loop;
        g->pos = 0;
        g->length = c.length;
        publish_group(c.slot, c.seq);
      }
      break;
    case Op::GroupStop:
      if (Group* g = group()) {
        g->active = false;
        g->tracks = 0;
      }
      break;
    case Op::GroupGain:
      if (Group* g = group(); g && c.track >= 0 && c.track < g->tracks) g->track[c.track].gain = c.gain;
      break;
    case Op::MasterPause:
      master_paused_ = c.loop;
      // Whatever was in the guard's look-ahead belongs to the moment before the pause.
      if (master_paused_) guard_.reset();
      break;
  }
  // Stored last, and also for a command dropped because its slot or generation did not match, so
  // the number shows progress through the queue and not success.
  if (c.seq) processed_seq_.store(c.seq, std::memory_order_release);
}

void Mixer::render(float* out, int frames) {
  Command c;
  while (commands_.pop(c)) apply(c);
  mix(out, frames);
}

void Mixer::mix_voice(Voice& v, float* out, int frames) {
  int64_t done = 0;
  while (done < frames) {
    if (v.pos >= v.src.length) {
      // An empty looping source must end here, since it would otherwise yield zero-length segments
      // and the loop would never finish.
      if (!v.loop || v.src.length <= 0) {
        v.active = false;
        v.src = Source{};
        return;
      }
      v.pos = 0;
    }
    // A segment stops at the end of the block, source or ramp, whichever is first. At position 900
    // of a 1000-frame loop, a 256-frame block without a ramp is mixed as 100 frames and then 156.
    int64_t seg = std::min<int64_t>(frames - done, v.src.length - v.pos);
    Gain& g = v.gain;
    float* dst = out + 2 * done;
    if (g.ramp_len > 0) {
      seg = std::min(seg, g.ramp_len - g.ramp_done);
      float delta = g.target - g.base;
      float step = delta / static_cast<float>(g.ramp_len);
      // The first frame is already one step along. From 0 to 1 over 4 frames the gains are 0.25,
      // 0.5, 0.75 and 1; if a block ends after two, ramp_done is 2 and the next block begins at
      // 0.75.
      float first = g.base + delta * static_cast<float>(g.ramp_done + 1) / static_cast<float>(g.ramp_len);
      bool finishing = g.ramp_done + seg == g.ramp_len;
      // The ramp's last frame is played at exactly the target, whatever rounding came before.
      int64_t ramped = finishing ? seg - 1 : seg;
      if (ramped > 0)
        add_source(dst, v.src.samples, v.src.cursor, v.src.channels, v.pos, ramped, first, step);
      if (finishing) {
        add_source(dst + 2 * ramped, v.src.samples, v.src.cursor, v.src.channels, v.pos + ramped, 1, g.target,
                   0.0f);
        g.value = g.target;
        g.ramp_len = 0;
      } else {
        g.ramp_done += seg;
        g.value = g.base + delta * static_cast<float>(g.ramp_done) / static_cast<float>(g.ramp_len);
      }
    } else {
      add_source(dst, v.src.samples, v.src.cursor, v.src.channels, v.pos, seg, g.value, 0.0f);
    }
    // The position moves on even at zero gain, so a silent voice keeps its time.
    v.pos += seg;
    done += seg;
  }
  // Settle the end here so that a finished voice is reported in the block that played its last frame.
  if (v.pos >= v.src.length) {
    if (v.loop && v.src.length > 0) {
      v.pos = 0;
    } else {
      v.active = false;
      v.src = Source{};
    }
  }
}

// All tracks share the group's position and length, which keeps them aligned and makes them wrap
// together.
void Mixer::mix_group(Group& g, float* out, int frames) {
  int64_t done = 0;
  while (done < frames) {
    if (g.pos >= g.length) {
      if (!g.loop || g.length <= 0) {
        g.active = false;
        g.tracks = 0;
        return;
      }
      g.pos = 0;
    }
    int64_t seg = std::min<int64_t>(frames - done, g.length - g.pos);
    for (int t = 0; t < g.tracks; ++t) {
      Track& tr = g.track[t];
      if (tr.src.cursor) {
        // A muted streamed track still reads its ring so it stays in step with the others.
        if (tr.gain == 0.0f) {
          tr.src.cursor->consume(seg);
        } else {
          add_source(out + 2 * done, nullptr, tr.src.cursor, tr.src.channels, 0, seg, tr.gain, 0.0f);
        }
      } else if (tr.src.samples && g.pos < tr.src.length) {
        // A memory track shorter than the group falls silent until the group wraps: at position
        // 500, a 600-frame track adds 100 frames to a 256-frame segment.
        int64_t n = std::min(seg, tr.src.length - g.pos);
        add_run(out + 2 * done, tr.src.samples + g.pos * tr.src.channels, tr.src.channels, n, tr.gain, 0.0f);
      }
    }
    g.pos += seg;
    done += seg;
  }
  if (g.pos >= g.length) {
    if (g.loop && g.length > 0) {
      g.pos = 0;
    } else {
      g.active = false;
      g.tracks = 0;
    }
  }
}

void Mixer::mix(float* out, int frames) {
  std::memset(out, 0, sizeof(float) * 2 * static_cast<size_t>(frames));
  if (!master_paused_) {
    for (size_t i = 0; i < voices_.size(); ++i) {
      Voice& v = voices_[i];
      // A paused voice keeps its position, as everything does during a master pause, when the
      // block stays silent.
      if (!v.active || v.paused) continue;
      mix_voice(v, out, frames);
      if (!v.active) notices_.push(Notice{Notice::VoiceEnded, static_cast<uint32_t>(i), v.gen});
      publish_voice(static_cast<uint32_t>(i), 0);
    }
    for (size_t i = 0; i < groups_.size(); ++i) {
      Group& g = groups_[i];
      if (!g.active) continue;
      mix_group(g, out, frames);
      if (!g.active) notices_.push(Notice{Notice::GroupEnded, static_cast<uint32_t>(i), g.gen});
      publish_group(static_cast<uint32_t>(i), 0);
    }
    if (guard_on_) {
      guard_.process(out, frames);
    } else {
      for (int i = 0; i < 2 * frames; ++i) out[i] = soft_clip(out[i]);
    }
  }
  // Silent blocks of a master pause count too, so this follows the output and not the progress of
  // any sound.
  frames_rendered_.fetch_add(frames, std::memory_order_release);
}

}  // namespace eng::audio
