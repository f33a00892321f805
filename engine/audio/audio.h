#pragma once
// The platform audio the game plays through: sounds loaded from files, bytes or built-in resources,
// playbacks (voices) with priority, loop, gain fades, position and pause, synchronised groups of
// tracks, and two backends: the SDL audio device, or headless mixing advanced by the frame loop.
//
// Every method is for the game thread. Handles are stable: a handle whose sound, voice or group is
// gone is simply ignored by every call.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "engine/audio/format.h"
#include "engine/audio/mixer.h"

namespace eng::audio {

class StreamCursor;
struct SoundData;

// The desktop's device mixes on its own thread; the browser's pulls on the game thread.
inline constexpr bool kDeviceHasOwnThread = !DINDOLO_WEB;

struct Sound {
  uint32_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const Sound&) const = default;
};
struct Voice {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const Voice&) const = default;
};
struct Group {
  uint32_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const Group&) const = default;
};

struct Config {
  int max_voices = 64;
  int max_groups = 8;
  // Ogg files longer than this are streamed from disk instead of decoded whole.
  double stream_threshold_seconds = 10.0;
  // Frames per device callback; small, so that a key press is heard at once.
  int device_buffer_frames = 256;
  // The master loudness guard on the output (see master_guard.h); tests of exact sums turn it off.
  bool master_guard = true;
  // Built-in sounds are <builtin_dir>/<resource name>.ogg.
  std::string builtin_dir = std::string(DINDOLO_DATA_DIR) + "/sounds";
};

class Audio {
 public:
  // Frames mixed per game frame when headless: 48 kHz at 60 frames a second.
  static constexpr int kFramesPerGameFrame = kRate / 60;

  explicit Audio(Config config = {});
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  // Starts mixing into the platform's audio device: SDL's (the driver comes from SDL_AUDIODRIVER) on the
  // desktop, Web Audio in the browser. Without a device the log says why, false is returned and the
  // mixer stays headless.
  bool open_device();
  void close_device();
  bool device_open() const { return device_ != 0; }
  int device_buffer_frames() const { return device_frames_; }

  // --- sounds ---
  // `record_name` is what the headless runner's sound log calls this sound.
  Sound load_file(const std::string& path, std::string_view record_name);
  Sound load_bytes(std::span<const std::byte> bytes, std::string_view record_name);
  // Raw signed 16-bit little-endian mono samples at `sample_rate`.
  Sound load_pcm16(std::span<const std::byte> bytes, int sample_rate, std::string_view record_name);
  // A built-in sound by resource name ("snd_click"); loaded once, then the same handle every time.
  Sound load_builtin(std::string_view resource_name);
  // Stops the sound's playbacks and forgets it.
  void unload(Sound sound);

  bool valid(Sound sound) const;
  double length(Sound sound) const;  // seconds; 0 for an invalid handle
  int64_t length_frames(Sound sound) const;
  bool streamed(Sound sound) const;
  std::string name(Sound sound) const;

  // --- voices ---
  // With every voice busy, the lowest-priority voice (the oldest among equals) gives way, unless the
  // new sound ranks below all of them, in which case nothing starts and the handle is empty.
  Voice play(Sound sound, int priority = 0, bool loop = false, float gain = 1.0f);
  void stop(Voice voice);
  void stop_sound(Sound sound);
  void stop_all();               // every voice and every group
  bool is_playing(Voice voice);  // true while it exists, paused or not
  bool is_playing(Sound sound);  // any voice of the sound
  void pause(Voice voice);
  void resume(Voice voice);
  bool is_paused(Voice voice);
  // Linear ramp from the current gain over `fade_seconds`; 0 sets it at once.
  void set_gain(Voice voice, float gain, double fade_seconds = 0.0);
  float gain(Voice voice);       // the gain asked for last
  double position(Voice voice);  // seconds from the start of the sound
  void set_position(Voice voice, double seconds);
  Sound sound_of(Voice voice);

  // The app went to the background: silence, every position held.
  void set_master_paused(bool paused);
  // How far the output lags the mix: the master guard's look-ahead, or 0 with the guard off.
  int output_latency_frames() const { return mixer_.master_guard() ? mixer_.guard().latency_frames() : 0; }
  bool master_paused() const { return master_paused_; }

