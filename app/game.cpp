// Game-wide wiring that does not belong to one room.
#include "app/game.h"

#include <string>

#include "core/game.h"
#include "core/global.h"
#include "core/platform.h"
#include "core/startup.h"
#include "core/touch.h"
#include "core/view.h"
#include "engine/app/engine.h"
#include "engine/audio/audio.h"
#include "engine/io/log.h"

Game::Game(eng::Engine& engine) : engine_(engine) {
  const auto& o = engine.options();
  if (auto p = game::platform_from_name(o.platform)) {
    game::set_platform(*p);
  } else {
    eng::log_line("unknown --platform \"" + o.platform + "\"; running as desktop");
    game::set_platform(game::Platform::desktop);
  }

  eng::audio::Config config;
  config.builtin_dir = engine.files().data_dir().string() + "/sounds";
  audio_ = std::make_unique<eng::audio::Audio>(config);
  if (o.headless) {
    // Headless runs mix exactly one game frame of sound per frame, so what is heard follows the script.
    engine.add_hook(eng::Phase::frame_end, [this] { audio_->advance_headless(); });
  } else if (!audio_->open_device()) {
    eng::log_line("no audio device: the game runs silent");
  }
  engine.on_pause_changed([this](bool paused) { audio_->set_master_paused(paused); });

  game::attach(&engine, audio_.get());
  install_startup(engine.world());

  engine.add_hook(eng::Phase::before_begin_step, [] {
    if (auto* poller = multy::current()) poller->poll();
  });
  engine.on_display_resized([](int, int) { refit_view(); });
  engine.set_state_dumper([] { return global_json(global); });
}

Game::~Game() {
  game::attach(nullptr, nullptr);
  audio_->close_device();
}
