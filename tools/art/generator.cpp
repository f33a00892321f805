/*
 * Turns a set of recipes into pictures, skeletons, sidecar files, a manifest and optional preview
 * sheets. Images and skeletons are drawn in parallel, or taken from a cache keyed by the tool, the
 * emoji set and the recipe, and their bytes are held in memory until all tasks have succeeded. One
 * thread then writes the files, builds the manifest and removes outputs that recipes no longer
 * produce. Sheets come last because they read the finished files back from the output folder.
 * Files whose bytes are unchanged are left untouched.
 */
#include "tools/art/generator.h"

#include "tools/art/emoji_svg.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <exception>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "tools/art/colour.h"
#include "tools/art/painter.h"
#include "tools/art/png.h"
#include "tools/art/recipe.h"
#include "tools/art/spine.h"

namespace art {
namespace fs = std::filesystem;

namespace {

// Kept in the cache folder: the relative paths of the last run's outputs, which the next run uses
// to find stale files.
constexpr const char* kWrittenList = "written.txt";

// An unreadable file and an empty one both give an empty string; callers that care check for the
// file or let the parser or decoder fail.
std::string read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return {};
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool file_exists(const fs::path& p) {
  std::error_code ec;
  // The error code makes an inaccessible path count as absent instead of throwing.
  return fs::is_regular_file(p, ec);
}

// Writes through a temporary file and a rename, so a reader never sees half a file. Skips the write when
// the file already holds these bytes, which keeps time stamps (and the build's idea of "changed") still.
bool write_if_changed(const fs::path& p, const std::string& bytes) {
  // The existence test is needed as well: without it a missing file would equal empty content and
  // never be created.
  if (file_exists(p) && read_bytes(p) == bytes) return false;
  fs::create_directories(p.parent_path());
  fs::path tmp = p;
  // The thread goes into the name because two entries with the same cache key may be written at
  // the same time.
  tmp += ".tmp" + std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id()) % 100000);
  {
    // The inner block closes the stream, and so flushes it, before the rename makes the file
    // visible.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error(p.string() + ": cannot be written");
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error(p.string() + ": cannot be written");
  }
  fs::rename(tmp, p);
  return true;
}

std::string to_string(const std::vector<unsigned char>& v) {
  return std::string(v.begin(), v.end());
}

std::string number_text(double v) {
  std::ostringstream ss;
  // Default stream formatting drops trailing zeros and keeps six significant digits: 12.0 is
  // written as "12" and 12.5 as "12.5".
  ss << v;
  return ss.str();
}

// The tool's own bytes and the emoji set take part in every cache key: a changed kit redraws everything.
const std::string& tool_identity() {
  // Computed once, on first use, and safe to reach from several workers, since a local static is
  // initialised under a lock. The emoji folder must be set before that, because a later change
  // would not reach the keys. /proc/self/exe is the running program on Linux.
  static const std::string id = hash_hex(read_bytes("/proc/self/exe") + emoji_set_identity());
  return id;
}

// Workers draw indices from one atomic counter, so each task runs once and long tasks do not hold
// up the others. A failure does not stop the remaining tasks; it is stored in the slot of its own
// index, which needs no lock, and rethrown after all threads have joined.
void run_parallel(size_t count, int jobs, const std::function<void(size_t)>& task) {
  std::vector<std::exception_ptr> errors(count);
  std::atomic<size_t> next{0};
  auto worker = [&] {
    for (size_t i = next++; i < count; i = next++) {
      try {
        task(i);
      } catch (...) {
        errors[i] = std::current_exception();
      }
    }
  };
  // There are never more workers than tasks, and at least one. The calling thread is one of them,
  // which is why the loop starts at 1.
  const int n = std::max(1, std::min<int>(jobs, static_cast<int>(count)));
  std::vector<std::thread> threads;
  for (int t = 1; t < n; ++t) threads.emplace_back(worker);
  worker();
  for (auto& t : threads) t.join();
  // Report the first failure in recipe order, so the message does not depend on thread timing.
  for (auto& e : errors) {
    if (e) std::rethrow_exception(e);
  }
}

struct Output {
  std::string path;
  std::string bytes;
};

