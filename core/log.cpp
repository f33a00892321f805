/*
 * Reports each scene's first discovery, every scene entry and exit, and a single activity event
 * once three milestones are met. Discovered names are loaded at creation and saved again whenever
 * one is added, so they outlast the run. The step handler counts frames for the minutes sent with
 * the funnel events and adds up play time in the settings file.
 */
#include "core/log.h"

#include <cmath>

#include "core/analytics.h"
#include "core/global.h"
#include "core/protected_map.h"
#include "core/settings.h"
#include "engine/app/kinds.h"
#include "engine/app/world.h"

DINDOLO_KIND(log_reporter, "log");

namespace {
constexpr const char* kDiscoverFile = "secure_discover.map";
constexpr int kCountEvery = 5 * eng::kFps;
}  // namespace

std::set<std::string> load_discovered() {
  auto map = game::load_protected_map(kDiscoverFile);
  // With no usable map the set starts with room_main, so that scene is not reported as discovered.
  if (!map || !map->is_object()) return {"room_main"};
  std::set<std::string> names;
  for (auto& [k, v] : map->items()) names.insert(k);
  return names;
}

void save_discovered(const std::set<std::string>& names) {
  nlohmann::json map = nlohmann::json::object();
  for (auto& n : names) map[n] = true;
  game::save_protected_map(kDiscoverFile, map);
}

void log_reporter::on_create() {
  g = 0;
  countdown = kCountEvery;
  discovered = load_discovered();
}

long log_reporter::play_minutes() const {
  // Rounds up: no counted frames give 0, a single frame gives 1, and one frame past a full minute
  // gives 2.
  return static_cast<long>(std::ceil(static_cast<double>(g) / eng::kFps / 60));
}

void log_reporter::on_scene_start() {
  std::string name = room_name(world().scene_name());
  if (!discovered.count(name)) {
    send_event("Discovered", name);
    discovered.insert(name);
    save_discovered(discovered);
  }
  send_event("funnel", name, "enter", play_minutes());
}

void log_reporter::on_scene_end() {
  send_event("funnel", room_name(world().scene_name()), "end", play_minutes());
}

void log_reporter::on_step() {
  // Both the frame count and the stored time stand still when either flag is off, so
  // play_minutes() stops growing once the activity event has gone out.
  if (!global.is_unique_user || !global.is_possibly_send) return;
  ++g;
  if (countdown-- <= 0) {
    countdown = kCountEvery;
    // The total is read back from the file and increased, so it carries on from earlier runs.
    double counted = game::ini::read_real("setting.ini", "setting_session", "time_diff", 0) + 5;
    game::ini::write_real("setting.ini", "setting_session", "time_diff", counted);
  }
  if (global.visit_one_dance && global.visit_one_mini_game && global.change_round_mode) {
    // The stored 0 records that the event was sent, and the flag cleared below stops this run from
    // sending it again.
    game::ini::write_real("setting.ini", "setting_session", "possible_send", 0);
    double s = game::ini::read_real("setting.ini", "setting_session", "time_diff", 0);
    // The total is sent in tens, rounded up: 25 is reported as 3.
    send_event("active", static_cast<long>(std::ceil(s / 10)));
    global.is_possibly_send = false;
  }
}
