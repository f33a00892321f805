/*
 * Loads pictures and skeletons under a name, frees them when a scene is done, and measures,
 * hit-tests and draws them. load_sprite reuses or loads the art, then records it both in the
 * registry, which finds art by name, and in the queue global.loaded_sprites, which lists what
 * clean_resource must free. Code that frees loaded art has to update both. Pictures live in the
 * engine's image store and skeletons behind seams(), so either may be absent and is checked for.
 */
#include "core/art.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <numbers>
#include <thread>

#include "core/files.h"
#include "core/game.h"
#include "core/global.h"
#include "core/seams.h"
#include "engine/app/engine.h"
#include "engine/app/kinds.h"
#include "engine/app/skeleton_art.h"
#include "engine/gfx/batcher.h"
#include "engine/gfx/image.h"
#include "engine/io/log.h"
#include "engine/io/records.h"

DINDOLO_KIND(clean_resource_entity, "clean_resource");

namespace {
// An entry may hold none, which means the name was loaded once and has since been freed; look-ups
// must therefore test the art as well as the key.
std::map<std::string, eng::Art> registry;

// The wait falls between attempts, so five attempts sleep at most four times, 1.2 seconds in all,
// and the whole game stands still meanwhile.
constexpr int kAttempts = 5;
constexpr auto kRetryWait = std::chrono::milliseconds(300);

eng::gfx::ImageStore* images() {
  return game::has_engine() ? game::engine().images() : nullptr;
}

bool ends_with(const std::string& s, std::string_view tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A picture from the data tree or the save area, tried a few times: a file still being written by a
// download may fail once. Waiting only makes sense for a file that is there, and never in a headless
// run, so a missing picture costs one look-up, not a frozen frame.
eng::Art load_picture(eng::gfx::ImageStore& store, const std::string& name, const std::string& path,
                      int frames) {
  eng::gfx::ImageLoad load;
  load.frames = std::max(frames, 1);
  load.smooth = false;
  const bool may_wait = !game::engine().options().headless;
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    // Located anew on each attempt, since the file can appear, vanish or move between the data
    // tree and the save area during the wait.
    auto where = game::engine().files().locate(path);
    if (where) {
      auto id = store.try_load_file(where->string(), load, name);
      if (!id.is_none()) return eng::Art::image(id);
    }
    if (attempt == kAttempts) {
      eng::log_line("Error loading sprite: " + path);
      break;
    }
    if (!where) break;
    if (may_wait) std::this_thread::sleep_for(kRetryWait);
  }
  if (!game::files::exists(path)) {
    eng::log_line("Error loading sprite: " + path);
    eng::records::asset_miss("image", path);  // a file that failed to decode is recorded by the store
  }
  // The caller gets a drawable image even after failure, so failure has to be recognised with
  // is_fallback and not by testing for none.
  return eng::Art::image(store.fallback());
}
}  // namespace

// Asks the owner of the art whether the handle still stands for something loaded; a handle can
// outlive its picture. Art of kind none does not exist, nor does a skeleton when no seam is set to
// answer for it.
bool art_exists(const eng::Art& art) {
  if (art.kind == eng::Art::Kind::image) {
    auto* store = images();
    return store && store->exists(art.picture);
  }
  if (art.kind == eng::Art::Kind::skeleton) return seams().skeleton_exists && seams().skeleton_exists(art);
  return false;
}

eng::Art registered_sprite(const std::string& name) {
  auto it = registry.find(name);
  return it == registry.end() ? eng::Art::none() : it->second;
}

eng::Art builtin_sprite(const std::string& name) {
  auto* store = images();
  return store ? eng::Art::image(store->resource(name)) : eng::Art::none();
}

eng::Art builtin_skeleton(const std::string& name) {
  // Kept apart from the registry: clean_resource frees what scenes loaded, never the built-ins.
  static std::map<std::string, eng::Art> builtins;
  auto it = builtins.find(name);
  // A skeleton that failed to load is stored as none, fails this test, and is tried again on the
  // next call.
  if (it != builtins.end() && art_exists(it->second)) return it->second;
  eng::Art art =
      seams().load_skeleton ? seams().load_skeleton(name, "sprites/" + name + ".json") : eng::Art::none();
  builtins[name] = art;
  return art;
}

