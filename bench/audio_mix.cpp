// Mixing cost of the game's mixer, as a fraction of real time, and side by side with SDL2_mixer.
//   bench_audio_mix                         all of it
//   BM_MixHeadless/N/G    N looping voices of decoded Ogg sounds mixed on this thread, with the master
//                         guard off (G = 0) or on (G = 1): the difference is the guard's cost in place
//   BM_MasterGuard/L      the guard alone on one 800-frame block (one game frame): L = 0 a calm mix
//                         that never nears the ceiling, L = 1 a dense mix that the limiter works on,
//                         L = 2 loud white noise, the worst case: points between nearly all samples
//                         need working out
//   BM_QuartetStreamed    the band's ten streamed tracks in one group, decoding included
//   BM_DeviceVersusSdlMixer/32   both mixers in SDL's disk driver at full speed (no pacing, output
//                                to /dev/null), same 32 Ogg sounds; reports both and their ratio
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/format.h"
#include "engine/audio/master_guard.h"

#ifdef DINDOLO_HAVE_SDL2_MIXER
#include <SDL_mixer.h>
#endif

namespace {

using eng::audio::kRate;

// 32 different notes, 1.5 s each, stereo: roughly what a busy keypad and effects make.
const std::vector<std::vector<std::byte>>& note_files() {
  static std::vector<std::vector<std::byte>> files = [] {
    std::vector<std::vector<std::byte>> out;
    for (int k = 0; k < 32; ++k) {
      int frames = kRate * 3 / 2;
      std::vector<float> s(static_cast<size_t>(2 * frames));
      double hz = 220.0 * std::pow(2.0, k / 12.0);
      for (int i = 0; i < frames; ++i) {
        float env = std::exp(-3.0f * i / frames);
        float v = 0.2f * env * static_cast<float>(std::sin(2 * M_PI * hz * i / kRate));
        s[static_cast<size_t>(2 * i)] = v;
        s[static_cast<size_t>(2 * i + 1)] = v * 0.8f;
      }
      out.push_back(eng::audio::encode_ogg(s, 2, kRate, 0.4f));
    }
    return out;
  }();
  return files;
}

// One iteration is one game frame of headless mixing; the counter is wall time over audio time.
void time_game_frames(benchmark::State& state, eng::audio::Audio& audio) {
  int64_t frames = 0;
  auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    audio.advance_headless();
    frames += eng::audio::Audio::kFramesPerGameFrame;
  }
  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  state.counters["rt_fraction"] = secs / (static_cast<double>(frames) / kRate);
}

void BM_MixHeadless(benchmark::State& state) {
  eng::audio::Config cfg;
  cfg.max_voices = 64;
  cfg.master_guard = state.range(1) != 0;
  eng::audio::Audio audio(cfg);
  std::vector<eng::audio::Sound> sounds;
  for (auto& f : note_files()) sounds.push_back(audio.load_bytes(f, "note"));
  for (int v = 0; v < state.range(0); ++v)
    audio.play(sounds[static_cast<size_t>(v) % sounds.size()], 0, true);
  time_game_frames(state, audio);
}
BENCHMARK(BM_MixHeadless)->Args({32, 0})->Args({32, 1})->Args({64, 0})->Args({64, 1});

void BM_MasterGuard(benchmark::State& state) {
  constexpr int kBlock = eng::audio::Audio::kFramesPerGameFrame;
  // A second of overlapping decaying tones, loud enough to need the limiter when L = 1.
  float level = state.range(0) ? 0.6f : 0.05f;
  std::vector<float> mix(static_cast<size_t>(2 * kRate));
  for (int k = 0; k < 12 && state.range(0) < 2; ++k) {
    double hz = 262.0 * std::pow(2.0, k / 7.0);
    for (int i = k * kRate / 12; i < kRate; ++i) {
      float env = std::exp(-2.0f * static_cast<float>(i - k * kRate / 12) / kRate);
      float v = level * env * static_cast<float>(std::sin(2 * M_PI * hz * i / kRate));
      mix[static_cast<size_t>(2 * i)] += v;
      mix[static_cast<size_t>(2 * i + 1)] += 0.9f * v;
    }
  }
  if (state.range(0) == 2) {
    uint32_t seed = 1;
    for (float& v : mix) {
      seed = seed * 1664525u + 1013904223u;
      v = 1.5f * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
    }
  }
  eng::audio::MasterGuard guard;
  std::vector<float> block(2 * kBlock);
  size_t at = 0;
  for (auto _ : state) {
    std::copy(mix.begin() + static_cast<long>(at), mix.begin() + static_cast<long>(at + 2 * kBlock), block.begin());
    guard.process(block.data(), kBlock);
    benchmark::DoNotOptimize(block.data());
    at = (at + 2 * kBlock) % (mix.size() - 2 * kBlock);
  }
}
BENCHMARK(BM_MasterGuard)->Arg(0)->Arg(1)->Arg(2);

