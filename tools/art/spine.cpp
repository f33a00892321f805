#include "tools/art/spine.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <numeric>
#include <sstream>

#include "tools/art/painter.h"
#include "tools/art/png.h"

namespace art {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kPad = 2;
constexpr int kSamplesPerPeriod = 24;

struct Placed {
  size_t part;
  int x, y;
};

double round4(double v) { return std::round(v * 10000) / 10000; }

// Shelf packing, tallest first; returns the page size.
std::pair<int, int> pack(const std::vector<SkeletonPart>& parts, std::vector<Placed>* out) {
  std::vector<size_t> order(parts.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return parts[a].height > parts[b].height; });
  int widest = 0;
  long area = 0;
  for (const auto& p : parts) {
    widest = std::max(widest, p.width + 2 * kPad);
    area += static_cast<long>(p.width + 2 * kPad) * (p.height + 2 * kPad);
  }
  int page_w = 64;
  while (page_w < widest || static_cast<long>(page_w) * page_w < area) page_w *= 2;
  int x = 0, y = 0, shelf = 0;
  for (size_t i : order) {
    const auto& p = parts[i];
    if (x + p.width + 2 * kPad > page_w) {
      x = 0;
      y += shelf;
      shelf = 0;
    }
    out->push_back({i, x + kPad, y + kPad});
    x += p.width + 2 * kPad;
    shelf = std::max(shelf, p.height + 2 * kPad);
  }
  return {page_w, y + shelf};
}

// Keys of one oscillating value, sampled so the loop closes exactly at the animation's end.
json sampled_keys(double duration, double period, double phase, const std::function<json(double)>& make) {
  json keys = json::array();
  const int n = static_cast<int>(std::lround(duration / period)) * kSamplesPerPeriod;
  for (int k = 0; k <= n; ++k) {
    const double t = duration * k / n;
    const double s = std::sin(2 * kPi * (t / period + phase));
    json key = make(s);
    key["time"] = round4(t);
    keys.push_back(key);
  }
  return keys;
}

}  // namespace

