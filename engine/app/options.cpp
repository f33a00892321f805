/*
 * Turns the argument list into an Options value, or into an error text or a help request. Options
 * that take a value are looked up in a table of setters; each checks its text, writes into the
 * local Options and returns a complaint, empty when all is well. The loop stops at the first
 * complaint, and the options are handed over only after the last argument and the final
 * cross-check have passed.
 */
#include "engine/app/options.h"

#include <charconv>
#include <functional>
#include <map>

namespace eng {
namespace {

// The whole text must be the number: from_chars stops at the first character it can't use, so
// "12a" leaves p short of the end and fails. Empty text, a leading space and a leading plus fail
// too.
template <class T>
bool to_number(const std::string& s, T& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

// Six hex digits, RRGGBB.
bool parse_rgb(const std::string& s, unsigned& out) {
  // The length check comes first because from_chars would also accept shorter hex such as "FFF".
  if (s.size() != 6) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out, 16);
  return ec == std::errc() && p == s.data() + s.size();
}

bool parse_size(const std::string& s, int& w, int& h) {
  const auto x = s.find('x');
  if (x == std::string::npos) return false;
  // "1080x2340" splits at index 4 into 1080 and 2340. A second x stays in the height text and
  // makes it fail; each side must be 1 to 16384.
  return to_number(s.substr(0, x), w) && to_number(s.substr(x + 1), h) && w > 0 && h > 0 && w <= 16384 &&
         h <= 16384;
}

}  // namespace

const char* options_usage() {
  return "dindolo [--headless --frames N] [--script FILE] [--save-dir DIR] [--data-dir DIR] [--seed S]\n"
         "        [--clock 2026-12-30T09:40:12] [--device-language CODE] [--platform desktop|android|ios]\n"
         "        [--build-config NAME] [--display WxH] [--pack-source URL] [--network on|off]\n"
         "        [--remote-config FILE] [--events FILE] [--sounds FILE] [--scenes FILE] [--log FILE]\n"
         "        [--notifications FILE] [--misses FILE] [--state FILE] [--screenshot FRAME:FILE ...]\n"
         "        [--fullscreen] [--backdrop RRGGBB]\n";
}

ParsedOptions parse_options(const std::vector<std::string>& args) {
  Options o;
  using Setter = std::function<std::string(const std::string&)>;  // "" = fine, else the complaint
  // Makes a setter that stores any text, even empty, in the given field. It holds a reference, so
  // the field must outlive the table; here both are locals of parse_options.
  auto text = [](std::string& field) -> Setter {
    return [&field](const std::string& v) {
      field = v;
      return std::string();
    };
  };
  const std::map<std::string, Setter> with_value{
      {"--frames",
       [&](const std::string& v) {
         long n = 0;
         // The number is signed, so "-5" parses and has to be turned down by the second test. Zero
         // is accepted.
         if (!to_number(v, n) || n < 0) return std::string("--frames takes a count of frames");
         o.frames = n;
         return std::string();
       }},
      {"--seed",
       [&](const std::string& v) {
         unsigned long long s = 0;
         // from_chars takes no minus sign for an unsigned type, so "-1" is a complaint and does
         // not wrap round.
         if (!to_number(v, s)) return std::string("--seed takes a whole number");
         o.seed = s;
         return std::string();
       }},
      {"--platform",
       [&](const std::string& v) {
         if (v != "desktop" && v != "android" && v != "ios")
           return std::string("--platform is desktop, android or ios");
         o.platform = v;
         return std::string();
       }},
      {"--display",
       [&](const std::string& v) {
         if (!parse_size(v, o.display_w, o.display_h)) return std::string("--display takes WxH, e.g. 1080x2340");
         o.display_given = true;
         return std::string();
       }},
      {"--backdrop",
       [&](const std::string& v) {
         if (!parse_rgb(v, o.backdrop))
           return std::string("--backdrop takes a colour as RRGGBB, e.g. FF00FF");
         return std::string();
       }},
      {"--network",
       [&](const std::string& v) {
         if (v != "on" && v != "off") return std::string("--network is on or off");
         o.network = v == "on";
         return std::string();
       }},
      {"--screenshot",
       [&](const std::string& v) {
         const auto colon = v.find(':');
         Screenshot shot;
         // Only the first colon splits, so "120:a:b.png" means frame 120 and file "a:b.png". The
         // last test refuses an empty file name.
         if (colon == std::string::npos || !to_number(v.substr(0, colon), shot.frame) || shot.frame < 0 ||
             colon + 1 == v.size())
           return std::string("--screenshot takes FRAME:FILE");
         shot.file = v.substr(colon + 1);
         // Repeating this option adds another picture, while repeating one that sets a single
         // field keeps the last value.
         o.screenshots.push_back(shot);
         return std::string();
       }},
      {"--script", text(o.script)},
      {"--save-dir", text(o.save_dir)},
      {"--data-dir", text(o.data_dir)},
      {"--clock", text(o.clock)},
      {"--device-language", text(o.device_language)},
      {"--build-config", text(o.build_config)},
      {"--pack-source", text(o.pack_source)},
      {"--remote-config", text(o.remote_config)},
      {"--events", text(o.events)},
      {"--sounds", text(o.sounds)},
      {"--scenes", text(o.scenes)},
      {"--log", text(o.log)},
      {"--notifications", text(o.notifications)},
      {"--misses", text(o.misses)},
      {"--state", text(o.state)},
  };

  ParsedOptions result;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> inline_value;
    // Splits at the first equals sign: "--log=a=b" becomes the name "--log" and the value "a=b".
    // Words without the leading dashes stay whole.
    if (auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
      inline_value = name.substr(eq + 1);
      name = name.substr(0, eq);
    }
    // Help ends parsing at once, so mistakes after it are not reported; one before it has already
    // returned its error.
    if (name == "--help" || name == "-h") {
      result.help = true;
      return result;
    }
    if (name == "--headless" || name == "--fullscreen") {
      (name == "--headless" ? o.headless : o.fullscreen) = true;
      continue;
    }
    auto it = with_value.find(name);
    if (it == with_value.end()) {
      result.error = "unknown option " + name;
      return result;
    }
    if (!inline_value) {
      if (i + 1 >= args.size()) {
        result.error = name + " needs a value";
        return result;
      }
      // Stepping i here keeps the loop from reading the value as an option. The next word is taken
      // as it stands, even if it starts with dashes.
      inline_value = args[++i];
    }
    if (auto complaint = it->second(*inline_value); !complaint.empty()) {
      result.error = complaint;
      return result;
    }
  }
  // Checked after the loop so that the two options may come in either order.
  if (o.headless && !o.frames) {
    result.error = "--headless needs --frames N";
    return result;
  }
  result.options = std::move(o);
  return result;
}

ParsedOptions parse_options(int argc, char** argv) {
  std::vector<std::string> args;
  // Starts at 1 because argv[0] is by custom the program's name.
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return parse_options(args);
}

}  // namespace eng