namespace {
void free_art(const eng::Art& art) {
  if (art.kind == eng::Art::Kind::image) {
    if (auto* store = images()) store->remove(art.picture);
  } else if (art.kind == eng::Art::Kind::skeleton && seams().free_skeleton) {
    seams().free_skeleton(art);
  }
}
}  // namespace

eng::Art load_sprite(const std::string& name, const std::string& path, bool force, int frames,
                     std::optional<double> xorigin, std::optional<double> yorigin) {
  eng::Art art, replaced;
  // An entry whose art has been freed elsewhere fails art_exists and is loaded again, as if the
  // name were new.
  if (auto it = registry.find(name); it != registry.end() && art_exists(it->second)) {
    if (force)
      replaced = it->second;
    else
      art = it->second;
  }
  if (!art) {
    // The path's ending alone decides the kind: ".json" is a skeleton, everything else a picture.
    if (ends_with(path, ".json")) {
      if (seams().load_skeleton) art = seams().load_skeleton(name, path);
    } else if (auto* store = images()) {
      art = load_picture(*store, name, path, frames);
    }
  }
  // Runs for reused pictures too, so the latest call decides the origin: reusing a picture without
  // both origin arguments moves its origin back to the centre. The fallback is left alone because
  // it is shared by every failed load.
  if (art.kind == eng::Art::Kind::image) {
    auto* store = images();
    if (!store->is_fallback(art.picture)) {
      if (xorigin && yorigin) {
        store->set_origin(art.picture, static_cast<float>(*xorigin), static_cast<float>(*yorigin));
      } else {
        store->center_origin(art.picture);
      }
    }
  }
  if (!art) return art;
  registry[name] = art;
  // A forced reload frees what it replaces, and a reuse is already queued: the queue holds each
  // loaded art once, so turning the mode wheel all day costs no memory.
  if (replaced && replaced != art) {
    // The queue entry must go with the art, or clean_resource would later free the same art again.
    std::erase_if(global.loaded_sprites, [&](const LoadedSprite& l) { return l.image == replaced; });
    free_art(replaced);
  }
  auto& queue = global.loaded_sprites;
  // Name and art must both match for an entry to count as queued, so one art loaded under two
  // names has two entries.
  if (std::none_of(queue.begin(), queue.end(),
                   [&](const LoadedSprite& l) { return l.name == name && l.image == art; }))
    queue.push_back({name, art});
  return art;
}

eng::Art asset_add_includes(const std::string& file, std::optional<double> xorigin,
                            std::optional<double> yorigin) {
  static const std::array<const char*, 9> kFolders{
      "hamster_runner",        "hamster_eating", "big_faces",  "postcards",    "dance",
      "dance/dancing_animals", "hamster_gym",    "game_icons", "live_coloring"};
  // The folders are tried in order and the first that holds the file wins. The file name alone
  // becomes the registry name, so equal file names in two folders share one entry.
  for (auto* folder : kFolders) {
    std::string path = std::string("asets/") + folder + "/" + file;
    if (game::files::exists(path)) return load_sprite(file, path, false, 1, xorigin, yorigin);
  }
  eng::records::asset_miss("image", file);
  return builtin_sprite("spr_close_");
}

namespace {
std::string art_number(const eng::Art& art) {
  if (art.kind == eng::Art::Kind::image) return std::to_string(art.picture.slot);
  if (art.kind == eng::Art::Kind::skeleton) return std::to_string(art.skeleton_id);
  return "-1";
}
}  // namespace

void clean_resource() {
  while (!global.loaded_sprites.empty()) {
    // A copy, not a reference, because pop_front destroys the element while its name and art are
    // still needed below.
    auto [name, art] = global.loaded_sprites.front();
    global.loaded_sprites.pop_front();
    eng::log_line("spr_name: " + name + ", number: " + art_number(art));
    registry[name] = eng::Art::none();
    free_art(art);
  }
}

void release_sprite(const std::string& name) {
  auto it = registry.find(name);
  if (it == registry.end() || !it->second) return;
  // Copied before the entry is overwritten, since free_art still needs the old handle.
  const eng::Art art = it->second;
  std::erase_if(global.loaded_sprites, [&](const LoadedSprite& l) { return l.name == name; });
  it->second = eng::Art::none();
  free_art(art);
}

void reset_art_registry() {
  // Only the names are forgotten: no art is freed and global.loaded_sprites keeps its entries.
  registry.clear();
}

