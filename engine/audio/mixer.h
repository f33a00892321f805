#pragma once
// The mixer: voices and synchronised groups summed into 48 kHz stereo float, then through the master
// loudness guard (or, with the guard switched off, only softly clipped).
// It runs on the audio thread (or the game thread when headless) and never allocates or locks once
// built; the game side talks to it only through Commands and reads back Notices and atomics.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/master_guard.h"
#include "engine/audio/spsc_queue.h"

namespace eng::audio {

class StreamCursor;

enum class Op : uint8_t {
  Play,         // slot, gen, samples|cursor, channels, length, pos, loop, gain
  Stop,         // slot, gen
  Pause,        // slot, gen
  Resume,       // slot, gen
  Seek,         // slot, gen, pos, cursor (a new cursor for streamed sounds)
  Gain,         // slot, gen, gain, ramp frames
  GroupTrack,   // slot, gen, track, samples|cursor, channels, length, gain: staged until GroupStart
  GroupStart,   // slot, gen, length, loop
  GroupStop,    // slot, gen
  GroupGain,    // slot, gen, track, gain
  MasterPause,  // loop = paused
};

struct Command {
  Op op = Op::Stop;
  uint32_t slot = 0;
  uint32_t gen = 0;
  uint64_t seq = 0;
  const float* samples = nullptr;
  StreamCursor* cursor = nullptr;
  int channels = 1;
  int track = 0;
  int64_t length = 0;
  int64_t pos = 0;
  int64_t ramp = 0;
  float gain = 1.0f;
  bool loop = false;
};

struct Notice {
  enum Kind : uint8_t { VoiceEnded, GroupEnded } kind = VoiceEnded;
  uint32_t slot = 0;
  uint32_t gen = 0;
};

class Mixer {
 public:
  static constexpr int kMaxGroupTracks = 16;

  Mixer(int voices, int groups);
  ~Mixer();

  // Audio-thread side: takes every queued command, then mixes `frames` stereo frames into `out`.
  void render(float* out, int frames);
  // Applies one command now (headless runs, where the game thread is also the audio thread).
  void apply(const Command& c);
  // Mixes without draining the queue.
  void mix(float* out, int frames);

  SpscQueue<Command>& commands() { return commands_; }
  SpscQueue<Notice>& notices() { return notices_; }

  // Read by the game thread. The position is published together with the last command applied to
  // the slot, so a reader can tell a stale position from a fresh one.
  int64_t voice_position(uint32_t slot) const { return voice_pos_[slot].load(std::memory_order_acquire); }
  uint64_t voice_seq(uint32_t slot) const { return voice_seq_[slot].load(std::memory_order_acquire); }
  int64_t group_position(uint32_t slot) const { return group_pos_[slot].load(std::memory_order_acquire); }
  uint64_t group_seq(uint32_t slot) const { return group_seq_[slot].load(std::memory_order_acquire); }
  uint64_t processed_seq() const { return processed_seq_.load(std::memory_order_acquire); }
  int64_t frames_rendered() const { return frames_rendered_.load(std::memory_order_acquire); }

  // Before the device starts. Off, the output is the plain sum (softly clipped), sample for sample
  // and without the guard's look-ahead delay.
  void set_master_guard(bool on) { guard_on_ = on; }
  bool master_guard() const { return guard_on_; }
  const MasterGuard& guard() const { return guard_; }

  int voice_count() const { return static_cast<int>(voices_.size()); }
  int group_count() const { return static_cast<int>(groups_.size()); }

 private:
  struct Gain {
    float value = 1.0f;
    float target = 1.0f;
    float base = 1.0f;
    int64_t ramp_len = 0;
    int64_t ramp_done = 0;
  };
  struct Source {
    const float* samples = nullptr;
    StreamCursor* cursor = nullptr;
    int channels = 1;
    int64_t length = 0;
  };
  struct Voice {
    bool active = false;
    bool paused = false;
    bool loop = false;
    uint32_t gen = 0;
    Source src;
    int64_t pos = 0;
    Gain gain;
  };
  struct Track {
    Source src;
    float gain = 0.0f;
  };
  struct Group {
    bool active = false;
    bool loop = false;
    uint32_t gen = 0;
    int64_t pos = 0;
    int64_t length = 0;
    int tracks = 0;
    Track track[kMaxGroupTracks];
  };

  void mix_voice(Voice& v, float* out, int frames);
  void mix_group(Group& g, float* out, int frames);
  void publish_voice(uint32_t slot, uint64_t seq);
  void publish_group(uint32_t slot, uint64_t seq);

  std::vector<Voice> voices_;
  std::vector<Group> groups_;
  bool master_paused_ = false;
  bool guard_on_ = true;
  MasterGuard guard_;
  SpscQueue<Command> commands_;
  SpscQueue<Notice> notices_;
  std::unique_ptr<std::atomic<int64_t>[]> voice_pos_;
  std::unique_ptr<std::atomic<uint64_t>[]> voice_seq_;
  std::unique_ptr<std::atomic<int64_t>[]> group_pos_;
  std::unique_ptr<std::atomic<uint64_t>[]> group_seq_;
  std::atomic<uint64_t> processed_seq_{0};
  std::atomic<int64_t> frames_rendered_{0};
};

// The output stage: unity below the knee, then a smooth curve that never exceeds full scale.
float soft_clip(float x);

}  // namespace eng::audio