// Value of a sampled timeline at time t (linear between keys, held after the last one).
json sample(const json& keys, double t) {
  // Without keys the result is an empty object, so the callers' defaults (no offset, no turn,
  // scale 1) leave the bone in its resting pose.
  if (!keys.is_array() || keys.empty()) return json::object();
  const json* prev = &keys[0];
  for (const auto& k : keys) {
    // The first key later than t closes the interval. With angle 0 at time 0 and 10 at time 1, t =
    // 0.25 gives u = 0.25 and an angle of 2.5. Before the first key, prev and k are the same key,
    // so u is 0 and its values hold.
    if (k.value("time", 0.0) > t) {
      const double t0 = prev->value("time", 0.0), t1 = k.value("time", 0.0);
      const double u = t1 > t0 ? (t - t0) / (t1 - t0) : 0;
      json out = json::object();
      for (auto& [name, v] : k.items()) {
        if (v.is_number() && prev->contains(name))
          out[name] = (*prev)[name].get<double>() * (1 - u) + v.get<double>() * u;
      }
      return out;
    }
    prev = &k;
  }
  return *prev;
}

// Draws a generated skeleton posed at a time of one of its animations (the idle loop "animation"
// unless named) in a skin, to check the art by eye.
void draw_skeleton(cairo_t* cr, const fs::path& json_path, double t, const std::string& animation,
                   const std::string& skin, const std::string& where) {
  // Parsing without exceptions yields a non-object for a missing or broken file, which the check
  // below reports together with the sheet's name.
  json doc = json::parse(read_bytes(json_path), nullptr, false);
  fs::path atlas_path = json_path;
  atlas_path.replace_extension(".atlas");
  std::istringstream atlas(read_bytes(atlas_path));
  if (!doc.is_object()) throw std::runtime_error(where + ": cannot read " + json_path.string());
  // Region name to x, y, width and height on the page, in pixels.
  std::map<std::string, std::array<int, 4>> regions;
  std::string line, page_name, current;
  // The first line names the page image. After it, an unindented line without a colon starts a
  // region, and the indented xy and size lines belong to the latest one; the page's own unindented
  // "key: value" lines match no branch.
  std::getline(atlas, page_name);
  while (std::getline(atlas, line)) {
    if (line.rfind("  xy: ", 0) == 0) {
      std::sscanf(line.c_str(), "  xy: %d, %d", &regions[current][0], &regions[current][1]);
    } else if (line.rfind("  size: ", 0) == 0) {
      std::sscanf(line.c_str(), "  size: %d, %d", &regions[current][2], &regions[current][3]);
    } else if (!line.empty() && line[0] != ' ' && line.find(':') == std::string::npos) {
      current = line;
    }
  }
  std::string err;
  const std::string page_bytes = read_bytes(json_path.parent_path() / page_name);
  cairo_surface_t* page = decode_png(std::vector<unsigned char>(page_bytes.begin(), page_bytes.end()), &err);
  if (!page) throw std::runtime_error(where + ": " + page_name + ": " + err);
  const json& anims = doc["animations"];
  if (!anims.is_object() || !anims.contains(animation))
    throw std::runtime_error(where + ": no animation \"" + animation + "\"");
  const json anim = anims[animation].value("bones", json::object());
  const json slot_anims = anims[animation].value("slots", json::object());
  std::map<std::string, cairo_matrix_t> world;
  cairo_matrix_t base;
  cairo_get_matrix(cr, &base);
  // Skeleton coordinates have y pointing up while cairo's points down, so the root is flipped once
  // and all bones inherit it.
  cairo_matrix_scale(&base, 1, -1);
  for (const auto& b : doc["bones"]) {
    const std::string name = b["name"];
    // A child starts from its parent's finished matrix, so parents must come before their children
    // in the bone list.
    cairo_matrix_t m = b.contains("parent") ? world[b["parent"].get<std::string>()] : base;
    const json a = anim.contains(name) ? anim[name] : json::object();
    const json tr = sample(a.value("translate", json::array()), t),
               rot = sample(a.value("rotate", json::array()), t),
               sc = sample(a.value("scale", json::array()), t);
    // Animated offsets and angles are added to the resting pose, and the scale is applied last.
    // The order matters: a turn before the move would swing the bone's own offset as well.
    cairo_matrix_translate(&m, b.value("x", 0.0) + tr.value("x", 0.0),
                           b.value("y", 0.0) + tr.value("y", 0.0));
    cairo_matrix_rotate(&m,
                        (b.value("rotation", 0.0) + rot.value("angle", 0.0)) * 3.14159265358979323846 / 180);
    cairo_matrix_scale(&m, sc.value("x", 1.0), sc.value("y", 1.0));
    world[name] = m;
  }
  // The chosen skin's attachment first, then the default skin's.
  const json* chosen = nullptr;
  const json* fallback = nullptr;
  for (const auto& s : doc["skins"]) {
    if (s.value("name", "") == "default") fallback = &s["attachments"];
    if (!skin.empty() && s.value("name", "") == skin) chosen = &s["attachments"];
  }
  if (!skin.empty() && !chosen) throw std::runtime_error(where + ": no skin \"" + skin + "\"");
  // Slots are painted in list order, so later ones cover earlier ones. A slot whose attachment is
  // in neither skin is left out.
  for (const auto& slot : doc["slots"]) {
    const std::string slot_name = slot["name"], key = slot["attachment"];
    const json* att_ptr = nullptr;
    for (const json* atts : {chosen, fallback}) {
      if (!att_ptr && atts && atts->contains(slot_name) && (*atts)[slot_name].contains(key))
        att_ptr = &(*atts)[slot_name][key];
    }
    if (!att_ptr) continue;
    const json& att = *att_ptr;
    const std::string name = att.value("name", key);
    double alpha = 1;
    if (slot_anims.contains(slot_name) && slot_anims[slot_name].contains("color")) {
      const json& keys = slot_anims[slot_name]["color"];
      // Opacity is stepped, not blended: the last key at or before t applies, or the first key if
      // t lies before it. Digits seven and eight of the colour are the alpha, so "FFFFFF80" gives
      // 128 / 255, about 0.5.
      const json* now = &keys[0];
      for (const auto& k : keys) {
        if (k.value("time", 0.0) <= t) now = &k;
      }
      alpha = std::stoi(now->value("color", std::string("FFFFFFFF")).substr(6, 2), nullptr, 16) / 255.0;
    }
    // Throws if the atlas has no region of that name, instead of drawing an empty one.
    auto reg = regions.at(name);
    cairo_save(cr);
    // Replaces the current matrix; the sheet's position and scale are not lost, because they are
    // part of the base that each bone matrix was built from.
    cairo_set_matrix(cr, &world[slot["bone"].get<std::string>()]);
    cairo_translate(cr, att.value("x", 0.0), att.value("y", 0.0));
    // Undoes the root's flip for the picture itself, which would otherwise be upside down. The
    // next shift puts the region's centre on the attachment point.
    cairo_scale(cr, 1, -1);
    cairo_translate(cr, -reg[2] / 2.0, -reg[3] / 2.0);
    cairo_rectangle(cr, 0, 0, reg[2], reg[3]);
    // The page holds other regions around this one; the clip keeps them out.
    cairo_clip(cr);
    cairo_set_source_surface(cr, page, -reg[0], -reg[1]);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
  }
  cairo_surface_destroy(page);
}

