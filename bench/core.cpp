// Costs of the application core's per-frame and per-press work: the touch poll over many tappable
// entities, the sound manager's first look-up of a name through its twelve folders, and the WAV reader.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "audio/sound_manager.h"
#include "audio/wav.h"
#include "core/game.h"
#include "core/global.h"
#include "core/touch.h"
#include "engine/app/engine.h"
#include "engine/audio/audio.h"
#include "engine/io/log.h"

namespace {

// A windowless engine and an audio object, attached to the game's globals for one benchmark. Saves
// and data share one temporary folder, which is removed at the end.
struct Headless {
  Headless() {
    eng::set_log_to_stderr(false);
    dir = std::filesystem::temp_directory_path() / "dindolo_bench_core";
    std::filesystem::create_directories(dir);
    eng::Options o;
    o.headless = true;
    o.save_dir = dir.string();
    o.data_dir = dir.string();
    engine = std::make_unique<eng::Engine>(o);
    audio = std::make_unique<eng::audio::Audio>();
    game::attach(engine.get(), audio.get());
  }
  // The body runs before the members are destroyed, so the game lets go of both pointers while
  // their objects still exist.
  ~Headless() {
    game::attach(nullptr, nullptr);
    std::filesystem::remove_all(dir);
  }
  std::filesystem::path dir;
  std::unique_ptr<eng::Engine> engine;
  std::unique_ptr<eng::audio::Audio> audio;
};

void BM_TouchPoll(benchmark::State& state) {
  Headless h;
  auto& world = h.engine->world();
  auto& poller = world.create<multy>(0, 0);
  for (int i = 0; i < state.range(0); ++i) world.create<multitouchable>(i, i, -i);
  long frame = 0;
  for (auto _ : state) {
    auto& in = h.engine->input();
    in.begin_frame();
    // Odd frames press and even frames release, so each poll has a change of touch to handle.
    if (++frame % 2) {
      in.touch_down(0, {100, 100});
    } else {
      in.touch_up(0);
    }
    poller.poll();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TouchPoll)->Arg(20)->Arg(200);

// The temporary data folder has no file of this name, so the failing look-up is what gets timed.
void BM_SoundLookupMiss(benchmark::State& state) {
  Headless h;
  SoundManager sm;
  global.current_mod = "de";
  for (auto _ : state) benchmark::DoNotOptimize(sm.load_file_snd("snd_missing", false));
}
BENCHMARK(BM_SoundLookupMiss);

// Only the rate, the data tag and the size are filled in; the other header bytes stay zero. The
// rate is little-endian: 0x80 then 0x3E is 0x3E80, or 16000.
void BM_ReadWav(benchmark::State& state) {
  std::string file(44, '\0');
  file[24] = static_cast<char>(0x80);
  file[25] = static_cast<char>(0x3E);  // 16000 Hz
  file.replace(36, 4, "data");
  const int bytes = 32000;  // one second
  // 32000 is 0x7D00, stored as 0x00 then 0x7D. Two bytes are enough below 65536; a longer clip
  // would need bytes 42 and 43 as well.
  file[40] = static_cast<char>(bytes & 0xFF);
  file[41] = static_cast<char>((bytes >> 8) & 0xFF);
  file += std::string(bytes, '\x11');
  for (auto _ : state) benchmark::DoNotOptimize(read_wav(file));
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_ReadWav);

}  // namespace

BENCHMARK_MAIN();