SkeletonFiles build_skeleton(const SkeletonJob& job) {
  const std::string where = job.recipe + ": skeleton " + job.name;
  SkeletonFiles files;
  std::vector<Placed> placed;
  auto [page_w, page_h] = pack(job.parts, &placed);
  files.page_width = page_w;
  files.page_height = page_h;

  cairo_surface_t* page = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, page_w, page_h);
  cairo_t* cr = cairo_create(page);
  try {
    for (const auto& pl : placed) {
      const auto& part = job.parts[pl.part];
      cairo_save(cr);
      cairo_rectangle(cr, pl.x, pl.y, part.width, part.height);
      cairo_clip(cr);
      cairo_translate(cr, pl.x, pl.y);
      paint_layers(cr, part.layers, part.width, part.height, where + " part " + part.name);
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
  std::vector<const Placed*> by_part(job.parts.size());
  for (const auto& pl : placed) by_part[pl.part] = &pl;
  for (size_t i = 0; i < job.parts.size(); ++i) {
    const auto& p = job.parts[i];
    atlas << p.name << "\n  rotate: false\n  xy: " << by_part[i]->x << ", " << by_part[i]->y << "\n  size: " << p.width
          << ", " << p.height << "\n  orig: " << p.width << ", " << p.height << "\n  offset: 0, 0\n  index: -1\n";
  }
  files.atlas_text = atlas.str();

  // Bounds of the setup pose (art coordinates, y down).
  double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
  for (const auto& p : job.parts) {
    x0 = std::min(x0, p.x - p.width / 2.0);
    x1 = std::max(x1, p.x + p.width / 2.0);
    y0 = std::min(y0, p.y - p.height / 2.0);
    y1 = std::max(y1, p.y + p.height / 2.0);
  }
  files.width = x1 - x0;
  files.height = y1 - y0;

  json bones = json::array({{{"name", "root"}}});
  json slots = json::array();
  json attachments = json::object();
  json bone_anims = json::object();
  std::map<std::string, std::pair<double, double>> pivots;  // bone world position, art coordinates
  for (const auto& p : job.parts) {
    const std::string pw = where + " part " + p.name;
    std::pair<double, double> pivot{p.x, p.y};
    if (p.motion.contains("pivot")) {
      const json& pv = p.motion["pivot"];
      if (!pv.is_array() || pv.size() != 2 || !pv[0].is_number() || !pv[1].is_number()) {
        throw RecipeError(pw + ": \"pivot\" must be [x, y]");
      }
      pivot = {pv[0].get<double>(), pv[1].get<double>()};
    }
    pivots[p.name] = pivot;
    const auto parent = p.parent.empty() ? std::pair<double, double>{0, 0} : pivots[p.parent];
    // Spine's y points up; the art's points down.
    bones.push_back({{"name", p.name},
                     {"parent", p.parent.empty() ? "root" : p.parent},
                     {"x", round4(pivot.first - parent.first)},
                     {"y", round4(-(pivot.second - parent.second))}});
    slots.push_back({{"name", p.name}, {"bone", p.name}, {"attachment", p.name}});
    attachments[p.name] = {{p.name,
                            {{"x", round4(p.x - pivot.first)},
                             {"y", round4(-(p.y - pivot.second))},
                             {"width", p.width},
                             {"height", p.height}}}};

    static const std::set<std::string> kMotionKeys{"wave", "bob", "sway", "pulse", "period", "phase", "pivot"};
    for (auto& [k, v] : p.motion.items()) {
      if (!kMotionKeys.count(k)) throw RecipeError(pw + ": unknown motion \"" + k + "\"");
      if (k != "pivot" && !v.is_number()) throw RecipeError(pw + ": motion \"" + k + "\" must be a number");
    }
    if (p.motion.empty() || (p.motion.size() == 1 && p.motion.contains("pivot"))) continue;
    const double period = p.motion.value("period", job.duration);
    const double phase = p.motion.value("phase", 0.0);
    const double cycles = job.duration / period;
    if (period <= 0 || std::abs(cycles - std::round(cycles)) > 1e-6 || std::round(cycles) < 1) {
      throw RecipeError(pw + ": the motion's period must divide the skeleton's duration");
    }
    json anim = json::object();
    if (p.motion.contains("wave")) {
      const double a = p.motion["wave"].get<double>();
      anim["rotate"] = sampled_keys(job.duration, period, phase,
                                    [a](double s) { return json{{"angle", round4(a * s)}}; });
    }
    if (p.motion.contains("bob") || p.motion.contains("sway")) {
      const double by = p.motion.value("bob", 0.0), bx = p.motion.value("sway", 0.0);
      anim["translate"] = sampled_keys(job.duration, period, phase, [bx, by](double s) {
        return json{{"x", round4(bx * s)}, {"y", round4(by * s)}};
      });
    }
    if (p.motion.contains("pulse")) {
      const double a = p.motion["pulse"].get<double>();
      anim["scale"] = sampled_keys(job.duration, period, phase, [a](double s) {
        return json{{"x", round4(1 + a * s)}, {"y", round4(1 + a * s)}};
      });
    }
    bone_anims[p.name] = anim;
  }

  json animation = {{"bones", bone_anims}};
  json events = json::object();
  if (!job.events.empty()) {
    json keys = json::array();
    for (const auto& e : job.events) {
      events[e] = json::object();
      keys.push_back({{"time", 0}, {"name", e}});
    }
    animation["events"] = keys;
  }
  // A last key at the very end pins the animation's length even when nothing moves.
  bone_anims["root"] = {{"rotate", json::array({{{"time", 0}, {"angle", 0}}, {{"time", round4(job.duration)}, {"angle", 0}}})}};
  animation["bones"] = bone_anims;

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
              {"skins", json::array({{{"name", "default"}, {"attachments", attachments}}})},
              {"events", events},
              {"animations", {{"animation", animation}}}};
  files.json_text = doc.dump() + "\n";
  return files;
}

}  // namespace art
