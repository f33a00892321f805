/*
 * Builds a Spine skeleton in memory: one PNG atlas page, the atlas text that locates each picture
 * on it, and the JSON document. build_skeleton lists the pictures, pack places them, the painter
 * fills the page, and bones, slots, skins and animations are then written from the same list of
 * parts. Atlas and JSON meet through the strings of region_name, so both sides have to build them
 * the same way. Motion specs pass through bone_timelines and slot_timelines, which check them and
 * get their keys from sampled_keys or explicit_keys. Art positions have y pointing down and Spine
 * has y pointing up, so the sign flips where one becomes the other.
 */
#include "tools/art/spine.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <map>
#include <numeric>
#include <regex>
#include <set>
#include <sstream>

#include "tools/art/kit.h"
#include "tools/art/painter.h"
#include "tools/art/png.h"

namespace art {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Empty pixels on each side of a picture. Neighbours end up 4 pixels apart, so linear filtering at
// an edge does not pick up the next picture.
constexpr int kPad = 2;
// One key per 15 degrees of the sine. Playback draws straight lines between the keys, so fewer
// samples would make the motion visibly angular.
constexpr int kSamplesPerPeriod = 24;

// One picture on the atlas page: a part's default look, or its look in another skin.
struct Drawn {
  std::string region;
  // Both pointers lead into the SkeletonJob, so the job has to outlive the list of pictures.
  const SkeletonPart* part;
  const json* layers;
  // Pixels, that is units times density, without the padding.
  int width, height;
};

struct Placed {
  size_t part;  // index into the drawn pictures
  // Top-left corner of the picture itself in page pixels; the padding lies outside it.
  int x, y;
};

// Four decimals, and never a negative zero.
double round4(double v) {
  // Adding 0.0 turns -0.0 into 0.0: -0.00001 is scaled to -0.1, rounds to -0.0 and leaves here as
  // plain 0.
  return std::round(v * 10000) / 10000 + 0.0;
}

// Bottom-left skyline packing of the pictures (tallest first) on a page `width` wide; returns the
// page height, or -1 when a picture does not fit.
int skyline_pack(const std::vector<Drawn>& parts, const std::vector<size_t>& order, int width,
                 std::vector<Placed>* out) {
  // One flat stretch of the skyline: from x over w pixels, the page is free from row y on. The
  // segments stay sorted by x and cover the page width without gaps, and the search below relies
  // on both.
  struct Segment {
    int x, y, w;
  };
  std::vector<Segment> sky{{0, 0, width}};
  int height = 0;
  out->clear();
  for (size_t i : order) {
    const int w = parts[i].width + 2 * kPad, h = parts[i].height + 2 * kPad;
    int best_top = INT_MAX, best_x = 0, best_y = 0;
    for (size_t s = 0; s < sky.size(); ++s) {
      const int x = sky[s].x;
      // Segments run left to right, so once a picture sticks out past the right edge it does so
      // from every later segment too.
      if (x + w > width) break;
      int y = 0;
      // The picture has to clear the deepest segment it spans, not just the one it starts on.
      for (size_t t = s; t < sky.size() && sky[t].x < x + w; ++t) y = std::max(y, sky[t].y);
      // The strict comparison keeps the leftmost spot when several give the same bottom edge.
      if (y + h < best_top) best_top = y + h, best_x = x, best_y = y;
    }
    // The first segment starts at 0, so nothing was found only if the padded picture is wider than
    // the page.
    if (best_top == INT_MAX) return -1;
    out->push_back({i, best_x + kPad, best_y + kPad});
    height = std::max(height, best_top);
    // The skyline under the new picture rises to its top; what it covers goes.
    std::vector<Segment> next;
    // On a page 100 wide, a 40 by 20 picture takes 44 by 24 with padding, and the single segment
    // {0, 0, 100} becomes {0, 24, 44} and {44, 0, 56}.
    for (const Segment& seg : sky) {
      const int end = seg.x + seg.w;
      if (end <= best_x || seg.x >= best_x + w) {
        next.push_back(seg);
        continue;
      }
      if (seg.x < best_x) next.push_back({seg.x, seg.y, best_x - seg.x});
      // Several old segments can lie under the picture; the new one is added just once, at the
      // segment that starts where the picture does.
      if (seg.x <= best_x && (next.empty() || next.back().x != best_x)) next.push_back({best_x, best_top, w});
      if (end > best_x + w) next.push_back({best_x + w, seg.y, end - best_x - w});
    }
    std::sort(next.begin(), next.end(), [](const Segment& a, const Segment& b) { return a.x < b.x; });
    sky.clear();
    for (const Segment& seg : next) {
      // Touching segments of equal height become one, which keeps the list, and so the search,
      // short.
      if (!sky.empty() && sky.back().y == seg.y && sky.back().x + sky.back().w == seg.x)
        sky.back().w += seg.w;
      else
        sky.push_back(seg);
    }
  }
  return height;
}

// The smallest page (by pixels) that holds every picture, trying widths from the widest picture up;
// pages are never wider or taller than kMaxSheetSide. Returns the page size.
std::pair<int, int> pack(const std::vector<Drawn>& parts, std::vector<Placed>* out,
                         const std::string& where) {
  // Indices are sorted rather than the pictures, so Placed::part still refers to the caller's
  // order.
  std::vector<size_t> order(parts.size());
  std::iota(order.begin(), order.end(), 0);
  // A stable sort leaves pictures of equal size in the caller's order, so the layout does not
  // depend on the sort's inner workings.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return parts[a].height != parts[b].height ? parts[a].height > parts[b].height
                                              : parts[a].width > parts[b].width;
  });
  int widest = 0;
  long area = 0;
  for (const auto& p : parts) {
    widest = std::max(widest, p.width + 2 * kPad);
    area += static_cast<long>(p.width + 2 * kPad) * (p.height + 2 * kPad);
  }
  long best_area = LONG_MAX;
  int best_w = 0, best_h = 0;
  std::vector<Placed> trial;
  // The widths tried stop at twice the side of a square with the total area, plus 64, but not
  // before the widest picture and not beyond kMaxSheetSide. An area of 10000 gives 2 * 100 + 64 =
  // 264.
  const int last =
      std::min<long>(kMaxSheetSide, std::max<long>(widest, 2 * std::lround(std::sqrt(double(area))) + 64));
  for (int w = widest; w <= last; w += 8) {
    const int h = skyline_pack(parts, order, w, &trial);
    // A page that comes out too tall is passed over; a wider one may still be low enough.
    if (h < 0 || h > kMaxSheetSide) continue;
    // Of two pages with equal area the narrower one stays, since it was tried first.
    if (static_cast<long>(w) * h < best_area) {
      best_area = static_cast<long>(w) * h;
      best_w = w;
      best_h = h;
      *out = trial;
    }
  }
  // Also reached with no pictures at all: width 0 then wins with area 0 and best_w stays 0.
  if (best_w == 0)
    throw RecipeError(where + ": the parts do not fit one atlas page of " + std::to_string(kMaxSheetSide) +
                      " px");
  return {best_w, best_h};
}

