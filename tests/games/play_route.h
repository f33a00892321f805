#pragma once
// The way into the play games in tests: from the phone at rest, the games button and then the game's
// entry in the games menu, as a child goes.
#include <string>
#include <vector>

#include "tests/support/game_test.h"

struct PlayRoute {
  std::vector<nlohmann::json> script;
  long entered;  // the frame the game's scene starts, counted from the side panels at rest
};

// The games button, and the entries of the games menu it opens (they stand round the menu's middle at
// 65 % of the scene's height).
inline constexpr double kGamesX = 288, kGamesY = 831.6, kMenuY = 1024 * 0.65;

inline PlayRoute enter_game(const std::string& scene) {
  double x = 288 - 140, y = kMenuY + 70;  // pop_it
  if (scene == "humster_eat") x = 288, y = kMenuY - 70;
  if (scene == "hamster_gym") x = 288 + 140, y = kMenuY - 70;
  if (scene == "hamster_run") x = 288, y = kMenuY + 70;
  // The menu is up 5 frames after the button's tap; an entry opens its game 6 frames after its press.
  return {{tap(10, kGamesX, kGamesY), tap(30, x, y)}, 36};
}

// Runs `then` from the first frame the game reports `ready` after entering `scene`; the run ends
// `frames` after the script's last wait. Records count from the side panels at rest.
inline GameInput play_input(const std::string& scene, const std::string& ready,
                            std::vector<nlohmann::json> then, long frames) {
  auto route = enter_game(scene);
  GameInput in;
  in.wait_for = kPanelsAtRest;
  in.script = route.script;
  in.script.push_back(wait_line(route.entered, ready));
  in.script.insert(in.script.end(), then.begin(), then.end());
  in.frames = frames;
  return in;
}

// Every frame a script's wait for `condition` ended, in order.
inline std::vector<long> held_frames(const GameRecord& r, const std::string& condition) {
  std::vector<long> out;
  for (auto& l : r.log)
    if (l.value("text", "").find("\"" + condition + "\" holds") != std::string::npos)
      out.push_back(l["frame"]);
  return out;
}

// The sounds started whose names begin with `prefix`, as (frame, name).
inline std::vector<std::pair<long, std::string>> plays_starting(const GameRecord& r,
                                                                const std::string& prefix) {
  std::vector<std::pair<long, std::string>> out;
  for (auto& s : r.sounds)
    if (s["op"] == "play" && s["name"].get<std::string>().rfind(prefix, 0) == 0)
      out.push_back({s["frame"], s["name"]});
  return out;
}
