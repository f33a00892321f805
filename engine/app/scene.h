#pragma once
// Scene layouts: the size of a scene, its views and the entities placed in it, read from
// data/scenes/<name>.json:
//   {"name": "main", "width": 576, "height": 1024,
//    "views": [{"camera": [0, 0, 576, 1024], "port": [0, 0, 576, 1024], "visible": true}],
//    "entities": [{"kind": "app_controller", "x": 0, "y": 0, "depth": 0, "fields": {"any": "value"}}]}
// "views" is optional: without it view 0 shows the whole scene over the whole window.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace eng {

struct Rect {
  double x = 0, y = 0, w = 0, h = 0;
  bool contains(double px, double py) const { return px >= x && py >= y && px < x + w && py < y + h; }
  bool operator==(const Rect&) const = default;
};

// A camera rectangle in scene units drawn into a port rectangle of the window, in pixels.
struct View {
  bool visible = false;
  Rect camera;
  Rect port;
  bool operator==(const View&) const = default;
};

inline constexpr int kViewCount = 8;

struct PlacedEntity {
  std::string kind;
  double x = 0, y = 0, depth = 0;
  nlohmann::json fields = nlohmann::json::object();
};

struct SceneLayout {
  std::string name;
  double width = 576, height = 1024;
  std::vector<View> views;  // as written; empty = the default view
  std::vector<PlacedEntity> entities;
};

// nullopt and a reason in *error when the JSON is not a layout.
std::optional<SceneLayout> parse_layout(const nlohmann::json& doc, std::string* error);

}  // namespace eng
