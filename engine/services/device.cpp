/*
 * Keeps the device state that does not depend on a platform and checks links before a backend
 * opens them. Calls that change or request something first go to note(), so a recording backend
 * sees them even when they then fail. Screenshot, restart and end requests are only stored here,
 * for the frame loop to pick up.
 */
#include "engine/services/device.h"

#include <cctype>
#include <cstdlib>

#include "engine/io/log.h"

namespace eng::services {

// The leading letters are the code, in lower case: "id_ID" gives "id" and then "in". Three letters
// pass as well, so "fil_PH" gives "fil"; "english" is too long and "en1" has a wrong separator, so
// both give "".
std::string language_of_locale(const std::string& locale) {
  if (locale.empty() || locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0) return "";
  std::string code;
  size_t i = 0;
  for (; i < locale.size() && std::isalpha(static_cast<unsigned char>(locale[i])); ++i)
    code += static_cast<char>(std::tolower(static_cast<unsigned char>(locale[i])));
  // Only a territory, a variant, a code set or a modifier may follow the language.
  if (i < locale.size() && std::string_view("_-.@").find(locale[i]) == std::string_view::npos) return "";
  if (code.size() < 2 || code.size() > 3) return "";
  // Phones report the old codes for Indonesian and Hebrew alike; the game knows Indonesian as "in".
  if (code == "id") return "in";
  if (code == "iw") return "he";
  return code;
}

std::string environment_language() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (!value || !*value) continue;
    // A value without a usable language does not end the search: LC_ALL=C with LANG=de_DE gives
    // "de".
    std::string code = language_of_locale(value);
    if (!code.empty()) return code;
  }
  return "en";
}

Device::Device(Settings settings) : settings_(std::move(settings)) {
  language_ = settings_.language.empty() ? environment_language() : language_of_locale(settings_.language);
  // Only a setting that was given but not understood gets here, since environment_language() falls
  // back to "en".
  if (language_.empty()) {
    log_line("device: language \"" + settings_.language +
             "\" is not a language code; using the environment's");
    language_ = environment_language();
  }
}

void Device::set_display_size(Size size) {
  note({{"op", "display_size"}, {"width", size.width}, {"height", size.height}});
  display_ = size;
}

void Device::set_window_size(Size size) {
  note({{"op", "window_size"}, {"width", size.width}, {"height", size.height}});
  window_ = size;
}

void Device::set_paused(bool paused) {
  note({{"op", "paused"}, {"on", paused}});
  paused_ = paused;
}

void Device::set_power_saving(bool on) {
  note({{"op", "power_saving"}, {"on", on}});
  power_saving_ = on;
  apply_power_saving(on);
}

void Device::set_gesture(const std::string& name, double value) {
  note({{"op", "gesture"}, {"name", name}, {"value", value}});
  gestures_[name] = value;
}

std::optional<double> Device::gesture(const std::string& name) const {
  auto it = gestures_.find(name);
  if (it == gestures_.end()) return std::nullopt;
  return it->second;
}

void Device::request_screenshot(const std::string& file) {
  note({{"op", "screenshot"}, {"file", file}});
  // One request is held at a time; a second before the loop takes it replaces the first.
  screenshot_ = file;
}

std::optional<std::string> Device::take_screenshot_request() {
  auto out = std::move(screenshot_);
  // A moved-from optional still holds a value, so without the reset the request would be seen
  // again on the next frame.
  screenshot_.reset();
  return out;
}

bool Device::open_store_page() {
  note({{"op", "open_store_page"}});
  // False means either that no link could be made or that the backend could not open it.
  auto link = store_link(settings_.store_url);
  if (!link) {
    log_line("device: no usable store page is set");
    return false;
  }
  return open_url(*link);
}

bool Device::open_email() {
  note({{"op", "open_email"}});
  auto link = mail_link(settings_.support_email);
  if (!link) {
    log_line("device: no usable support address is set");
    return false;
  }
  return open_url(*link);
}

void Device::request_restart() {
  note({{"op", "restart"}});
  restart_ = true;
}

void Device::request_end() {
  note({{"op", "end"}});
  end_ = true;
}

// Reading clears the flag, so a request is acted on once; an end request, by contrast, stays set.
bool Device::take_restart_request() {
  bool was = restart_;
  restart_ = false;
  return was;
}

std::optional<std::string> store_link(const std::string& url) {
  if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) return std::nullopt;
  // The unsigned type matters: with a signed char, bytes from 0x80 up would be negative and fail
  // the control test.
  for (unsigned char c : url) {
    if (c <= 0x20 || c == 0x7f) return std::nullopt;
  }
  return url;
}

// Needs exactly one '@' with text on both sides. Characters such as '?' and '&' are refused, so
// the address cannot add header fields to the mailto link.
std::optional<std::string> mail_link(const std::string& address) {
  size_t at = address.find('@');
  if (at == std::string::npos || at == 0 || at + 1 >= address.size() ||
      address.find('@', at + 1) != std::string::npos)
    return std::nullopt;
  auto local_ok = [](unsigned char c) {
    return std::isalnum(c) || c == '.' || c == '_' || c == '%' || c == '+' || c == '-';
  };
  auto domain_ok = [](unsigned char c) { return std::isalnum(c) || c == '.' || c == '-'; };
  for (size_t i = 0; i < address.size(); ++i) {
    auto c = static_cast<unsigned char>(address[i]);
    if (i < at && !local_ok(c)) return std::nullopt;
    if (i > at && !domain_ok(c)) return std::nullopt;
  }
  // The search starts at the '@', so a dot in the local part does not count.
  if (address.find('.', at) == std::string::npos) return std::nullopt;
  return "mailto:" + address;
}

}  // namespace eng::services
