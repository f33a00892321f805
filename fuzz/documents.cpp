// Text documents from the save area, downloads and the command line: settings, layouts, the remote
// configuration, the reminder schedule, config.bin, the headless script, the program's arguments.
#include <string>
#include <vector>

#include "engine/app/options.h"
#include "engine/app/scene.h"
#include "engine/app/script.h"
#include "engine/io/ini.h"
#include "engine/io/json_in.h"
#include "engine/services/http.h"
#include "engine/services/notifications.h"
#include "engine/services/remote_config.h"
#include "fuzz/harness.h"
#include "fuzz/scratch.h"

namespace fuzz {

void ini(Bytes b) {
  prepare();
  bool corrupt = false;
  auto once = eng::Ini::parse(text_of(b), &corrupt);
  if (corrupt) return;
  // What the game writes back must read back as the same settings.
  const std::string written = once.dump();
  bool again_corrupt = false;
  auto again = eng::Ini::parse(written, &again_corrupt);
  if (again_corrupt || again.dump() != written) broken("settings change when written and read back");
}

void scene_layout(Bytes b) {
  prepare();
  auto doc = eng::json_in::parse(text_of(b), "fuzz layout");
  if (!doc) return;
  std::string error;
  auto layout = eng::parse_layout(*doc, &error);
  if (layout && (layout->width <= 0 || layout->height <= 0 || layout->views.size() > static_cast<size_t>(eng::kViewCount)))
    broken("a layout that should have been refused");
}

void remote_config(Bytes b) {
  prepare();
  static eng::services::EventQueue events;
  static eng::services::NetworkSwitch network;
  const auto dir = fresh_scratch("remote_config");
  static eng::services::CurlHttp http(dir, events, network);
  // The same bytes as the stored values, the fetched document and the game's defaults.
  write_file(dir / "remote_config.json", b);
  write_file(dir / "fetched.json", b);
  eng::services::DesktopRemoteConfig config(dir, (dir / "fetched.json").string(), http, events);
  config.init(std::string(text_of(b)));
  config.poll();
  (void)config.number("interval");
  (void)events.drain();
}

void notifications(Bytes b) {
  prepare();
  static eng::services::EventQueue events;
  const auto dir = fresh_scratch("notifications");
  write_file(dir / "notifications.json", b);
  eng::services::DesktopNotifications n(dir, events, false);
  n.poll(*eng::services::LocalTime::parse("2026-12-30T10:00:00"));
  n.schedule(*eng::services::LocalTime::parse("2026-12-31T11:00:00"), "t", "b", "3");
  if (n.pending().empty()) broken("a scheduled reminder is not pending");
  (void)events.drain();
}

void config_bin(Bytes b) {
  prepare();
  // The game reads the first line and keeps the document for its state dump.
  std::string_view text = text_of(b);
  text = text.substr(0, text.find_first_of("\r\n"));
  if (auto doc = eng::json_in::parse(text, "config.bin"))
    (void)doc->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void script(Bytes b) {
  prepare();
  std::string error;
  auto s = eng::Script::parse(text_of(b), &error);
  if (!s && error.empty()) broken("a refused script without a reason");
}

void command_line(Bytes b) {
  prepare();
  // Arguments separated by NUL bytes, as the kernel hands them over.
  std::vector<std::string> args;
  std::string current;
  for (auto c : text_of(b)) {
    if (c == '\0') {
      args.push_back(std::move(current));
      current.clear();
    } else {
      current += c;
    }
  }
  args.push_back(std::move(current));
  auto parsed = eng::parse_options(args);
  if (!parsed.options && !parsed.help && parsed.error.empty()) broken("refused arguments without a reason");
}

}  // namespace fuzz
