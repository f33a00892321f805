/*
 * Turns the JSON layers of an image job into Cairo drawing, frame by frame. render_image and
 * render_dense_page choose a grid and a surface size, and render_frames clips to one cell at a
 * time and hands that frame's layers to paint_layers. From there each JSON object is wrapped in a
 * Layer, which reads its keys with type checks, and paint_one picks the drawing code by "type".
 * Groups call paint_layers again, so nesting is plain recursion over the same cairo_t. Errors are
 * RecipeErrors whose text grows with every level, from recipe file to frame to layer.
 */
#include "tools/art/painter.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "tools/art/kit.h"

namespace art {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A typed reader over one JSON layer. A missing key gives the caller's default, while a key of the
// wrong type is an error that starts with the layer's place in the recipe.
class Layer {
 public:
  Layer(const json& j, std::string where) : j_(j), where_(std::move(where)) {}

  [[noreturn]] void fail(const std::string& msg) const { throw RecipeError(where_ + ": " + msg); }

  double num(const char* key, double def) const {
    if (!j_.contains(key)) return def;
    if (!j_[key].is_number()) fail(std::string("\"") + key + "\" must be a number");
    return j_[key].get<double>();
  }
  // The key is known to exist when num() is called, so the 0 passed there is never used.
  double req(const char* key) const {
    if (!j_.contains(key)) fail(std::string("\"") + key + "\" is missing");
    return num(key, 0);
  }
  std::string text(const char* key, const std::string& def) const {
    if (!j_.contains(key)) return def;
    if (!j_[key].is_string()) fail(std::string("\"") + key + "\" must be a text");
    return j_[key].get<std::string>();
  }
  Rgba colour(const char* key, const std::string& def) const {
    const std::string s = text(key, def);
    auto c = parse_colour(s);
    if (!c) fail(std::string("\"") + key + "\" is not a colour: \"" + s + "\"");
    return *c;
  }
  bool flag(const char* key, bool def) const {
    if (!j_.contains(key)) return def;
    if (!j_[key].is_boolean()) fail(std::string("\"") + key + "\" must be true or false");
    return j_[key].get<bool>();
  }
  // An empty list passes here; the callers set their own minimum, three points for a polygon and
  // two for a line.
  std::vector<std::pair<double, double>> points() const {
    std::vector<std::pair<double, double>> pts;
    if (!j_.contains("points") || !j_["points"].is_array()) fail("\"points\" must be a list of [x, y]");
    for (const auto& p : j_["points"]) {
      if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number())
        fail("\"points\" must be a list of [x, y]");
      pts.emplace_back(p[0].get<double>(), p[1].get<double>());
    }
    return pts;
  }
  const json& raw() const { return j_; }
  const std::string& where() const { return where_; }

  // Collects the look shared by the shape layers. "flat" and a fill of "none" change only the
  // defaults, because the keys are read after them: {"flat": true, "outline": 3} has no gradient
  // or shadow but keeps an outline of 3.
  Style style() const {
    Style s;
    if (flag("flat", false)) {
      s.gradient = 0;
      s.highlight = 0;
      s.shadow = 0;
      s.outline = 0;
    }
    if (j_.contains("fill") && j_["fill"] == "none") {
      s.has_fill = false;
      s.highlight = 0;
      s.shadow = 0;
    } else {
      s.fill = colour("fill", "white");
    }
    s.gradient = num("gradient", s.gradient);
    s.outline = num("outline", s.outline);
    s.outline_colour = colour("outline_colour", "ink@0.7");
    s.highlight = num("highlight", s.highlight);
    s.gloss = num("gloss", s.gloss);
    s.shadow = num("shadow", s.shadow);
    s.shadow_dy = num("shadow_dy", s.shadow_dy);
    s.shadow_blur = num("shadow_blur", s.shadow_blur);
    s.opacity = num("opacity", 1);
    return s;
  }

 private:
  // A reference, not a copy: the JSON must outlive the Layer, so do not build one from a
  // temporary.
  const json& j_;
  std::string where_;
};

