// The SDL device backend: the mixer in the audio callback, commands and state crossing threads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "engine/audio/audio.h"
#include "tests/engine/audio/fixtures.h"

namespace eng::audio {
namespace {

// Sets an environment variable for one test and puts the old value back.
struct ScopedEnv {
  // The name is kept as a pointer and must outlive the object; the tests pass literals. The old
  // value is copied before setenv, which may invalidate what getenv returned.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (had_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
  }
  const char* name_;
  std::string old_;
  // Tells a variable that was unset from one that was set to an empty string, so the destructor
  // knows whether to restore or remove it.
  bool had_ = false;
};

// Polls every 2 ms until done() holds or the time is up. The condition is tested before the clock,
// so it gets one more look after the last sleep. The steady clock keeps changes of the system time
// out of it.
bool wait_until(const std::function<bool()>& done, double seconds) {
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

TEST(AudioDevice, APlayedSineReachesTheDiskDevice) {
  test::TempDir dir;
  std::string raw = (dir.path / "out.raw").string();
  // SDL reads these variables when the audio device is opened, so they must be set before
  // open_device(). The disk driver writes the mixed output to a file, and a delay of 0 removes its
  // pause between buffers.
  ScopedEnv driver("SDL_AUDIODRIVER", "disk");
  ScopedEnv delay("SDL_DISKAUDIODELAY", "0");
  ScopedEnv file("SDL_DISKAUDIOFILE", raw.c_str());

  auto tone = test::sine(4800, 1000, kRate, 0.5f);
  std::vector<int16_t> s16(tone.size());
  for (size_t i = 0; i < tone.size(); ++i) s16[i] = static_cast<int16_t>(std::lround(tone[i] * 32767));
  Audio audio;
  Sound s = audio.load_pcm16(test::pcm16_bytes(s16), kRate, "sine");
  ASSERT_TRUE(audio.open_device());
  // 512 frames at 48 kHz are about 10.7 ms per buffer.
  EXPECT_LE(audio.device_buffer_frames(), 512);
  Voice v = audio.play(s);
  ASSERT_TRUE(v);
  EXPECT_TRUE(wait_until([&] { return !audio.is_playing(v); }, 10));
  // The device is closed before the file is read, so that the output is complete.
  audio.close_device();

  std::ifstream in(raw, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  std::vector<float> f(bytes.size() / sizeof(float));
  std::memcpy(f.data(), bytes.data(), f.size() * sizeof(float));
  size_t first = 0;
  while (first < f.size() && f[first] == 0.0f) ++first;
  // s16[0] is 0, so the first sound is sample 1 of the tone, on the left channel.
  ASSERT_LT(first + 2 * 4800, f.size());
  // Left samples sit at even indices, so an odd one would mean the channels were swapped or the
  // left one was silent.
  ASSERT_EQ(first % 2, 0u);
  // Steps back one stereo frame, from sample 1 to the tone's silent sample 0.
  size_t start = first - 2;
  for (size_t i = 0; i < 4800; ++i) {
    ASSERT_FLOAT_EQ(f[start + 2 * i], s16[i] / 32768.0f) << i;
    ASSERT_FLOAT_EQ(f[start + 2 * i + 1], s16[i] / 32768.0f) << i;
  }
  for (size_t i = start + 2 * 4800; i < f.size(); ++i) ASSERT_EQ(f[i], 0.0f) << i;
}

// Collects up to four seconds of stereo output from the audio callback. The buffer has its full
// size from the start, so the callback never allocates, and once it is full further frames are
// dropped.
struct Recorder {
  std::vector<float> buf = std::vector<float>(2 * kRate * 4);
  std::atomic<size_t> used{0};
  static void observe(void* user, const float* stereo, int frames, int64_t) {
    auto* r = static_cast<Recorder*>(user);
    size_t at = r->used.load(std::memory_order_relaxed);
    size_t n = std::min(r->buf.size() - at, static_cast<size_t>(2 * frames));
    std::copy(stereo, stereo + n, r->buf.begin() + static_cast<long>(at));
    // The release store comes after the copy, so a thread that reads the new count also sees the
    // samples it covers.
    r->used.store(at + n, std::memory_order_release);
  }
};

TEST(AudioDevice, StreamedSoundPlaysThroughTheCallbackAndEndsOnItsOwn) {
  test::TempDir dir;
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  // 26460 frames at 44.1 kHz last 0.6 s, which is above the 0.5 s threshold set below and becomes
  // 28800 frames at 48 kHz.
  auto bytes = test::ogg_bytes(2, 44100, test::sine(26460, 500, 44100, 0.3f, 2));
  std::string path = dir.write("song.ogg", bytes);
  Config cfg;
  cfg.stream_threshold_seconds = 0.5;
  Audio audio(cfg);
  Sound s = audio.load_file(path, "song.ogg");
  ASSERT_TRUE(audio.streamed(s));
  Recorder rec;
  audio.set_observer(&Recorder::observe, &rec);
  ASSERT_TRUE(audio.open_device());
  Voice v = audio.play(s);
  EXPECT_TRUE(audio.is_playing(v));
  EXPECT_TRUE(wait_until([&] { return audio.position(v) > 0.1; }, 5));
  EXPECT_TRUE(wait_until([&] { return !audio.is_playing(v); }, 5));
  // The master guard's look-ahead still holds the tone's last frames: let them come out.
  const int64_t ended = audio.frames_mixed();
  EXPECT_TRUE(wait_until([&] { return audio.frames_mixed() >= ended + audio.output_latency_frames(); }, 5));
  // Stops the callback before rec is read and before it goes out of scope, which happens ahead of
  // audio.
  audio.close_device();

  size_t n = rec.used.load() / 2;
  size_t first = 0;
  while (first < n && rec.buf[2 * first] == 0.0f && rec.buf[2 * first + 1] == 0.0f) ++first;
  ASSERT_LT(first + 28800, n);
  // No gap from the feeder: the tone's level holds over its whole length.
  double worst = 1;
  // Each window of 960 frames holds ten whole periods of the 500 Hz tone, so its level does not
  // depend on where it starts. The first and last stretches are skipped, since the tone's edges
  // may be softened there.
  for (size_t w = first + 960; w + 960 < first + 28800 - 960; w += 960) {
    double e = 0;
    for (size_t i = w; i < w + 960; ++i) e += rec.buf[2 * i] * rec.buf[2 * i];
    worst = std::min(worst, std::sqrt(e / 960));
  }
  // A sine of amplitude 0.3 has an RMS of 0.212, and 80% of that is 0.170. Silence in more than
  // about 36% of one window, some 7 ms, falls below it.
  EXPECT_GT(worst, 0.3 / std::sqrt(2.0) * 0.8);
}

}  // namespace
}  // namespace eng::audio
