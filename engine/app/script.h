#pragma once
// Headless scripts: JSON lines, each with "frame" and one action, applied at the start of that frame.
//   {"frame":30,"down":0,"x":100,"y":600}   {"frame":31,"move":0,"x":120,"y":600}   {"frame":32,"up":0}
//   {"frame":40,"tap":{"x":100,"y":600,"device":0,"hold":2}}   {"frame":50,"key":"back","hold":1}
//   {"frame":60,"pause":true}   {"frame":70,"notification":{...}}   {"frame":80,"network":false}
//   {"frame":85,"display":[1080,2340]}   {"frame":99,"screenshot":"a.png"}
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/input/input.h"

namespace eng {

struct ScriptAction {
  enum class Type { down, move, up, key_down, key_up, pause, notification, network, display, screenshot };
  Type type = Type::down;
  int device = 0;
  std::optional<Point> point;
  Key key = Key::none;
  bool flag = false;  // pause, network
  int width = 0, height = 0;
  std::string file;
  nlohmann::json payload;  // notification
};

class Script {
 public:
  // nullopt and "line N: reason" in *error for the first malformed line.
  static std::optional<Script> parse(std::string_view text, std::string* error);
  static std::optional<Script> load(const std::string& path, std::string* error);

  // The actions of one frame, in the order of the script (a tap's release lands on a later frame).
  const std::vector<ScriptAction>& at(long frame) const;
  bool empty() const { return frames_.empty(); }

 private:
  std::map<long, std::vector<ScriptAction>> frames_;
};

}  // namespace eng
