/*
 * Reads a script with one JSON object per line into parts, each a table from frame number to the
 * actions due on it. A wait line closes the current part and opens the next, so later lines are
 * filed there, and at() looks actions up by part and frame. Helpers throw LineError, which parse
 * turns into a message with the line number; the first bad line ends the parse and no partial
 * script is returned.
 */
#include "engine/app/script.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/io/json_in.h"

namespace eng {
namespace {

struct LineError {
  std::string text;
};

// A value written as 3.0 is stored as a float and is refused, even though it is whole. Both ends
// of the range are allowed.
long whole(const nlohmann::json& v, const char* what, long lo, long hi) {
  if (!v.is_number_integer() && !v.is_number_unsigned())
    throw LineError{std::string(what) + " is not a whole number"};
  const long n = v.get<long>();
  if (n < lo || n > hi)
    throw LineError{std::string(what) + " must be " + std::to_string(lo) + ".." + std::to_string(hi)};
  return n;
}

Point point_of(const nlohmann::json& obj) {
  if (!obj.contains("x") || !obj.contains("y")) throw LineError{"a point needs both \"x\" and \"y\""};
  if (!obj["x"].is_number() || !obj["y"].is_number()) throw LineError{"\"x\" and \"y\" are numbers"};
  return {obj["x"].get<double>(), obj["y"].get<double>()};
}

// "left", "right", "top", "bottom", or a corner: "bottom_left", "top_right", ...
Keep keep_of(const nlohmann::json& obj) {
  Keep k;
  if (!obj.contains("keep")) return k;
  const auto& v = obj["keep"];
  static const char* kWhat = "\"keep\" is left, right, top, bottom or a corner such as bottom_left";
  if (!v.is_string()) throw LineError{kWhat};
  const std::string text = v.get<std::string>();
  // For "bottom_left", cut is 6, first is "bottom" and second is "left", so bottom and left both
  // get set. Plain "left" has no cut and leaves second empty.
  const auto cut = text.find('_');
  const std::string first = text.substr(0, cut),
                    second = cut == std::string::npos ? "" : text.substr(cut + 1);
  const bool vertical = first == "top" || first == "bottom";
  if (!vertical && first != "left" && first != "right") throw LineError{kWhat};
  // A corner names its vertical edge first, so "left_top" is refused.
  if (!second.empty() && (!vertical || (second != "left" && second != "right"))) throw LineError{kWhat};
  // Catches a trailing underscore such as "top_", whose empty second half passes the check above.
  if (cut != std::string::npos && second.empty()) throw LineError{kWhat};
  for (const std::string& edge : {first, second}) {
    k.left |= edge == "left";
    k.right |= edge == "right";
    k.top |= edge == "top";
    k.bottom |= edge == "bottom";
  }
  return k;
}

// Keeps a misspelt field from being dropped in silence: a key outside the list is an error.
void only(const nlohmann::json& obj, std::initializer_list<const char*> allowed) {
  const std::set<std::string> ok(allowed.begin(), allowed.end());
  for (const auto& [k, v] : obj.items())
    if (!ok.count(k)) throw LineError{"unexpected field \"" + k + "\""};
}

// Bounds both frames and holds, so frame + hold reaches 200,000,000 at most and fits even a 32-bit
// long.
constexpr long kMaxFrame = 100'000'000;

}  // namespace

// A part or frame with no actions gives a shared empty list, so the caller gets a valid reference
// either way.
const std::vector<ScriptAction>& Script::at(size_t part, long frame) const {
  static const std::vector<ScriptAction> none;
  if (part >= parts_.size()) return none;
  auto it = parts_[part].frames.find(frame);
  return it == parts_[part].frames.end() ? none : it->second;
}

std::optional<long> Script::end_of(size_t part) const {
  return part < parts_.size() ? parts_[part].end : std::nullopt;
}

// A script holding just a wait is not empty, because the wait has added a second part.
bool Script::empty() const {
  return parts_.size() == 1 && parts_[0].frames.empty() && !parts_[0].end;
}

std::optional<Script> Script::parse(std::string_view text, std::string* error) {
  Script script;
  std::istringstream in{std::string(text)};
  std::string line;
  int number = 0;
  static const std::set<std::string> actions{"down",    "move",       "up",           "tap",
                                             "key",     "pause",      "notification", "network",
                                             "display", "screenshot", "wait",         "end"};
  while (std::getline(in, line)) {
    // Counted before blank lines are skipped, so messages match the numbering in the file.
    ++number;
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    try {
      if (json_in::too_deep(line)) throw LineError{"nested too deep"};
      // Exceptions are off, so bad JSON comes back as a discarded value and takes the same
      // LineError path.
      auto doc = nlohmann::json::parse(line, nullptr, false);
      if (doc.is_discarded()) throw LineError{"not valid JSON"};
      if (!doc.is_object()) throw LineError{"a line is a JSON object"};
      if (!doc.contains("frame")) throw LineError{"missing \"frame\""};
      const long frame = whole(doc["frame"], "\"frame\"", 0, kMaxFrame);
      std::string action;
      for (const auto& [k, v] : doc.items()) {
        if (!actions.count(k)) continue;
        if (!action.empty()) throw LineError{"two actions on one line (\"" + action + "\", \"" + k + "\")"};
        action = k;
      }
      if (action.empty()) throw LineError{"no action"};
      const auto& v = doc[action];
      ScriptAction a;
      // Uses the part that is last at the time of the call, and appends, so actions on the same
      // frame keep the order they were added.
      auto add = [&](long f, ScriptAction act) { script.parts_.back().frames[f].push_back(std::move(act)); };

      if (action == "down" || action == "move" || action == "up") {
        only(doc, {"frame", action.c_str(), "x", "y", "keep"});
        a.type = action == "down"   ? ScriptAction::Type::down
                 : action == "move" ? ScriptAction::Type::move
                                    : ScriptAction::Type::up;
        a.device =
            static_cast<int>(whole(v, ("\"" + action + "\" (the device)").c_str(), 0, kTouchDevices - 1));
        // down and move must have a point; up may omit it, but giving just x or just y still fails
        // in point_of.
        if (doc.contains("x") || doc.contains("y") || action != "up") a.point = point_of(doc);
        a.keep = keep_of(doc);
        if (!a.point && a.keep != Keep{}) throw LineError{"\"keep\" needs a point"};
        add(frame, a);
      } else if (action == "tap") {
        only(doc, {"frame", "tap"});
        if (!v.is_object()) throw LineError{"\"tap\" is an object with \"x\" and \"y\""};
        only(v, {"x", "y", "device", "hold", "keep"});
        a.point = point_of(v);
        a.keep = keep_of(v);
        a.device = v.contains("device")
                       ? static_cast<int>(whole(v["device"], "\"device\"", 0, kTouchDevices - 1))
                       : 0;
        // A tap at frame 10 without hold becomes down at 10 and up at 12. With hold 0 both land on
        // frame 10, down first.
        const long hold = v.contains("hold") ? whole(v["hold"], "\"hold\"", 0, kMaxFrame) : 2;
        a.type = ScriptAction::Type::down;
        add(frame, a);
        a.type = ScriptAction::Type::up;
        add(frame + hold, a);
      } else if (action == "key") {
        only(doc, {"frame", "key", "hold"});
        if (!v.is_string()) throw LineError{"\"key\" is a key name"};
        auto key = key_from_name(v.get<std::string>());
        if (!key) throw LineError{"unknown key \"" + v.get<std::string>() + "\""};
        // At least 1, so press and release land on different frames: by default a key at 10 goes
        // down at 10 and up at 11.
        const long hold = doc.contains("hold") ? whole(doc["hold"], "\"hold\"", 1, kMaxFrame) : 1;
        a.key = *key;
        a.type = ScriptAction::Type::key_down;
        add(frame, a);
        a.type = ScriptAction::Type::key_up;
        add(frame + hold, a);
      } else if (action == "pause" || action == "network") {
        only(doc, {"frame", action.c_str()});
        if (!v.is_boolean()) throw LineError{"\"" + action + "\" is true or false"};
        a.type = action == "pause" ? ScriptAction::Type::pause : ScriptAction::Type::network;
        a.flag = v.get<bool>();
        add(frame, a);
      } else if (action == "notification") {
        only(doc, {"frame", "notification"});
        if (!v.is_object()) throw LineError{"\"notification\" is an object"};
        a.type = ScriptAction::Type::notification;
        a.payload = v;
        add(frame, a);
      } else if (action == "display") {
        only(doc, {"frame", "display"});
        if (!v.is_array() || v.size() != 2) throw LineError{"\"display\" is [width, height]"};
        a.type = ScriptAction::Type::display;
        a.width = static_cast<int>(whole(v[0], "the display width", 1, 16384));
        a.height = static_cast<int>(whole(v[1], "the display height", 1, 16384));
        add(frame, a);
      } else if (action == "wait") {
        only(doc, {"frame", "wait"});
        if (!v.is_string() || v.get<std::string>().empty()) throw LineError{"\"wait\" names a condition"};
        // A wait is not stored as an action: it is kept with its line number for reports, and the
        // new part takes the lines after it.
        script.waits_.push_back({v.get<std::string>(), frame, number});
        script.parts_.emplace_back();
      } else if (action == "end") {
        only(doc, {"frame", "end"});
        if (v != true) throw LineError{"\"end\" is true"};
        auto& end = script.parts_.back().end;
        // The earliest end in a part wins: 300 followed by 200 leaves 200.
        if (!end || frame < *end) end = frame;
      } else {
        // Only screenshot can reach this branch, so a name added to actions needs a branch of its
        // own above.
        only(doc, {"frame", "screenshot"});
        if (!v.is_string() || v.get<std::string>().empty()) throw LineError{"\"screenshot\" is a file name"};
        a.type = ScriptAction::Type::screenshot;
        a.file = v.get<std::string>();
        add(frame, a);
      }
    } catch (const LineError& e) {
      if (error) *error = "line " + std::to_string(number) + ": " + e.text;
      return std::nullopt;
    }
  }
  return script;
}

std::optional<Script> Script::load(const std::string& path, std::string* error) {
  // A folder opens as an empty stream on Linux: it would pass for a script with no actions.
  std::error_code ec;
  std::ifstream in(path, std::ios::binary);
  // With an error code passed, is_regular_file returns false on failure instead of throwing.
  if (!in || !std::filesystem::is_regular_file(path, ec)) {
    if (error) *error = "cannot read the script " + path;
    return std::nullopt;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  return parse(ss.str(), error);
}

}  // namespace eng