void clean_resource_entity::on_scene_end() {
  clean_resource();
}

// Skeletons, absent art and a missing image store all give 0 by 0, so callers must not divide by
// the result unchecked.
ArtSize art_size(const eng::Art& art) {
  if (art.kind != eng::Art::Kind::image) return {};
  auto* store = images();
  if (!store) return {};
  const auto& img = store->get_or_fallback(art.picture);
  return {static_cast<double>(img.frame_width), static_cast<double>(img.height)};
}

ArtSize art_size(const eng::Entity& e) {
  return art_size(e.image);
}

std::optional<ArtBox> art_drawn_box(const eng::Entity& e) {
  if (e.image.kind == eng::Art::Kind::skeleton) {
    auto box = eng::skeleton_bounds(e);
    if (!box) return std::nullopt;
    return ArtBox{box->x, box->y, box->right(), box->bottom()};
  }
  // Builds the box in three steps: scale the opaque pixels about the origin, turn the four
  // corners, then take the smallest and largest coordinates.
  if (e.image.kind != eng::Art::Kind::image) return std::nullopt;
  auto* store = images();
  if (!store) return std::nullopt;
  const auto& img = store->get_or_fallback(e.image.picture);
  auto box = store->bbox(e.image.picture);
  // An inverted box is how the store reports a picture with no opaque pixel.
  if (box.left > box.right) return std::nullopt;
  // The right and bottom pixels are inclusive, hence the + 1. With left 10, right 19, origin 15
  // and scale 2, l is -10 and r is 10. A negative scale swaps the two, which the min and max below
  // put right.
  double l = (box.left - img.xorigin) * e.image_xscale, r = (box.right + 1 - img.xorigin) * e.image_xscale;
  double t = (box.top - img.yorigin) * e.image_yscale, b = (box.bottom + 1 - img.yorigin) * e.image_yscale;
  double a = e.image_angle * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
  ArtBox out{1e300, 1e300, -1e300, -1e300};
  for (double cx : {l, r}) {
    for (double cy : {t, b}) {
      // Scene y grows downwards, so the signs make a positive angle turn counter-clockwise: at 90
      // degrees the corner (10, 0) lands 10 units above the entity.
      double wx = e.x + cx * c + cy * s, wy = e.y - cx * s + cy * c;
      out.l = std::min(out.l, wx);
      out.r = std::max(out.r, wx);
      out.t = std::min(out.t, wy);
      out.b = std::max(out.b, wy);
    }
  }
  return out;
}

bool art_bbox_hit(const eng::Entity& e, double px, double py) {
  auto box = art_drawn_box(e);
  // The edges count as hits; an entity without a box is never hit.
  return box && px >= box->l && px <= box->r && py >= box->t && py <= box->b;
}

bool art_hit_exact(const eng::Entity& e, double px, double py) {
  // Only pictures have a per-pixel test; a skeleton falls back to its box, and an entity without
  // art gives false there.
  if (e.image.kind != eng::Art::Kind::image) return art_bbox_hit(e, px, py);
  auto* store = images();
  if (!store) return false;
  // image_index can be fractional during animation; 2.9 still shows frame 2.
  int frame = static_cast<int>(std::floor(e.image_index));
  return store->hit_test_drawn(e.image.picture, frame, static_cast<float>(e.x), static_cast<float>(e.y),
                               static_cast<float>(e.image_xscale), static_cast<float>(e.image_yscale),
                               static_cast<float>(e.image_angle), static_cast<float>(px),
                               static_cast<float>(py));
}

void draw_sprite_mode(const eng::Art& image, int frame, double x, double y, double xscale, double yscale,
                      double angle, int colour, double alpha) {
  auto* batcher = game::has_engine() ? game::engine().batcher() : nullptr;
  // Skeletons are skipped silently, as is any draw without an engine or batcher.
  if (!batcher || image.kind != eng::Art::Kind::image) return;
  eng::gfx::SpriteStyle style;
  style.xscale = static_cast<float>(xscale);
  style.yscale = static_cast<float>(yscale);
  style.angle = static_cast<float>(angle);
  style.tint = eng::gfx::Color::from_int(static_cast<uint32_t>(colour));
  style.alpha = static_cast<float>(alpha);
  batcher->draw_image(image.picture, frame, static_cast<float>(x), static_cast<float>(y), style);
}