// Keys of one oscillating value, sampled so the loop closes exactly at the animation's end.
json sampled_keys(double duration, double period, double phase, const std::function<json(double)>& make) {
  json keys = json::array();
  // The caller has checked that period divides duration at least once, so n is 24 or more and the
  // division by n below holds. A duration of 2 with a period of 0.5 gives 4 * 24 = 96 steps and 97
  // keys.
  const int n = static_cast<int>(std::lround(duration / period)) * kSamplesPerPeriod;
  for (int k = 0; k <= n; ++k) {
    // Time comes from the index instead of a running sum, so rounding errors do not pile up
    // towards the last key.
    const double t = duration * k / n;
    // phase counts in whole periods: 0.25 starts the motion at its positive peak.
    const double s = std::sin(2 * kPi * (t / period + phase));
    json key = make(s);
    key["time"] = round4(t);
    keys.push_back(key);
  }
  return keys;
}

using Point = std::pair<double, double>;

// Region name of a part's picture in a skin ("" = the default look).
std::string region_name(const SkeletonPart& p, const std::string& skin) {
  // A part "arm" gives "arm" by default and "red/arm" in a skin "red".
  return skin.empty() ? p.name : skin + "/" + p.name;
}

json number_list(const json& key, size_t n, const std::string& where) {
  // Here where is the whole error message, not a prefix as in the other helpers, so callers pass a
  // full sentence.
  if (!key.is_array() || key.size() != n) throw RecipeError(where);
  for (const auto& v : key) {
    if (!v.is_number()) throw RecipeError(where);
  }
  return key;
}

