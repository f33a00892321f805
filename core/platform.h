#pragma once
// What the game needs from the platform it runs on: which build this is, the device's power saving,
// the analytics and remote-configuration services. The start-up wiring binds the services; unbound
// (tests of single rooms), reports still reach the headless runner's records, remote values are absent
// and power saving is only remembered.
#include <functional>
#include <optional>
#include <string>

namespace game {

enum class Platform { desktop, android, ios };

Platform platform();
void set_platform(Platform p);
std::optional<Platform> platform_from_name(const std::string& name);
// The development keys (space, R, Ctrl, H) answer on the desktop build only.
bool development_keys();

// One analytics report: an event name, with a JSON parameter text or none. Fire-and-forget.
void analytics_report(const std::string& name, const std::optional<std::string>& params);

// The device may dim and lock the screen (on) or must keep it awake (off).
void set_power_saving(bool on);
bool power_saving();

// The platform's gesture recogniser: "double_tap_time", "drag_distance", "double_tap_right_click".
void set_gesture(const std::string& name, double value);

void remote_config_init(const std::string& defaults);
std::optional<double> remote_config_number(const std::string& key);

struct PlatformServices {
  std::function<void(const std::string&, const std::optional<std::string>&)> report;
  std::function<void(const std::string&)> remote_init;
  std::function<std::optional<double>(const std::string&)> remote_number;
  std::function<void(bool)> power_saving;
  std::function<void(const std::string&, double)> gesture;
};
void bind_services(PlatformServices services);

}  // namespace game
