// Tap-to-sound on the device backend: from a play command to its first non-zero sample at the device,
// in frames of audio. SDL's dummy driver paces callbacks in real time as a sound card would. Measured:
// the wait until the callback hands the sample over (wall clock) plus the sample's offset in its block;
// added: one device buffer, the block a real card is still playing when the new one arrives.
//   bench_audio_latency
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

#include "engine/audio/audio.h"

namespace {

using eng::audio::kRate;

struct FirstSound {
  std::atomic<int64_t> at{-1};
  std::atomic<int64_t> seen_ns{0};
  static void observe(void* user, const float* stereo, int frames, int64_t first_frame) {
    auto* self = static_cast<FirstSound*>(user);
    if (self->at.load(std::memory_order_relaxed) >= 0) return;
    for (int i = 0; i < 2 * frames; ++i)
      if (stereo[i] != 0.0f) {
        self->seen_ns.store(std::chrono::steady_clock::now().time_since_epoch().count(),
                            std::memory_order_relaxed);
        self->at.store(first_frame + i / 2, std::memory_order_release);
        return;
      }
  }
};

void BM_TapToSound(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  eng::audio::Config cfg;
  cfg.device_buffer_frames = static_cast<int>(state.range(0));
  eng::audio::Audio audio(cfg);
  std::vector<std::byte> click(2 * 480);
  for (size_t i = 0; i < click.size(); i += 2) click[i + 1] = std::byte{0x20};
  eng::audio::Sound s = audio.load_pcm16(click, kRate, "snd_click");
  FirstSound first;
  audio.set_observer(&FirstSound::observe, &first);
  if (!audio.open_device()) {
    state.SkipWithError("no audio device");
    return;
  }
  int buffer = audio.device_buffer_frames();
  std::mt19937 rng(7);
  std::vector<double> frames;
  for (auto _ : state) {
    // Taps land anywhere within a callback period.
    std::this_thread::sleep_for(std::chrono::microseconds(5000 + rng() % 10000));
    first.at.store(-1);
    int64_t handed = audio.frames_mixed();
    auto tap = std::chrono::steady_clock::now();
    audio.play(s);
    while (first.at.load(std::memory_order_acquire) < 0) std::this_thread::yield();
    double wait_s = static_cast<double>(first.seen_ns.load() - tap.time_since_epoch().count()) * 1e-9;
    double offset = static_cast<double>(first.at.load() - handed);
    frames.push_back(wait_s * kRate + offset + buffer);
    audio.stop_all();
  }
  audio.close_device();
  std::sort(frames.begin(), frames.end());
  double mean = 0;
  for (double f : frames) mean += f;
  mean /= static_cast<double>(frames.size());
  state.counters["buffer_frames"] = buffer;
  state.counters["mean_frames"] = mean;
  state.counters["max_frames"] = frames.back();
  state.counters["mean_ms"] = mean * 1000.0 / kRate;
  state.counters["max_ms"] = frames.back() * 1000.0 / kRate;
}
BENCHMARK(BM_TapToSound)->Arg(256)->Arg(512)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