// Keys that every shape accepts on top of its own in kShapeKeys. "note" is allowed for remarks in
// the recipe and is not read here.
const std::set<std::string> kStyleKeys{"type",      "fill",  "gradient", "outline",   "outline_colour",
                                       "highlight", "gloss", "shadow",   "shadow_dy", "shadow_blur",
                                       "opacity",   "flat",  "note"};

// Each type listed here needs a branch in shape_path(), since paint_one() draws whatever path
// comes back for it without checking for an empty one.
const std::map<std::string, std::set<std::string>> kShapeKeys{
    {"rect", {"x", "y", "w", "h", "r"}},
    {"circle", {"cx", "cy", "r"}},
    {"ellipse", {"cx", "cy", "rx", "ry"}},
    {"polygon", {"points", "round"}},
    {"star", {"cx", "cy", "r", "inner", "points", "rot", "round"}},
    {"heart", {"cx", "cy", "size"}},
    {"cloud", {"cx", "cy", "w"}},
    {"ring", {"cx", "cy", "r", "inner"}},
};

// These sets are complete, with "type" and "note" included, because paint_one() checks them
// without the style keys.
const std::map<std::string, std::set<std::string>> kOtherKeys{
    {"line", {"type", "points", "width", "colour", "opacity", "closed", "note"}},
    {"emoji",
     {"type", "text", "cx", "cy", "size", "border", "outline", "shadow", "rot", "opacity", "flip", "note"}},
    {"text",
     {"type", "text", "cx", "cy", "size", "font", "fill", "round", "outline", "outline_colour", "shadow",
      "max_width", "opacity", "note"}},
    {"gradient", {"type", "top", "bottom", "x", "y", "w", "h", "note"}},
    {"radial", {"type", "inner", "outer", "cx", "cy", "r", "note"}},
    {"dots", {"type", "spacing", "r", "fill", "x", "y", "w", "h", "offset", "stagger", "note"}},
    {"group", {"type", "x", "y", "scale", "sx", "sy", "rot", "opacity", "clip", "layers", "note"}},
};

// The path of a shape layer, or an empty function for other layer types.
PathFn shape_path(const Layer& l, const std::string& type) {
  if (type == "rect") {
    const double x = l.req("x"), y = l.req("y"), w = l.req("w"), h = l.req("h");
    // The default corner is a quarter of the shorter side, so a box of 80 by 40 gets a radius of
    // 10.
    const double r = l.num("r", std::min(w, h) / 4);
    // The path functions capture by value, since they run after the local variables here are gone.
    return [=](cairo_t* cr) { path_round_rect(cr, x, y, w, h, r); };
  }
  if (type == "circle") {
    const double cx = l.req("cx"), cy = l.req("cy"), r = l.req("r");
    return [=](cairo_t* cr) { path_ellipse(cr, cx, cy, r, r); };
  }
  if (type == "ellipse") {
    const double cx = l.req("cx"), cy = l.req("cy"), rx = l.req("rx"), ry = l.req("ry");
    return [=](cairo_t* cr) { path_ellipse(cr, cx, cy, rx, ry); };
  }
  if (type == "polygon") {
    auto pts = l.points();
    if (pts.size() < 3) l.fail("a polygon needs at least three points");
    const double round = l.num("round", 8);
    return [=](cairo_t* cr) { path_round_polygon(cr, pts, round); };
  }
  if (type == "star") {
    const double cx = l.req("cx"), cy = l.req("cy"), r = l.req("r"), inner = l.num("inner", 0.5);
    // For a star "points" is a number, cut to a whole one, whereas a polygon has a list under the
    // same key.
    const int points = static_cast<int>(l.num("points", 5));
    // The default rounding grows with the star: a radius of 50 gives 6.
    const double rot = l.num("rot", 0), round = l.num("round", r * 0.12);
    return [=](cairo_t* cr) { path_star(cr, cx, cy, r, inner, points, rot, round); };
  }
  if (type == "heart") {
    const double cx = l.req("cx"), cy = l.req("cy"), size = l.req("size");
    return [=](cairo_t* cr) { path_heart(cr, cx, cy, size); };
  }
  if (type == "cloud") {
    const double cx = l.req("cx"), cy = l.req("cy"), w = l.req("w");
    return [=](cairo_t* cr) { path_cloud(cr, cx, cy, w); };
  }
  if (type == "ring") {
    const double cx = l.req("cx"), cy = l.req("cy"), r = l.req("r"), inner = l.req("inner");
    return [=](cairo_t* cr) {
      path_ellipse(cr, cx, cy, r, r);
      // The hole winds the other way so it stays empty under the winding rule.
      cairo_new_sub_path(cr);
      // The arc runs from a full turn back to 0. The new sub-path before it keeps Cairo from
      // joining the outer circle to the hole with a line.
      cairo_arc_negative(cr, cx, cy, inner, 2 * kPi, 0);
      cairo_close_path(cr);
    };
  }
  // Callers can test this empty function; paint_group() uses it to refuse a clip that is not a
  // shape.
  return {};
}