// Spine 3.8 curve fields for an ease name, applied to a key.
void apply_ease(json& key, const std::string& ease, const std::string& where) {
  // A key without curve fields is linear in Spine, so nothing is written.
  if (ease == "linear") return;
  if (ease == "stepped") {
    key["curve"] = "stepped";
  } else if (ease == "smooth") {
    // The four fields are the two Bezier handles, x then y: here (0.25, 0) and (0.75, 1), which is
    // slow at both ends. "out" starts fast and "in" starts slowly.
    key["curve"] = 0.25;
    key["c2"] = 0;
    key["c3"] = 0.75;
    key["c4"] = 1;
  } else if (ease == "out") {
    key["curve"] = 0;
    key["c2"] = 0;
    key["c3"] = 0.4;
    key["c4"] = 1;
  } else if (ease == "in") {
    key["curve"] = 0.6;
    key["c2"] = 0;
    key["c3"] = 1;
    key["c4"] = 1;
  } else {
    throw RecipeError(where + ": unknown \"ease\" \"" + ease + "\" (linear, smooth, in, out, stepped)");
  }
}

// Turns a list of [time, v...] keys into timeline keys: times rising inside the animation, and a
// held last key at the very end so every timeline spans the whole animation.
json explicit_keys(const json& list, double duration, const std::string& ease, const std::string& where,
                   const std::function<json(const json&)>& make, size_t values) {
  if (!list.is_array() || list.empty())
    throw RecipeError(where + ": keys must be a non-empty list of [time, ...]");
  json keys = json::array();
  // Starting below zero lets a first key at time 0 pass the strictly rising test.
  double last = -1;
  for (const auto& k : list) {
    if (!k.is_array() || k.size() != values + 1 || !k[0].is_number()) {
      throw RecipeError(where + ": every key must be [time" +
                        std::string(values > 1 ? ", x, y]" : ", value]"));
    }
    const double t = k[0].get<double>();
    // Two keys at the same time are refused. The small slack accepts a last key that floating
    // point puts a hair past the end.
    if (t < 0 || t > duration + 1e-9 || t <= last)
      throw RecipeError(where + ": key times must rise within the animation");
    last = t;
    json key = make(k);
    key["time"] = round4(t);
    keys.push_back(std::move(key));
  }
  // In an animation of 2 seconds, keys at 0 and 1 gain a third at 2 that repeats the second key's
  // values.
  if (last < duration - 1e-9) {
    json hold = keys.back();
    hold.erase("curve");
    hold["time"] = round4(duration);
    keys.push_back(std::move(hold));
  }
  // A curve shapes the way to the next key, so the last key gets none.
  for (size_t i = 0; i + 1 < keys.size(); ++i) apply_ease(keys[i], ease, where);
  return keys;
}

std::string alpha_hex(double a) {
  char buf[9];
  // Clamping first keeps the value to two hex digits, so eight digits and the terminator fill buf
  // exactly. An alpha of 0.5 gives 127.5, rounds to 128 and ends as "FFFFFF80".
  const int v = static_cast<int>(std::lround(std::clamp(a, 0.0, 1.0) * 255));
  std::snprintf(buf, sizeof buf, "FFFFFF%02X", v);
  return buf;
}

