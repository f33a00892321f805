/*
 * Remembers which platform the game runs on and forwards its requests to whichever service
 * callbacks are bound. Each callback is tested before use, so any of them may be left empty. Power
 * saving is also remembered here, which lets repeated requests stop before they reach the device.
 */
#include "core/platform.h"

#include "engine/io/log.h"
#include "engine/io/records.h"

namespace game {
namespace {
Platform g_platform = Platform::desktop;
PlatformServices g_services;
std::optional<bool> g_power_saving;  // unknown until the game first sets it
}  // namespace

Platform platform() {
  return g_platform;
}
void set_platform(Platform p) {
  g_platform = p;
}

bool development_keys() {
  return platform() == Platform::desktop;
}

std::optional<Platform> platform_from_name(const std::string& name) {
  if (name == "desktop") return Platform::desktop;
  if (name == "android") return Platform::android;
  if (name == "ios") return Platform::ios;
  return std::nullopt;
}

void bind_services(PlatformServices services) {
  g_services = std::move(services);
  // Forgetting the last state lets the next request through to the new service even if it repeats
  // the old value.
  g_power_saving.reset();
}

void analytics_report(const std::string& name, const std::optional<std::string>& params) {
  if (g_services.report) {
    g_services.report(name, params);
  } else {
    eng::records::event(name, params);
  }
}

void set_power_saving(bool on) {
  // An unset optional equals neither true nor false, so the first request is passed on whichever
  // way it goes.
  if (g_power_saving == on) return;
  g_power_saving = on;
  if (g_services.power_saving) g_services.power_saving(on);
  eng::log_line(on ? "power saving on" : "power saving off");
}

bool power_saving() {
  // Until the game chooses, power saving counts as on.
  return g_power_saving.value_or(true);
}

void set_gesture(const std::string& name, double value) {
  if (g_services.gesture) g_services.gesture(name, value);
}

void remote_config_init(const std::string& defaults) {
  if (g_services.remote_init) g_services.remote_init(defaults);
}

std::optional<double> remote_config_number(const std::string& key) {
  // An unbound service and an absent value look the same to the caller.
  return g_services.remote_number ? g_services.remote_number(key) : std::nullopt;
}

}  // namespace game
