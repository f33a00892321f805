#pragma once
// The command line, parsed once in main and readable by every subsystem.
#include <optional>
#include <string>
#include <vector>

namespace eng {

struct Screenshot {
  long frame = 0;
  std::string file;
};

struct Options {
  bool headless = false;
  std::optional<long> frames;  // stop after this many frames
  std::string script;
  std::string save_dir;  // default: the user's XDG data dir + "/dindolo"
  std::string data_dir;  // default: DINDOLO_DATA_DIR
  std::optional<unsigned long long> seed;
  std::string clock;  // "2026-12-30T09:40:12": a simulated clock starting there
  std::string device_language;
  std::string platform = "desktop";  // desktop | android | ios
  std::string build_config;
  int display_w = 576, display_h = 1024;
  bool display_given = false;
  std::string pack_source;  // default: file:// of DINDOLO_PACKS_DIR
  bool network = true;
  std::string remote_config;
  std::string events, sounds, scenes, log, notifications, misses, state;
  std::vector<Screenshot> screenshots;
  bool fullscreen = false;
  // What the window shows where nothing is drawn, 0xRRGGBB; a loud colour makes bare parts easy to find.
  unsigned backdrop = 0x000000;
};

struct ParsedOptions {
  std::optional<Options> options;  // nullopt: see error (or help)
  std::string error;
  bool help = false;
};

ParsedOptions parse_options(const std::vector<std::string>& args);
ParsedOptions parse_options(int argc, char** argv);
const char* options_usage();

}  // namespace eng