void BM_QuartetStreamed(benchmark::State& state) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / "dindolo_bench_quartet";
  fs::create_directories(dir);
  eng::audio::Config cfg;
  cfg.stream_threshold_seconds = 1;
  eng::audio::Audio audio(cfg);
  eng::audio::Group g = audio.create_group(true);
  for (int k = 0; k < 10; ++k) {
    std::vector<float> s(static_cast<size_t>(2 * kRate * 8));
    for (size_t i = 0; i < s.size() / 2; ++i)
      s[2 * i] = s[2 * i + 1] = 0.05f * static_cast<float>(std::sin(2 * M_PI * (200 + 50 * k) * i / kRate));
    auto bytes = eng::audio::encode_ogg(s, 2, kRate, 0.4f);
    std::string path = (dir / ("t" + std::to_string(k) + ".ogg")).string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    audio.group_add(g, audio.load_file(path, "track"));
  }
  audio.group_play(g);
  time_game_frames(state, audio);
  fs::remove_all(dir);
}
BENCHMARK(BM_QuartetStreamed);

// Runs a mixer in the unpaced disk driver for `seconds` of wall time and returns the fraction of
// real time one mixed second costs, from the frames its callback got through.
struct FrameCounter {
  std::atomic<int64_t> frames{0};
};

double run_ours(int voices, double seconds) {
  eng::audio::Config cfg;
  cfg.max_voices = 64;
  cfg.device_buffer_frames = 512;
  eng::audio::Audio audio(cfg);
  std::vector<eng::audio::Sound> sounds;
  for (auto& f : note_files()) sounds.push_back(audio.load_bytes(f, "note"));
  for (int v = 0; v < voices; ++v) audio.play(sounds[static_cast<size_t>(v) % sounds.size()], 0, true);
  if (!audio.open_device()) return -1;
  int64_t start = audio.frames_mixed();
  auto t0 = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  int64_t frames = audio.frames_mixed() - start;
  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  audio.close_device();
  return secs / (static_cast<double>(frames) / kRate);
}

#ifdef DINDOLO_HAVE_SDL2_MIXER
void count_postmix(void* user, Uint8*, int len) {
  static_cast<FrameCounter*>(user)->frames.fetch_add(len / 8, std::memory_order_relaxed);
}

double run_sdl_mixer(int voices, double seconds) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return -1;
  Mix_Init(MIX_INIT_OGG);
  if (Mix_OpenAudioDevice(kRate, AUDIO_F32SYS, 2, 512, nullptr, 0) != 0) return -1;
  Mix_AllocateChannels(voices);
  std::vector<Mix_Chunk*> chunks;
  for (auto& f : note_files())
    chunks.push_back(Mix_LoadWAV_RW(SDL_RWFromConstMem(f.data(), static_cast<int>(f.size())), 1));
  FrameCounter counter;
  Mix_SetPostMix(count_postmix, &counter);
  for (int v = 0; v < voices; ++v) Mix_PlayChannel(v, chunks[static_cast<size_t>(v) % chunks.size()], -1);
  auto t0 = std::chrono::steady_clock::now();
  int64_t start = counter.frames.load();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  int64_t frames = counter.frames.load() - start;
  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  Mix_SetPostMix(nullptr, nullptr);
  Mix_HaltChannel(-1);
  Mix_CloseAudio();
  for (Mix_Chunk* c : chunks) Mix_FreeChunk(c);
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return secs / (static_cast<double>(frames) / kRate);
}
#endif

void BM_DeviceVersusSdlMixer(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIODELAY", "0", 1);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  int voices = static_cast<int>(state.range(0));
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    ours = run_ours(voices, 1.0);
#ifdef DINDOLO_HAVE_SDL2_MIXER
    theirs = run_sdl_mixer(voices, 1.0);
#endif
  }
  state.counters["ours_rt_fraction"] = ours;
  if (theirs > 0) {
    state.counters["sdl_mixer_rt_fraction"] = theirs;
    state.counters["sdl_mixer_over_ours"] = theirs / ours;
  }
}
BENCHMARK(BM_DeviceVersusSdlMixer)->Arg(32)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
