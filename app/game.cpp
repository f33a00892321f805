// Game-wide wiring that does not belong to one room.
#include "app/game.h"

#include <string>

#include "audio/sound_manager.h"
#include "calls/reminders.h"
#include "core/game.h"
#include "core/global.h"
#include "core/platform.h"
#include "core/seams.h"
#include "core/skeleton_play.h"
#include "core/startup.h"
#include "core/touch.h"
#include "core/view.h"
#include "dances/dance_scene.h"
#include "drawing/colouring/picture.h"
#include "engine/app/engine.h"
#include "engine/app/skeleton_art.h"
#include "engine/audio/audio.h"
#include "engine/gfx/font.h"
#include "engine/io/log.h"
#include "engine/services/services.h"
#include "languages/controller_language.h"
#include "games/hamster_feeding/humster_food.h"
#include "games/hamster_gym/hamster_gym_ctrl.h"
#include "games/hamster_runner/ham_run_ctrl.h"
#include "games/pop_it/pop_it_ctrl.h"
#include "phone/panel.h"
#include "rate/rate.h"

namespace {
// The rate prompt's links: the app's page in the store of the build, and the support address.
constexpr const char* kSupportEmail = "support@dindolo.app";
std::string store_page(const std::string& platform, const std::string& build_config) {
  if (platform == "android") {
    if (build_config == "Amazon" || build_config == "Amazon_ads")
      return "https://www.amazon.com/gp/mas/dl/android?p=app.dindolo.phone";
    return "https://play.google.com/store/apps/details?id=app.dindolo.phone";
  }
  return "https://apps.apple.com/app/dindolo-toy-phone/id6450000000";
}

std::unique_ptr<eng::services::Services> desktop_services(eng::Engine& engine) {
  const auto& o = engine.options();
  eng::services::ServiceOptions so;
  so.save_root = engine.files().save_dir();
  so.pack_source = o.pack_source;
  so.network = o.network;
  so.remote_config = o.remote_config;
  so.device.language = o.device_language;
  so.device.platform = o.platform;
  if (!o.build_config.empty()) so.device.build_config = o.build_config;
  so.desktop_popups = !o.headless;
  // A headless run is a replay: it says which link it would open and leaves the desktop alone.
  so.open_links = !o.headless;
  so.device.store_url = store_page(o.platform, so.device.build_config);
  so.device.support_email = kSupportEmail;
  so.deterministic = o.headless;
  return eng::services::make_platform_services(so);
}

eng::services::LocalTime game_time(eng::Engine& engine) {
  auto t = engine.clock().local();
  return {t.year, t.month, t.day, t.hour, t.minute, t.second};
}
}  // namespace

Game::Game(eng::Engine& engine) : Game(engine, desktop_services(engine)) {}

Game::Game(eng::Engine& engine, std::unique_ptr<eng::services::Services> services)
    : engine_(engine), services_(std::move(services)) {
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

  auto& s = *services_;
  game::bind_services({
      [&s](const std::string& name, const std::optional<std::string>& params) {
        if (params) {
          s.analytics->report(name, *params);
        } else {
          s.analytics->report(name);
        }
      },
      [&s](const std::string& defaults) { s.remote_config->init(defaults); },
      [&s](const std::string& key) { return s.remote_config->number(key); },
      [&s](bool on) { s.device->set_power_saving(on); },
      [&s](const std::string& name, double value) { s.device->set_gesture(name, value); },
  });
  s.device->set_window_size({engine.window_width(), engine.window_height()});
  s.device->set_display_size({engine.window_width(), engine.window_height()});

  // The services answer once per frame; their results reach the entities as asynchronous events.
  engine.add_async_poller([this, &engine] {
    services_->poll(game_time(engine));
    for (auto& ev : services_->events.drain()) engine.post_async({eng::services::to_string(ev.kind), ev.map});
  });
  engine.on_script_network([this](bool on) { services_->set_network(on); });
  engine.set_frame_gate([this] { return services_->http->ready_for_frame(); });
  engine.on_script_notification([&engine](const nlohmann::json& n) {
    engine.post_async({eng::services::to_string(eng::services::AsyncKind::Notification), n});
  });
  engine.on_pause_changed([this](bool paused) {
    audio_->set_master_paused(paused);
    services_->device->set_paused(paused);
  });
  engine.on_display_resized([this](int w, int h) {
    services_->device->set_window_size({w, h});
    services_->device->set_display_size({w, h});
    refit_view();
  });

  game::attach(&engine, audio_.get(), services_.get());
  install_startup(engine.world());
  // The rooms that answer the core's questions (core/seams.h).
  install_reminders();
  install_language_seams();
  install_dances(engine.world());

  // The art registry keeps skeletons beside pictures; the engine's store owns their data and poses.
  auto& core = seams();
  core.load_skeleton = [&engine](const std::string& name, const std::string& path) {
    return engine.skeletons().load(name, path);
  };
  core.skeleton_exists = [&engine](const eng::Art& art) { return engine.skeletons().exists(art); };
  core.free_skeleton = [&engine](const eng::Art& art) { engine.skeletons().free(art); };
  core.rate_check = [] { check_rate(); };

  engine.add_hook(eng::Phase::before_begin_step, [] {
    if (auto* poller = multy::current()) poller->poll();
  });
  engine.add_hook(eng::Phase::after_end_step, [] { deliver_missing_animation_ends(); });
  engine.set_state_dumper([] { return global_json(global); });
  // The game can end itself (closing after the skin notice): the run stops after this frame, with
  // every output written.
  engine.add_hook(eng::Phase::frame_end, [this, &engine] {
    if (services_->device->end_requested()) engine.request_quit();
  });
  // What scripts and tests may wait for ({"wait":"panels_at_rest"}).
  engine.add_condition("panels_at_rest", side_panels_at_rest);
  engine.add_condition("pop_it_ready", pop_it_accepts_pops);
  engine.add_condition("foods_ready", humster_foods_ready);
  engine.add_condition("gym_pieces_ready", gym_pieces_ready);
  engine.add_condition("runner_idle", runner_idle);
  engine.add_condition("coloring_ready", coloring_ready);
}

Game::~Game() {
  // The record's resources go while the display and the mixer that made them are still here.
  global.font.reset();
  global.sound_manager.reset();
  game::bind_services({});
  seams().load_skeleton = nullptr;
  seams().skeleton_exists = nullptr;
  seams().free_skeleton = nullptr;
  game::attach(nullptr, nullptr, nullptr);
  audio_->close_device();
}
