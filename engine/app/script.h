#pragma once
// Headless scripts: JSON lines, each with "frame" and one action, applied at the start of that frame.
//   {"frame":30,"down":0,"x":100,"y":600}   {"frame":31,"move":0,"x":120,"y":600}   {"frame":32,"up":0}
//   {"frame":40,"tap":{"x":100,"y":600,"device":0,"hold":2}}   {"frame":50,"key":"back","hold":1}
//   {"frame":60,"pause":true}   {"frame":70,"notification":{...}}   {"frame":80,"network":false}
//   {"frame":85,"display":[1080,2340]}   {"frame":99,"screenshot":"a.png"}
// A point may keep to edges of the visible area: {"tap":{"x":62,"y":952,"keep":"bottom_left"}} is written
// for a window of the scene's own shape and stays as far from the view's bottom-left corner on any other.
// Two lines steer the script itself:
//   {"frame":0,"wait":"panels_at_rest"}  from this frame on, waits for the first frame at whose start the
//                                        game's named condition holds; later lines count from that frame
//   {"frame":600,"end":true}             the run ends before this frame
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/input/input.h"

namespace eng {

// The edges of the visible area (view 0) a script point keeps its distance from.
struct Keep {
  bool left = false, right = false, top = false, bottom = false;
  constexpr bool operator==(const Keep&) const = default;
};

struct ScriptAction {
  enum class Type { down, move, up, key_down, key_up, pause, notification, network, display, screenshot };
  Type type = Type::down;
  int device = 0;
  std::optional<Point> point;
  Keep keep;
  Key key = Key::none;
  bool flag = false;  // pause, network
  int width = 0, height = 0;
  std::string file;
  nlohmann::json payload;  // notification
};

// A point in the script where it waits for a condition the game reports (Engine::add_condition).
struct ScriptWait {
  std::string condition;
  long from = 0;  // counted from the previous anchor (the run's frame 0 for the first wait)
  int line = 0;
};

// A script is a chain of parts: part 0 counts from frame 0; part k + 1 counts from the first frame, at or
// after its wait's `from`, at whose start the wait's condition held. The game's state alone decides
// when that is, so a run stays a pure function of its seed, clock and script.
class Script {
 public:
  // nullopt and "line N: reason" in *error for the first malformed line.
  static std::optional<Script> parse(std::string_view text, std::string* error);
  static std::optional<Script> load(const std::string& path, std::string* error);

  // The actions of one frame of one part, counted from the part's anchor, in the order of the script
  // (a tap's release lands on a later frame).
  const std::vector<ScriptAction>& at(size_t part, long frame) const;
  const std::vector<ScriptAction>& at(long frame) const { return at(0, frame); }
  size_t parts() const { return parts_.size(); }
  // The wait that opens part `part` (1..parts() - 1).
  const ScriptWait& wait_before(size_t part) const { return waits_[part - 1]; }
  const std::vector<ScriptWait>& waits() const { return waits_; }
  // The frame, counted from the part's anchor, before which the run ends in that part, if any.
  std::optional<long> end_of(size_t part) const;
  bool empty() const;

 private:
  struct Part {
    std::map<long, std::vector<ScriptAction>> frames;
    std::optional<long> end;
  };
  std::vector<Part> parts_{1};
  std::vector<ScriptWait> waits_;
};

}  // namespace eng
