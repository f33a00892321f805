#pragma once
// Device services: language, platform and build, display and window sizes, the paused state, power
// saving, gesture settings, screenshots, the store and e-mail links, restart and end requests.
// The frame loop sets the sizes and the paused state, and reads the requests once per frame.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace eng::services {

struct Size {
  int width = 0, height = 0;
  bool operator==(const Size&) const = default;
};

// The two-letter language of a locale text ("pt_BR.UTF-8" -> "pt"), with the codes the phones report
// ("id" -> "in"); "" for "C", "POSIX" or nothing usable.
std::string language_of_locale(const std::string& locale);
// The language of the environment: LC_ALL, then LC_MESSAGES, then LANG; "en" when none says.
std::string environment_language();

class Device {
 public:
  struct Settings {
    std::string language;  // "" = from the environment
    std::string platform = "desktop";
    std::string build_config = "Default";
    std::string store_url;      // the app's store page (http or https)
    std::string support_email;  // the support address of the rate prompt
  };

  explicit Device(Settings settings);
  virtual ~Device() = default;

  const std::string& language() const { return language_; }
  const std::string& platform() const { return settings_.platform; }
  const std::string& build_config() const { return settings_.build_config; }
  bool is_platform(const std::string& name) const { return settings_.platform == name; }

  Size display_size() const { return display_; }
  Size window_size() const { return window_; }
  void set_display_size(Size size);
  void set_window_size(Size size);

  bool paused() const { return paused_; }
  void set_paused(bool paused);

  // Power saving on lets the screen dim and lock; off keeps it awake.
  void set_power_saving(bool on);
  bool power_saving() const { return power_saving_; }

  // Gesture settings ("double_tap_time", "drag_distance", "double_tap_right_click") are kept, not applied.
  void set_gesture(const std::string& name, double value);
  std::optional<double> gesture(const std::string& name) const;

  // The loop saves the next drawn frame to this save-area file and clears the request.
  void request_screenshot(const std::string& file);
  std::optional<std::string> take_screenshot_request();

  // Both links are settings; an empty or malformed one opens nothing and says so in the debug log.
  bool open_store_page();
  bool open_email();

  void request_restart();
  void request_end();
  bool take_restart_request();
  bool end_requested() const { return end_; }

 protected:
  virtual void apply_power_saving(bool on) = 0;
  virtual bool open_url(const std::string& url) = 0;
  // Every call, for the recording backend.
  virtual void note(const nlohmann::json&) {}

 private:
  Settings settings_;
  std::string language_;
  Size display_, window_;
  bool paused_ = false, power_saving_ = true, restart_ = false, end_ = false;
  std::map<std::string, double> gestures_;
  std::optional<std::string> screenshot_;
};

// The real device: SDL_EnableScreenSaver/SDL_DisableScreenSaver and SDL_OpenURL on the desktop
// (device_sdl.cpp); the page's wake lock and window.open in the browser (device_web.cpp).
class DesktopDevice final : public Device {
 public:
  using UrlOpener = std::function<bool(const std::string&)>;
  explicit DesktopDevice(Settings settings, UrlOpener opener = nullptr);

 protected:
  void apply_power_saving(bool on) override;
  bool open_url(const std::string& url) override;

 private:
  UrlOpener opener_;
};

class RecordingDevice final : public Device {
 public:
  explicit RecordingDevice(Settings settings = {}) : Device(std::move(settings)) {}
  std::vector<nlohmann::json> calls;  // {"op": ..., ...} in call order
  std::vector<std::string> opened;    // URLs handed to the desktop

 protected:
  void apply_power_saving(bool) override {}
  bool open_url(const std::string& url) override {
    opened.push_back(url);
    return true;
  }
  void note(const nlohmann::json& call) override { calls.push_back(call); }
};

// The forms handed to the URL handler: an http(s) URL without spaces or controls, and "mailto:" + a
// plain address. Nothing for anything else.
std::optional<std::string> store_link(const std::string& url);
std::optional<std::string> mail_link(const std::string& address);

}  // namespace eng::services