// The timelines of one bone in one animation: oscillators and key lists.
json bone_timelines(const json& spec, double duration, const std::string& where) {
  if (!spec.is_object()) throw RecipeError(where + ": must be an object of motions and keys");
  // "note" is accepted so a recipe can carry remarks; nothing reads it.
  static const std::set<std::string> kKeys{"wave",   "bob",       "sway",  "pulse", "period", "phase",
                                           "rotate", "translate", "scale", "ease",  "note"};
  for (auto& [k, v] : spec.items()) {
    if (!kKeys.count(k)) throw RecipeError(where + ": unknown motion \"" + k + "\"");
    // With the oscillator settings known to be numbers, the reads below cannot fail on their type.
    if (k != "rotate" && k != "translate" && k != "scale" && k != "ease" && k != "note" && !v.is_number()) {
      throw RecipeError(where + ": motion \"" + k + "\" must be a number");
    }
  }
  // Each such pair would write the same timeline, and the later one would replace the earlier.
  // Mixing properties is fine, for example "wave" with "translate".
  if ((spec.contains("wave") && spec.contains("rotate")) ||
      ((spec.contains("bob") || spec.contains("sway")) && spec.contains("translate")) ||
      (spec.contains("pulse") && spec.contains("scale"))) {
    throw RecipeError(where + ": a bone takes an oscillator or keys for one property, not both");
  }
  json out = json::object();
  const bool oscillates =
      spec.contains("wave") || spec.contains("bob") || spec.contains("sway") || spec.contains("pulse");
  if (oscillates) {
    // Without a period the motion makes one cycle over the whole animation.
    const double period = spec.value("period", duration);
    const double phase = spec.value("phase", 0.0);
    const double cycles = duration / period;
    // Whole cycles make the first and last key equal, so the loop does not jump. With a duration
    // of 2, a period of 0.5 gives 4 cycles and passes, while 0.75 gives 2.67 and is refused. The
    // last test catches a huge period, whose cycle count is close enough to 0 to look whole.
    if (period <= 0 || std::abs(cycles - std::round(cycles)) > 1e-6 || std::round(cycles) < 1) {
      throw RecipeError(where + ": the motion's period must divide the animation's duration");
    }
    if (spec.contains("wave")) {
      const double a = spec["wave"].get<double>();
      out["rotate"] = sampled_keys(duration, period, phase, [a](double s) {
        return json{{"angle", round4(a * s)}};
      });
    }
    if (spec.contains("bob") || spec.contains("sway")) {
      // bob is up and down on screen, sway left and right; Spine's y points up.
      const double by = spec.value("bob", 0.0), bx = spec.value("sway", 0.0);
      // Both motions share the one translate timeline, with 0 for the absent one. A positive bob
      // already means up, so unlike the key lists below it is not negated.
      out["translate"] = sampled_keys(duration, period, phase, [bx, by](double s) {
        return json{{"x", round4(bx * s)}, {"y", round4(by * s)}};
      });
    }
    if (spec.contains("pulse")) {
      const double a = spec["pulse"].get<double>();
      out["scale"] = sampled_keys(duration, period, phase, [a](double s) {
        // Scale multiplies the setup pose, so the swing is around 1: a pulse of 0.1 runs between
        // 0.9 and 1.1.
        return json{{"x", round4(1 + a * s)}, {"y", round4(1 + a * s)}};
      });
    }
  }
  // Easing affects the key lists alone; oscillators already carry their shape in the samples.
  const std::string ease = spec.value("ease", "linear");
  if (spec.contains("rotate")) {
    out["rotate"] = explicit_keys(
        spec["rotate"], duration, ease, where + " rotate",
        [](const json& k) {
          return json{{"angle", round4(k[1].get<double>())}};
        },
        1);
  }
  if (spec.contains("translate")) {
    out["translate"] = explicit_keys(
        spec["translate"], duration, ease, where + " translate",
        [&](const json& k) {
          number_list(k, 3, where + " translate: every key must be [time, x, y]");
          // Key lists give offsets in art coordinates, so [1, 5, 10] moves 5 right and 10 down,
          // written as y -10.
          return json{{"x", round4(k[1].get<double>())}, {"y", round4(-k[2].get<double>())}};
        },
        2);
  }
  if (spec.contains("scale")) {
    out["scale"] = explicit_keys(
        spec["scale"], duration, ease, where + " scale",
        [&](const json& k) {
          number_list(k, 3, where + " scale: every key must be [time, x, y]");
          return json{{"x", round4(k[1].get<double>())}, {"y", round4(k[2].get<double>())}};
        },
        2);
  }
  // Reached by a spec that holds just settings, such as "period", "ease" or "note".
  if (out.empty()) throw RecipeError(where + ": moves nothing");
  return out;
}