// Stops on a key that nobody would read, so a misspelt key is reported instead of being ignored.
// `extra` may be null.
void check_keys(const Layer& l, const std::set<std::string>& allowed, const std::set<std::string>* extra) {
  for (auto& [k, v] : l.raw().items()) {
    if (!allowed.count(k) && !(extra && extra->count(k))) l.fail("unknown key \"" + k + "\"");
  }
}

void paint_one(cairo_t* cr, const Layer& l, double w, double h);

// Makes a two-colour gradient the source, taking ownership of the pattern.
void set_two_stops(cairo_t* cr, cairo_pattern_t* g, const Rgba& from, const Rgba& to) {
  cairo_pattern_add_color_stop_rgba(g, 0, from.r, from.g, from.b, from.a);
  cairo_pattern_add_color_stop_rgba(g, 1, to.r, to.g, to.b, to.a);
  // The context takes its own reference to the pattern, so destroying ours right after does not
  // free it while it is the source.
  cairo_set_source(cr, g);
  cairo_pattern_destroy(g);
}

// Draws child layers in their own coordinates. Cairo applies the last transform to a point first,
// so a child is scaled, then turned, then moved: with x 10 and scale 2, a child point at 5 lands
// at 20.
void paint_group(cairo_t* cr, const Layer& l, double w, double h) {
  cairo_save(cr);
  cairo_translate(cr, l.num("x", 0), l.num("y", 0));
  cairo_rotate(cr, l.num("rot", 0) * kPi / 180);
  const double s = l.num("scale", 1);
  cairo_scale(cr, s * l.num("sx", 1), s * l.num("sy", 1));
  // The clip is read after the transforms, so its numbers are in the group's coordinates, like
  // those of the children.
  if (l.raw().contains("clip")) {
    const json& c = l.raw()["clip"];
    if (!c.is_object()) l.fail("\"clip\" must be a shape");
    Layer cl(c, l.where() + " clip");
    PathFn p = shape_path(cl, cl.text("type", ""));
    if (!p) cl.fail("\"clip\" must be a shape");
    cairo_new_path(cr);
    p(cr);
    cairo_clip(cr);
  }
  const double opacity = l.num("opacity", 1);
  // The children are drawn into a temporary layer that is faded once as a whole. Fading them one
  // by one would let overlapping children show through each other.
  if (opacity < 1) cairo_push_group(cr);
  if (!l.raw().contains("layers")) l.fail("a group needs \"layers\"");
  // The frame size is handed down unscaled. A gradient without "w" in a group of scale 0.5
  // therefore covers just half the frame's width.
  paint_layers(cr, l.raw()["layers"], w, h, l.where());
  if (opacity < 1) {
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, opacity);
  }
  cairo_restore(cr);
}