// Composes a preview by painting its entries in order over a background colour. The pictures are
// read from the output folder, so they must have been written before this runs.
void render_sheet(const SheetJob& sheet, const Options& opt) {
  const std::string where = sheet.recipe + ": sheet " + sheet.name;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, sheet.width, sheet.height);
  cairo_t* cr = cairo_create(s);
  auto bg = parse_colour(sheet.background);
  if (!bg) throw RecipeError(where + ": \"background\" is not a colour");
  cairo_set_source_rgba(cr, bg->r, bg->g, bg->b, bg->a);
  cairo_paint(cr);
  std::string error;
  for (const auto& p : sheet.place) {
    if (p.contains("skeleton")) {
      const std::string sk = p.value("skeleton", "");
      if (!safe_relative_path(sk)) throw RecipeError(where + ": bad skeleton path \"" + sk + "\"");
      cairo_save(cr);
      cairo_translate(cr, p.value("x", 0.0), p.value("y", 0.0));
      // Skeletons are only moved and scaled here; the pose, skin and drawing are left to
      // draw_skeleton, which picks up this transform as its base.
      cairo_scale(cr, p.value("scale", 1.0), p.value("scale", 1.0));
      draw_skeleton(cr, opt.out / sk, p.value("time", 0.0), p.value("animation", "animation"),
                    p.value("skin", ""), where);
      cairo_restore(cr);
      continue;
    }
    const std::string path = p.value("image", "");
    if (!safe_relative_path(path)) throw RecipeError(where + ": bad image path \"" + path + "\"");
    const fs::path file = opt.out / path;
    std::string bytes = read_bytes(file);
    cairo_surface_t* img = decode_png(std::vector<unsigned char>(bytes.begin(), bytes.end()), &error);
    if (!img) throw std::runtime_error(where + ": cannot read " + path + ": " + error);
    // Frames and origin come from the sidecar when there is one, as the game reads them.
    int frames = p.value("frames", 1);
    // -1 marks an origin not yet known. The sidecar's values come first and the centre of a frame
    // fills the gaps, but an explicit "origin" in the sheet overrides both.
    double xo = -1, yo = -1;
    fs::path side = file;
    side.replace_extension(".json");
    if (file_exists(side)) {
      json meta = json::parse(read_bytes(side), nullptr, false);
      if (meta.is_object()) {
        frames = meta.value("frames", frames);
        xo = meta.value("xorigin", -1.0);
        yo = meta.value("yorigin", -1.0);
      }
    }
    // Frames lie side by side, so a 400-pixel strip of four frames has frames 100 wide and a
    // default x origin of 50.
    const int fw = cairo_image_surface_get_width(img) / std::max(1, frames);
    const int fh = cairo_image_surface_get_height(img);
    if (xo < 0) xo = fw / 2.0;
    if (yo < 0) yo = fh / 2.0;
    if (p.contains("origin")) {
      xo = p["origin"][0].get<double>();
      yo = p["origin"][1].get<double>();
    }
    const int frame = p.value("frame", 0);
    const double scale = p.value("scale", 1.0), sx = p.value("sx", 1.0) * scale,
                 sy = p.value("sy", 1.0) * scale;
    cairo_save(cr);
    // Cairo applies the last call to the points first: the origin moves to zero, then the picture
    // is scaled, turned about that point and put in place.
    cairo_translate(cr, p.value("x", 0.0), p.value("y", 0.0));
    cairo_rotate(cr, p.value("rot", 0.0) * 3.14159265358979323846 / 180);
    cairo_scale(cr, sx, sy);
    cairo_translate(cr, -xo, -yo);
    cairo_rectangle(cr, 0, 0, fw, fh);
    cairo_clip(cr);
    // Slides the strip left until the wanted frame fills the clip; frame 2 of 100-pixel frames
    // shifts it by 200.
    cairo_set_source_surface(cr, img, -static_cast<double>(frame) * fw, 0);
    cairo_paint_with_alpha(cr, p.value("opacity", 1.0));
    cairo_restore(cr);
    cairo_surface_destroy(img);
  }
  cairo_destroy(cr);
  write_if_changed(opt.sheets / (sheet.name + ".png"), to_string(encode_png(s)));
  cairo_surface_destroy(s);
}

}  // namespace

