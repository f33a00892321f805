/*
 * Turns a parsed JSON document into a SceneLayout, or into nullopt with a reason. parse_layout
 * works from the top down and stops at the first problem, so a caller never gets a half-filled
 * layout. Missing optional fields keep the defaults set in the structs, while a present field of
 * the wrong type is an error.
 */
#include "engine/app/scene.h"

namespace eng {
namespace {

// out is written only after all four elements pass, so a failed read leaves it alone.
bool read_rect(const nlohmann::json& j, Rect& out) {
  if (!j.is_array() || j.size() != 4) return false;
  for (const auto& v : j)
    if (!v.is_number()) return false;
  out = {j[0].get<double>(), j[1].get<double>(), j[2].get<double>(), j[3].get<double>()};
  return true;
}

// The result is false in every case, so a bool reader can return it directly and parse_layout can
// follow it with a comma and std::nullopt.
bool fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

bool read_number(const nlohmann::json& obj, const char* key, double& out, std::string* error) {
  auto it = obj.find(key);
  // A missing key is a success that leaves out at its default.
  if (it == obj.end()) return true;
  if (!it->is_number()) return fail(error, std::string("\"") + key + "\" is not a number");
  out = it->get<double>();
  return true;
}

}  // namespace

std::optional<SceneLayout> parse_layout(const nlohmann::json& doc, std::string* error) {
  if (!doc.is_object()) return fail(error, "a layout is a JSON object"), std::nullopt;
  SceneLayout layout;
  if (auto it = doc.find("name"); it != doc.end()) {
    if (!it->is_string()) return fail(error, "\"name\" is not a text"), std::nullopt;
    layout.name = it->get<std::string>();
  }
  if (!read_number(doc, "width", layout.width, error) || !read_number(doc, "height", layout.height, error))
    return std::nullopt;
  if (layout.width <= 0 || layout.height <= 0) return fail(error, "the scene size must be positive"), std::nullopt;

  if (auto it = doc.find("views"); it != doc.end()) {
    if (!it->is_array()) return fail(error, "\"views\" is not a list"), std::nullopt;
    if (it->size() > kViewCount) return fail(error, "more than 8 views"), std::nullopt;
    for (const auto& v : *it) {
      View view;
      // value() yields null for a missing key, which read_rect rejects; is_object comes first
      // because value() throws on a non-object.
      if (!v.is_object() || !read_rect(v.value("camera", nlohmann::json()), view.camera) ||
          !read_rect(v.value("port", nlohmann::json()), view.port))
        return fail(error, "a view needs \"camera\" and \"port\" as [x, y, w, h]"), std::nullopt;
      // Without the key the view keeps visible = false.
      if (auto vis = v.find("visible"); vis != v.end()) {
        if (!vis->is_boolean()) return fail(error, "a view's \"visible\" is not true or false"), std::nullopt;
        view.visible = vis->get<bool>();
      }
      layout.views.push_back(view);
    }
  }

  if (auto it = doc.find("entities"); it != doc.end()) {
    if (!it->is_array()) return fail(error, "\"entities\" is not a list"), std::nullopt;
    for (size_t i = 0; i < it->size(); ++i) {
      const auto& e = (*it)[i];
      // Counted from 0: a bad x in the second entry reads: entity 1: "x" is not a number.
      const std::string where = "entity " + std::to_string(i) + ": ";
      if (!e.is_object() || !e.contains("kind") || !e["kind"].is_string())
        return fail(error, where + "needs a \"kind\" text"), std::nullopt;
      PlacedEntity placed;
      placed.kind = e["kind"].get<std::string>();
      std::string sub;
      if (!read_number(e, "x", placed.x, &sub) || !read_number(e, "y", placed.y, &sub) ||
          !read_number(e, "depth", placed.depth, &sub))
        return fail(error, where + sub), std::nullopt;
      if (auto f = e.find("fields"); f != e.end()) {
        if (!f->is_object()) return fail(error, where + "\"fields\" is not an object"), std::nullopt;
        placed.fields = *f;
      }
      layout.entities.push_back(std::move(placed));
    }
  }
  return layout;
}

}  // namespace eng
