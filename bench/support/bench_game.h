// The game booted headless for a benchmark, as a phone would start it: an Android build, seed 1, a save
// area of its own (emptied before and removed after), English kept and, when asked, a keypad mode. The
// benchmark runs the frames by hand; `at_frame_start` puts input in where a script's actions would.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "app/game.h"
#include "engine/app/engine.h"
#include "engine/app/gfx_screen.h"
#include "bench/support/thread_cpu.h"
#include "engine/io/log.h"

namespace bench {

inline constexpr int kNoMode = -1;

struct BenchGame {
  std::filesystem::path save;
  std::unique_ptr<eng::Engine> engine;
  std::unique_ptr<Game> game;
  std::function<void()> at_frame_start;

  struct Start {
    int mode = kNoMode;   // written to fix_mod_quartet.ini when set
    bool english = true;  // lang_new.ini keeps English, so no language screen comes first
  };

  explicit BenchGame(const std::string& name, Start start)
      : save(std::filesystem::temp_directory_path() / ("dindolo_bench_" + name)) {
    eng::set_log_to_stderr(false);
    std::filesystem::remove_all(save);
    std::filesystem::create_directories(save);
    if (start.mode != kNoMode)
      std::ofstream(save / "fix_mod_quartet.ini") << "[main]\nmode_shapes=\"" << start.mode << "\"\n";
    if (start.english) std::ofstream(save / "lang_new.ini") << "[main]\nlang=\"en\"\n";
    eng::Options o;
    o.headless = true;
    o.seed = 1;
    o.save_dir = save.string();
    o.data_dir = DINDOLO_DATA_DIR;
    o.platform = "android";
    std::string error;
    auto screen = eng::GfxScreen::open(o, &error);
    engine = std::make_unique<eng::Engine>(o);
    engine->attach_screen(std::move(screen));
    game = std::make_unique<Game>(*engine);
    engine->add_hook(eng::Phase::frame_start, [this] {
      if (at_frame_start) std::exchange(at_frame_start, nullptr)();
    });
    engine->start("main");
  }
  explicit BenchGame(const std::string& name) : BenchGame(name, Start{}) {}
  BenchGame(const BenchGame&) = delete;
  BenchGame& operator=(const BenchGame&) = delete;
  ~BenchGame() {
    game.reset();
    engine.reset();
    std::filesystem::remove_all(save);
  }

  void run(int frames) {
    for (int i = 0; i < frames; ++i) engine->run_frame();
  }
  eng::World& world() { return engine->world(); }
};

}  // namespace bench