// The timelines of one slot: fading, tinting and showing the part's picture.
json slot_timelines(const json& spec, const std::string& part, double duration, const std::string& where) {
  if (!spec.is_object()) throw RecipeError(where + ": must be an object");
  static const std::set<std::string> kKeys{"alpha", "color", "show", "ease", "note"};
  for (auto& [k, v] : spec.items()) {
    if (!kKeys.count(k)) throw RecipeError(where + ": unknown slot key \"" + k + "\"");
  }
  // Both end up in the slot's single color timeline, which carries tint and alpha together.
  if (spec.contains("alpha") && spec.contains("color"))
    throw RecipeError(where + ": use \"alpha\" or \"color\", not both");
  const std::string ease = spec.value("ease", "linear");
  json out = json::object();
  if (spec.contains("alpha")) {
    out["color"] = explicit_keys(
        spec["alpha"], duration, ease, where + " alpha",
        [&](const json& k) {
          if (!k[1].is_number()) throw RecipeError(where + " alpha: every key must be [time, 0..1]");
          return json{{"color", alpha_hex(k[1].get<double>())}};
        },
        1);
  }
  if (spec.contains("color")) {
    static const std::regex kHex("[0-9A-Fa-f]{6}([0-9A-Fa-f]{2})?");
    out["color"] = explicit_keys(
        spec["color"], duration, ease, where + " color",
        [&](const json& k) {
          if (!k[1].is_string() || !std::regex_match(k[1].get<std::string>(), kHex)) {
            throw RecipeError(where + " color: every key must be [time, \"RRGGBB\" or \"RRGGBBAA\"]");
          }
          std::string c = k[1].get<std::string>();
          // Six digits mean fully opaque.
          if (c.size() == 6) c += "FF";
          return json{{"color", c}};
        },
        1);
  }
  if (spec.contains("show")) {
    // A picture switches at once and has nothing to ease between, so "ease" is not passed on and
    // no curve is written.
    out["attachment"] = explicit_keys(
        spec["show"], duration, "linear", where + " show",
        [&](const json& k) {
          if (!k[1].is_boolean()) throw RecipeError(where + " show: every key must be [time, true or false]");
          // The part's name is the attachment key in every skin, so showing it brings up the
          // current skin's picture. A null name hides the slot.
          return json{{"name", k[1].get<bool>() ? json(part) : json(nullptr)}};
        },
        1);
  }
  if (out.empty()) throw RecipeError(where + ": changes nothing");
  return out;
}

// A root key at the very end pins an animation's length when nothing else spans it.
json length_pin(double duration) {
  // Both angles are 0, so the root stays still while the second key's time sets how long the
  // animation runs.
  return {{"rotate", json::array({{{"time", 0}, {"angle", 0}}, {{"time", round4(duration)}, {"angle", 0}}})}};
}

}  // namespace