// Mixes each byte in with xor and then multiplies, wrapping at 64 bits, so the order of the bytes
// matters. The result is always 16 lowercase hex digits. Cache files are named by it, so a change
// here makes existing entries unreachable.
std::string hash_hex(const std::string& bytes) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

// Runs in fixed phases: load, draw or fetch in parallel, write, manifest, clean-up, sheets. A
// failed task throws before any output file is written, though the cache may already hold results
// of the tasks that succeeded.
Report generate(const Options& opt) {
  RecipeSet set = load_recipes(opt.recipes);
  const int jobs =
      opt.jobs > 0 ? opt.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  if (!opt.cache.empty()) fs::create_directories(opt.cache);

  // Images take the first n_img slots and skeletons the ones after; the task and the manifest both
  // find a skeleton at n_img + s.
  const size_t n_img = set.images.size(), n_sk = set.skeletons.size();
  // Sized in advance so each task can fill its own slot without a lock.
  std::vector<std::vector<Output>> outputs(n_img + n_sk);
  // Plain ints, because vector<bool> packs neighbours into shared bytes and threads would then
  // interfere with each other.
  std::vector<int> from_cache(n_img + n_sk, 0);

  // Each task yields the files of one recipe entry, from the cache when its key is there.
  run_parallel(n_img + n_sk, jobs, [&](size_t i) {
    std::string key;
    std::vector<std::string> names;
    if (i < n_img) {
      const ImageJob& job = set.images[i];
      // The key covers everything that decides the drawing, so entries are never refreshed in
      // place; a change simply leads to a different key.
      key = hash_hex(tool_identity() + job.canonical().dump());
      // The order of names is a contract: position k is the suffix of the cache file and must
      // match the k-th result added to `cached` when drawing.
      names = {job.out};
      if (job.sidecar) {
        json meta = job.sidecar_extra;
        meta["frames"] = job.frames;
        meta["xorigin"] = job.xorigin;
        meta["yorigin"] = job.yorigin;
        // Cuts the four characters of the extension, so "a/b.png" gets "a/b.json". Sidecars and
        // layouts are made from the job on every run and are not cached.
        std::string side = job.out.substr(0, job.out.size() - 4) + ".json";
        outputs[i].push_back({side, meta.dump() + "\n"});
      }
      for (int d : job.densities) {
        const DenseLayout l = dense_layout(job, d);
        outputs[i].push_back({l.layout_path, l.to_json(job.frames).dump() + "\n"});
        // Keeps the final slash, and gives an empty folder when the path has none, because npos +
        // 1 is 0.
        const std::string folder = l.layout_path.substr(0, l.layout_path.rfind('/') + 1);
        for (const auto& page : l.page_names) names.push_back(folder + page);
      }
    } else {
      const SkeletonJob& job = set.skeletons[i - n_img];
      key = hash_hex(tool_identity() + job.canonical().dump());
      const std::string stem = job.dir + "/" + job.name;
      // The manifest reads the JSON at position 0 and the page at position 2, so this order must
      // not change. Nothing is pushed to a skeleton's outputs ahead of these names.
      names = {stem + ".json", stem + ".atlas", stem + ".png"};
      for (int d : job.densities) {
        (void)d;  // only the @2x set exists
        const std::string dense = dense_folder(stem + ".png") + "/" + job.name;
        names.push_back(dense + ".atlas");
        names.push_back(dense + ".png");
      }
    }
    std::vector<std::string> cached;
    if (!opt.cache.empty()) {
      for (size_t k = 0; k < names.size(); ++k) {
        const fs::path c = opt.cache / (key + "." + std::to_string(k));
        // One missing part makes the whole entry a miss; the parts already read are dropped and
        // everything is drawn afresh, so old and new parts never mix.
        if (!file_exists(c)) break;
        cached.push_back(read_bytes(c));
      }
    }
    if (cached.size() == names.size()) {
      from_cache[i] = 1;
    } else {
      cached.clear();
      if (i < n_img) {
        const ImageJob& job = set.images[i];
        cairo_surface_t* s = render_image(job);
        cached.push_back(to_string(encode_png(s)));
        cairo_surface_destroy(s);
        for (int d : job.densities) {
          // The same job and density must give the same layout as above, otherwise the pages would
          // no longer line up with their names.
          const DenseLayout l = dense_layout(job, d);
          for (int p = 0; p < l.pages; ++p) {
            cairo_surface_t* page = render_dense_page(job, l, p);
            cached.push_back(to_string(encode_png(page)));
            cairo_surface_destroy(page);
          }
        }
      } else {
        const SkeletonJob& job = set.skeletons[i - n_img];
        SkeletonFiles f = build_skeleton(job);
        cached = {f.json_text, f.atlas_text, to_string(f.page)};
        for (int d : job.densities) {
          SkeletonFiles dense = build_skeleton(job, d);
          cached.push_back(dense.atlas_text);
          cached.push_back(to_string(dense.page));
        }
      }
      if (!opt.cache.empty()) {
        for (size_t k = 0; k < cached.size(); ++k)
          write_if_changed(opt.cache / (key + "." + std::to_string(k)), cached[k]);
      }
    }
    for (size_t k = 0; k < names.size(); ++k) outputs[i].push_back({names[k], std::move(cached[k])});
  });

  Report report;
  std::set<std::string> written;
  for (size_t i = 0; i < outputs.size(); ++i) {
    (from_cache[i] ? report.cached : report.drawn)++;
    for (const auto& o : outputs[i]) {
      if (write_if_changed(opt.out / o.path, o.bytes)) report.files_written++;
      // Counts all output, including files that were already up to date; files_written counts only
      // real writes.
      report.bytes += o.bytes.size();
      written.insert(o.path);
    }
  }

  for (const auto& t : set.texts) {
    if (write_if_changed(opt.out / t.out, t.text)) report.files_written++;
    report.bytes += t.text.size();
    written.insert(t.out);
  }

  // The manifest: one row per picture and skeleton, frame width first.
  std::ostringstream m;
  m << "path\twidth\theight\tframes\txorigin\tyorigin\n";
  std::vector<std::string> rows;
  for (const auto& job : set.images) {
    rows.push_back(job.out + "\t" + std::to_string(job.width) + "\t" + std::to_string(job.height) + "\t" +
                   std::to_string(job.frames) + "\t" + number_text(job.xorigin) + "\t" +
                   number_text(job.yorigin));
  }
  for (size_t s = 0; s < n_sk; ++s) {
    const auto& job = set.skeletons[s];
    const std::string stem = job.dir + "/" + job.name;
    json doc = json::parse(outputs[n_img + s][0].bytes);
    const auto& sk = doc["skeleton"];
    // The box has its y axis pointing up, while the manifest measures the origin from the top
    // left. With x -50, y 0, width 100 and height 200 the origin is (50, 200), the middle of the
    // bottom edge.
    rows.push_back(stem + ".json\t" + number_text(sk["width"].get<double>()) + "\t" +
                   number_text(sk["height"].get<double>()) + "\t1\t" + number_text(-sk["x"].get<double>()) +
                   "\t" + number_text(sk["y"].get<double>() + sk["height"].get<double>()));
    std::string err;
    const std::string& page = outputs[n_img + s][2].bytes;
    cairo_surface_t* img = decode_png(std::vector<unsigned char>(page.begin(), page.end()), &err);
    if (!img) throw std::runtime_error(stem + ".png: " + err);
    rows.push_back(stem + ".png\t" + std::to_string(cairo_image_surface_get_width(img)) + "\t" +
                   std::to_string(cairo_image_surface_get_height(img)) + "\t1\t0\t0");
    cairo_surface_destroy(img);
  }
  // Sorting makes the manifest independent of recipe order, so moving a recipe does not rewrite
  // it.
  std::sort(rows.begin(), rows.end());
  for (const auto& r : rows) m << r << "\n";
  if (write_if_changed(opt.out / "art_manifest.tsv", m.str())) report.files_written++;
  written.insert("art_manifest.tsv");

  // Remove what an earlier run wrote for recipes that no longer exist.
  if (!opt.cache.empty()) {
    std::istringstream before(read_bytes(opt.cache / kWrittenList));
    std::string line;
    while (std::getline(before, line)) {
      // Removes only paths that an earlier run recorded, that stay inside the output folder and
      // that this run did not produce; files from elsewhere are left alone. Without a cache folder
      // there is no record and nothing is removed.
      if (!line.empty() && safe_relative_path(line) && !written.count(line) && file_exists(opt.out / line)) {
        fs::remove(opt.out / line);
        report.files_removed++;
      }
    }
    // Saved only after the removals, so if one of them throws, the old list remains and the next
    // run tries again.
    std::string list;
    for (const auto& w : written) list += w + "\n";
    write_if_changed(opt.cache / kWrittenList, list);
  }

  if (!opt.sheets.empty()) {
    for (const auto& sheet : set.sheets) render_sheet(sheet, opt);
  }
  return report;
}

}  // namespace art