  // --- synchronised groups ---
  // A group's tracks start together and stay sample-aligned; a looping group wraps all its tracks
  // at the length of its longest one (the shorter ones wait in silence).
  Group create_group(bool loop = true);
  int group_add(Group group, Sound sound);  // track index, or -1; joins at the next group_play
  bool group_play(Group group);             // from the top, restarting if it runs
  void group_stop(Group group);
  void group_set_gain(Group group, int track, float gain);  // at once
  bool group_is_playing(Group group);
  double group_position(Group group);
  int group_tracks(Group group) const;
  void destroy_group(Group group);

  // A device that asks for its blocks from the game thread (the browser's) takes them here.
  void render_pulled(float* stereo, int frames);

  // --- headless ---
  // Mixes exactly one game frame of audio (kFramesPerGameFrame) on the calling thread.
  void advance_headless();
  void advance_frames(int64_t frames);
  int64_t frames_mixed() const { return mixer_.frames_rendered(); }
  // Keeps every headless output frame (interleaved stereo) until taken.
  void set_capture(bool on);
  std::vector<float> take_capture();

  // Called on the audio thread after each device block; for measuring and dumping output.
  using Observer = void (*)(void* user, const float* stereo, int frames, int64_t first_frame);
  void set_observer(Observer fn, void* user);

 private:
  // The game thread's view of one mixer voice.
  struct VoiceSlot {
    bool used = false;
    uint32_t gen = 0;
    uint32_t sound = 0;
    std::shared_ptr<SoundData> data;
    std::shared_ptr<StreamCursor> cursor;
    int priority = 0;
    uint64_t order = 0;
    bool loop = false;
    bool paused = false;
    float gain = 1.0f;
    uint64_t pos_seq = 0;  // position below holds until the mixer has applied this command
    int64_t pending_pos = 0;
  };
  struct GroupEntry {
    bool loop = true;
    std::vector<std::shared_ptr<SoundData>> tracks;
    std::vector<float> gains;
    bool playing = false;
    uint32_t slot = 0;
    uint32_t gen = 0;
    uint64_t start_seq = 0;
    std::vector<std::shared_ptr<StreamCursor>> cursors;
  };

  void send(Command c);
  Command voice_command(Op op, const VoiceSlot& s) const;
  void set_paused(Voice voice, bool paused);
  void service();
  void retire(std::shared_ptr<void> keep, uint64_t seq);
  void feed(const std::shared_ptr<StreamCursor>& cursor);
  void unfeed(const std::shared_ptr<StreamCursor>& cursor);
  void fill_all();
  void feeder_loop();
  void release_slot(uint32_t slot);
  void stop_slot(uint32_t slot, bool record);
  void stop_group_entry(GroupEntry& g, bool record);
  VoiceSlot* slot_of(Voice voice);
  std::shared_ptr<SoundData> data_of(Sound sound) const;
  Sound add_sound(std::shared_ptr<SoundData> data);
  static void device_callback(void* user, uint8_t* stream, int len);

  Config config_;
  Mixer mixer_;
  std::map<uint32_t, std::shared_ptr<SoundData>> sounds_;
  std::map<std::string, Sound, std::less<>> builtins_;
  uint32_t next_sound_ = 1;
  std::vector<VoiceSlot> slots_;
  uint64_t play_order_ = 0;
  std::map<uint32_t, GroupEntry> groups_;
  std::vector<uint32_t> group_slot_owner_;  // group id holding each mixer group slot, 0 when free
  uint32_t next_group_ = 1;
  uint64_t seq_ = 0;
  bool master_paused_ = false;
  std::vector<std::pair<uint64_t, std::shared_ptr<void>>> garbage_;

  uint32_t device_ = 0;
  int device_frames_ = 0;
  Observer observer_ = nullptr;
  void* observer_user_ = nullptr;

  std::mutex feed_mutex_;
  std::condition_variable feed_cv_;
  std::vector<std::shared_ptr<StreamCursor>> feeding_;
  std::thread feeder_;
  bool feeder_quit_ = false;

  bool capture_on_ = false;
  std::vector<float> capture_;
  std::vector<float> scratch_;
};

// The game's audio, once the app has made it; null before.
Audio* instance();
void set_instance(Audio* audio);

}  // namespace eng::audio