void paint_one(cairo_t* cr, const Layer& l, double w, double h) {
  const std::string type = l.text("type", "");
  if (auto it = kShapeKeys.find(type); it != kShapeKeys.end()) {
    // The shape's own keys and the shared style keys are both allowed; the other layer types below
    // have no shared keys.
    check_keys(l, it->second, &kStyleKeys);
    Style st = l.style();
    // A cloud is overlapping puffs; only their union gets an outline.
    st.outline_below = type == "cloud";
    draw_shape(cr, shape_path(l, type), st);
    return;
  }
  auto other = kOtherKeys.find(type);
  if (other == kOtherKeys.end()) l.fail("unknown layer type \"" + type + "\"");
  check_keys(l, other->second, nullptr);
  if (type == "group") {
    paint_group(cr, l, w, h);
  } else if (type == "line") {
    auto pts = l.points();
    if (pts.size() < 2) l.fail("a line needs at least two points");
    cairo_new_path(cr);
    cairo_move_to(cr, pts[0].first, pts[0].second);
    for (size_t i = 1; i < pts.size(); ++i) cairo_line_to(cr, pts[i].first, pts[i].second);
    // Closing gives the last corner a join like the others, where an open line ends in two round
    // caps.
    if (l.flag("closed", false)) cairo_close_path(cr);
    Rgba c = l.colour("colour", "ink@0.7");
    // The opacity multiplies the alpha the colour has already: 0.7 with an opacity of 0.5 is
    // stroked at 0.35.
    c.a *= l.num("opacity", 1);
    set_source(cr, c);
    cairo_set_line_width(cr, l.num("width", 3));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
  } else if (type == "emoji") {
    EmojiOptions o;
    o.size = l.req("size");
    o.border = l.num("border", 0);
    o.outline = l.num("outline", 4);
    o.shadow = l.num("shadow", 0.2);
    o.rotation = l.num("rot", 0);
    o.opacity = l.num("opacity", 1);
    o.flip = l.flag("flip", false);
    const std::string t = l.text("text", "");
    if (t.empty()) l.fail("\"text\" is missing");
    // A runtime_error from the drawing code carries no place in the recipe, so it is thrown again
    // through fail(), which adds the layer.
    try {
      draw_emoji(cr, t, l.req("cx"), l.req("cy"), o);
    } catch (const std::runtime_error& e) {
      l.fail(e.what());
    }
  } else if (type == "text") {
    TextOptions o;
    o.size = l.req("size");
    o.font = l.text("font", o.font);
    o.fill = l.colour("fill", "white");
    o.round = l.num("round", o.round);
    o.outline = l.num("outline", o.outline);
    o.outline_colour = l.colour("outline_colour", "ink@0.7");
    o.shadow = l.num("shadow", 0);
    o.max_width = l.num("max_width", 0);
    o.opacity = l.num("opacity", 1);
    const std::string t = l.text("text", "");
    if (t.empty()) l.fail("\"text\" is missing");
    try {
      draw_text(cr, t, l.req("cx"), l.req("cy"), o);
    } catch (const std::runtime_error& e) {
      l.fail(e.what());
    }
  } else if (type == "gradient") {
    const double x = l.num("x", 0), y = l.num("y", 0), gw = l.num("w", w), gh = l.num("h", h);
    // The colours run from y to y + gh, so a gradient placed lower in the frame still starts with
    // its full top colour.
    set_two_stops(cr, cairo_pattern_create_linear(0, y, 0, y + gh), l.colour("top", "cream"),
                  l.colour("bottom", "cream"));
    cairo_rectangle(cr, x, y, gw, gh);
    cairo_fill(cr);
  } else if (type == "radial") {
    const double cx = l.num("cx", w / 2), cy = l.num("cy", h / 2), r = l.num("r", std::max(w, h) / 2);
    set_two_stops(cr, cairo_pattern_create_radial(cx, cy, 0, cx, cy, r), l.colour("inner", "white@0.5"),
                  l.colour("outer", "white@0"));
    // Paint fills the whole clip, not just the circle. Beyond r Cairo continues the last stop, so
    // an opaque "outer" colours the rest of the frame.
    cairo_paint(cr);
  } else if (type == "dots") {
    const double sp = l.req("spacing"), r = l.req("r");
    // The loops below step by this spacing, and a step of 0 would never reach the edge.
    if (sp < 2) l.fail("\"spacing\" must be at least 2");
    const double x0 = l.num("x", 0), y0 = l.num("y", 0), dw = l.num("w", w), dh = l.num("h", h);
    const double off = l.num("offset", 0);
    const bool stagger = l.flag("stagger", true);
    set_source(cr, l.colour("fill", "white@0.3"));
    int row = 0;
    // The limits reach r past the far edges, so a dot centred just outside still shows its rim.
    // With spacing 20 and stagger on, even rows have dots at 0, 20, 40 and odd rows at 10, 30, 50.
    for (double y = y0 + off; y < y0 + dh + r; y += sp, ++row) {
      const double shift = (stagger && row % 2) ? sp / 2 : 0;
      for (double x = x0 + off + shift; x < x0 + dw + r; x += sp) {
        // Each dot is its own sub-path, so no lines join them. The single fill at the end colours
        // overlapping dots once, which matters for half-transparent fills.
        cairo_new_sub_path(cr);
        cairo_arc(cr, x, y, r, 0, 2 * kPi);
      }
    }
    cairo_fill(cr);
  }
}

}  // namespace