// The steps depend on each other: packing fixes the page size before anything is painted, and the
// bones fill pivots before the slots read it.
SkeletonFiles build_skeleton(const SkeletonJob& job, int density) {
  const std::string where = job.recipe + ": skeleton " + job.name;
  SkeletonFiles files;

  // Every picture: each part's default look (or its one skin's) and its looks in other skins, in pixels.
  std::vector<Drawn> drawn;
  for (const auto& p : job.parts) {
    drawn.push_back({region_name(p, p.skin), &p, &p.layers, p.width * density, p.height * density});
    for (const auto& [skin, layers] : p.skin_layers)
      drawn.push_back({region_name(p, skin), &p, &layers, p.width * density, p.height * density});
  }
  std::vector<Placed> placed;
  auto [page_w, page_h] = pack(drawn, &placed, where);
  files.page_width = page_w;
  files.page_height = page_h;

  cairo_surface_t* page = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, page_w, page_h);
  cairo_t* cr = cairo_create(page);
  PixelDensity scope(density);
  // Cairo handles are plain pointers that no destructor frees, so a throwing painter has to pass
  // through the catch below.
  try {
    for (const auto& pl : placed) {
      const Drawn& d = drawn[pl.part];
      cairo_save(cr);
      // The clip is set in page pixels, before the translate and scale, and stops a layer that
      // paints past its part's box from reaching a neighbour. The restore lifts it again.
      cairo_rectangle(cr, pl.x, pl.y, d.width, d.height);
      cairo_clip(cr);
      cairo_translate(cr, pl.x, pl.y);
      // From here on the layers draw in units, whatever the density.
      cairo_scale(cr, density, density);
      paint_layers(cr, *d.layers, d.part->width, d.part->height, where + " part " + d.region);
      cairo_restore(cr);
    }
  } catch (...) {
    cairo_destroy(cr);
    cairo_surface_destroy(page);
    throw;
  }
  cairo_destroy(cr);
  files.page = encode_png(page);
  cairo_surface_destroy(page);

  // The atlas, in the long-standing text layout every runtime reads.
  std::ostringstream atlas;
  atlas << job.name << ".png\nsize: " << page_w << "," << page_h
        << "\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n";
  // placed is in packing order, tallest first; this table brings it back to the order of drawn.
  // Each entry gets filled, because pack places every picture or throws.
  std::vector<const Placed*> by_drawn(drawn.size());
  for (const auto& pl : placed) by_drawn[pl.part] = &pl;
  for (size_t i = 0; i < drawn.size(); ++i) {
    const auto& d = drawn[i];
    // Pictures are stored whole and unrotated, so orig equals size and the offset is 0.
    atlas << d.region << "\n  rotate: false\n  xy: " << by_drawn[i]->x << ", " << by_drawn[i]->y
          << "\n  size: " << d.width << ", " << d.height << "\n  orig: " << d.width << ", " << d.height
          << "\n  offset: 0, 0\n  index: -1\n";
  }
  files.atlas_text = atlas.str();

  // Bounds of the setup pose (art coordinates, y down).
  double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
  for (const auto& p : job.parts) {
    // A part's x and y are its centre, hence half the size to each side.
    x0 = std::min(x0, p.x - p.width / 2.0);
    x1 = std::max(x1, p.x + p.width / 2.0);
    y0 = std::min(y0, p.y - p.height / 2.0);
    y1 = std::max(y1, p.y + p.height / 2.0);
  }
  files.width = x1 - x0;
  files.height = y1 - y0;

  // Bones, parents first: the picture-less ones, then one per part that has its own.
  json bones = json::array({{{"name", "root"}}});
  std::map<std::string, Point> pivots{{"root", {0, 0}}};  // bone world position, art coordinates
  auto add_bone = [&](const std::string& name, const std::string& parent, Point at) {
    // The parent must have been added already, or at throws. Lists of bones and parts therefore
    // have to come parents first.
    const Point from = pivots.at(parent.empty() ? "root" : parent);
    pivots[name] = at;
    // Spine's y points up; the art's points down.
    bones.push_back({{"name", name},
                     {"parent", parent.empty() ? "root" : parent},
                     {"x", round4(at.first - from.first)},
                     {"y", round4(-(at.second - from.second))}});
  };
  // Bones here have no rotation or scale, so a plain difference gives the local position: a parent
  // at (10, 20) and a child at (15, 12) give x 5, y 8.
  for (const auto& b : job.bones) add_bone(b.name, b.parent, {b.x, b.y});
  for (const auto& p : job.parts) {
    if (p.own_bone) add_bone(p.name, p.parent, {p.pivot_x, p.pivot_y});
  }

  json slots = json::array();
  std::map<std::string, json> skin_attachments;  // skin -> slot -> key -> attachment
  skin_attachments["default"] = json::object();
  for (const auto& s : job.skins) skin_attachments[s] = json::object();
  // Spine draws slots in list order, so the first part lies at the back.
  for (const auto& p : job.parts) {
    slots.push_back({{"name", p.name}, {"bone", p.bone}, {"attachment", p.name}});
    const Point pivot = pivots.at(p.bone);
    // The picture's centre relative to its bone. Sizes are in units and not pixels, so the density
    // does not reach the JSON.
    const json region = {{"x", round4(p.x - pivot.first)},
                         {"y", round4(-(p.y - pivot.second))},
                         {"width", p.width},
                         {"height", p.height}};
    auto put = [&](const std::string& skin) {
      json att = region;
      // The runtime looks up the region by the attachment's key unless a name is given. In the
      // default skin the two agree; in a skin the region has the skin's prefix.
      if (skin != "default") att["name"] = region_name(p, skin);
      skin_attachments[skin][p.name] = {{p.name, att}};
    };
    put(p.skin.empty() ? "default" : p.skin);
    for (const auto& [skin, layers] : p.skin_layers) put(skin);
  }
  json skins = json::array({{{"name", "default"}, {"attachments", skin_attachments["default"]}}});
  // Skins come out in the order of job.skins, and one without pictures is still listed with no
  // attachments.
  for (const auto& s : job.skins) skins.push_back({{"name", s}, {"attachments", skin_attachments[s]}});

  json animations = json::object();
  json events = json::object();
  if (job.legacy_animation) {
    json bone_anims = json::object();
    for (const auto& p : job.parts) {
      if (p.motion.empty()) continue;
      json motion = p.motion;
      if (!motion.contains("period")) motion["period"] = job.duration;
      bone_anims[p.name] = bone_timelines(motion, job.duration, where + " part " + p.name);
    }
    // Keeps the full length even if no part has a motion.
    bone_anims["root"] = length_pin(job.duration);
    json animation = {{"bones", bone_anims}};
    if (!job.events.empty()) {
      json keys = json::array();
      for (const auto& e : job.events) {
        // Spine resolves an event key by its name in this top-level table, so each event used has
        // to be declared here.
        events[e] = json::object();
        keys.push_back({{"time", 0}, {"name", e}});
      }
      animation["events"] = keys;
    }
    animations["animation"] = animation;
  }
  for (const auto& a : job.animations) {
    const std::string aw = where + " animation " + a.name;
    json anim = json::object();
    json bone_anims = json::object();
    for (auto& [bone, spec] : a.bones.items())
      bone_anims[bone] = bone_timelines(spec, a.duration, aw + " bone " + bone);
    json slot_anims = json::object();
    for (auto& [slot, spec] : a.slots.items())
      slot_anims[slot] = slot_timelines(spec, slot, a.duration, aw + " part " + slot);
    // Only what the animation names is keyed, so animations on several tracks combine.
    if (bone_anims.empty() && slot_anims.empty()) bone_anims["root"] = length_pin(a.duration);
    if (!bone_anims.empty()) anim["bones"] = bone_anims;
    if (!slot_anims.empty()) anim["slots"] = slot_anims;
    if (!a.events.empty()) {
      json keys = json::array();
      double last = -1;
      for (const auto& e : a.events) {
        if (!e.is_object() || !e.contains("name") || !e["name"].is_string() || !e.contains("time") ||
            !e["time"].is_number()) {
          throw RecipeError(aw + ": every event needs \"time\" and \"name\"");
        }
        for (auto& [k, v] : e.items()) {
          if (k != "time" && k != "name" && k != "int" && k != "float" && k != "string") {
            throw RecipeError(aw + ": unknown event key \"" + k + "\"");
          }
        }
        const double t = e["time"].get<double>();
        // Unlike timeline keys, events may share a time; just going backwards is refused.
        if (t < 0 || t > a.duration + 1e-9 || t < last)
          throw RecipeError(aw + ": event times must rise within the animation");
        last = t;
        if ((e.contains("int") && !e["int"].is_number_integer()) ||
            (e.contains("float") && !e["float"].is_number()) ||
            (e.contains("string") && !e["string"].is_string())) {
          throw RecipeError(aw +
                            ": event \"int\", \"float\" and \"string\" take an integer, a number and a text");
        }
        // Copying the whole event carries its optional int, float and string along; the time alone
        // is rewritten.
        json key = e;
        key["time"] = round4(t);
        keys.push_back(std::move(key));
        events[e["name"].get<std::string>()] = json::object();
      }
      anim["events"] = keys;
    }
    // A later animation of the same name replaces the earlier one, including the "animation"
    // written above.
    animations[a.name] = anim;
  }

  // The skeleton's x and y are its bottom-left corner with y up, so y is the lowest art edge
  // negated: with y1 at 20 it is -20.
  json doc = {{"skeleton",
               {{"hash", job.name},
                {"spine", "3.8.99"},
                {"x", round4(x0)},
                {"y", round4(-y1)},
                {"width", round4(files.width)},
                {"height", round4(files.height)},
                {"images", "./"},
                {"audio", ""}}},
              {"bones", bones},
              {"slots", slots},
              {"skins", skins},
              {"events", events},
              {"animations", animations}};
  files.json_text = doc.dump() + "\n";
  return files;
}

}  // namespace art