// Paints in list order, so later layers cover earlier ones. Layer numbers in messages start at 0,
// and paint_group() comes back here with its own place as the prefix.
void paint_layers(cairo_t* cr, const json& layers, double w, double h, const std::string& where) {
  if (!layers.is_array()) throw RecipeError(where + ": \"layers\" must be an array");
  int i = 0;
  for (const auto& lj : layers) {
    if (!lj.is_object()) throw RecipeError(where + ": layer " + std::to_string(i) + " must be an object");
    // This text only labels messages. A missing or wrong "type" shows as "?" and is then refused
    // by paint_one().
    const std::string type =
        lj.contains("type") && lj["type"].is_string() ? lj["type"].get<std::string>() : "?";
    Layer l(lj, where + " layer " + std::to_string(i) + " (" + type + ")");
    paint_one(cr, l, w, h);
    ++i;
  }
}

namespace {

// Frames `first` .. `first + count - 1` of a job, frame i at cell (x_of(i), y_of(i)) in pixels,
// `density` pixels to the unit, onto a new surface of w x h pixels.
cairo_surface_t* render_frames(const ImageJob& job, int first, int count, int density, int columns, int w,
                               int h) {
  // A new image surface starts fully transparent, so whatever the layers leave unpainted stays
  // see-through.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(surface);
  PixelDensity scope(density);
  try {
    for (int i = 0; i < count; ++i) {
      // i counts cells on this surface and f counts frames in the job; they differ on every page
      // after the first.
      const int f = first + i;
      cairo_save(cr);
      // Cells fill row by row: with 3 columns, cell 7 sits in column 1 of row 2, counting from 0.
      // The move is in pixels because it comes before the scaling.
      cairo_translate(cr, i % columns * job.width * density, i / columns * job.height * density);
      cairo_scale(cr, density, density);
      // Without this clip a layer that reaches past its frame would show in the neighbouring cell.
      cairo_rectangle(cr, 0, 0, job.width, job.height);
      cairo_clip(cr);
      paint_layers(cr, job.frame_layers[f], job.width, job.height,
                   job.recipe + ": image " + job.name + " frame " + std::to_string(f));
      cairo_restore(cr);
    }
  } catch (...) {
    // The Cairo handles are plain pointers, so both must be released by hand before the exception
    // goes on.
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    throw;
  }
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  return surface;
}

}  // namespace

cairo_surface_t* render_image(const ImageJob& job) {
  // With as many columns as frames everything falls in row 0: four frames of 100 x 80 make a strip
  // of 400 x 80.
  return render_frames(job, 0, job.frames, 1, job.frames, job.width * job.frames, job.height);
}

cairo_surface_t* render_dense_page(const ImageJob& job, const DenseLayout& layout, int page) {
  const int per_page = layout.columns * layout.rows;
  // Pages count from 0 and the last one may be short. With 20 frames on a grid of 3 x 2, page 3
  // starts at frame 18 and holds 2.
  const int first = page * per_page, count = std::min(per_page, job.frames - first);
  const int columns = std::min(layout.columns, count), rows = (count + layout.columns - 1) / layout.columns;
  // The surface shrinks to the cells in use, but frames are still placed by the layout's full
  // column count, so the cell order is the same on every page.
  return render_frames(job, first, count, layout.density, layout.columns, columns * layout.frame_width,
                       rows * layout.frame_height);
}

}  // namespace art
