/*
 * Draws a posed entity into a small canvas, reads the pixels back and hands them to the fill
 * analysis. The public queries go through render, which makes each canvas when first needed and
 * keeps it for the next call. Register the shaders before asking for regions, because the hit
 * renders draw with shd_hit by name. Without a batcher the renders return empty pixels, so a tap
 * finds no region.
 */
#include "drawing/colouring/fill_maps.h"

#include <cmath>

#include "core/files.h"
#include "core/game.h"
#include "drawing/colouring/colouring_shaders.h"
#include "engine/app/engine.h"
#include "engine/app/skeleton_art.h"
#include "engine/io/log.h"

namespace colouring {
namespace {
eng::gfx::Batcher* batcher() {
  return game::has_engine() ? game::engine().batcher() : nullptr;
}
}  // namespace

bool FillMaps::register_shaders() {
  auto* b = batcher();
  if (!b) return false;
  for (auto [name, source] :
       {std::pair{kHitShader, kHitFragment}, std::pair{kColouringShader, kColouringFragment}}) {
    // Shaders already registered are skipped, so calling this again is harmless and a retry after
    // a failure builds only what is still absent.
    if (b->has_shader(name)) continue;
    std::string error;
    if (!b->register_shader(name, source, {}, &error)) {
      eng::log_line(std::string("colouring: shader ") + name + " does not build: " + error);
      return false;
    }
  }
  return true;
}

std::optional<RegionCounts> read_counts_file(const std::string& path) {
  auto bytes = game::files::read_bytes(path);
  if (!bytes) return std::nullopt;
  auto counts = decode_counts(std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
  // A file of the wrong size ends as nullopt like a missing one, but leaves a log line.
  if (!counts) {
    eng::log_line("colouring: " + path + " holds " + std::to_string(bytes->size()) +
                  " bytes, not 512; counting the picture again");
  }
  return counts;
}

bool write_counts_file(const std::string& path, const RegionCounts& counts) {
  auto bytes = encode_counts(counts);
  // The string is built from a byte range, so zero bytes in the counts do not cut it short.
  return game::files::write_text(path, std::string(bytes.begin(), bytes.end()));
}

FillMaps::~FillMaps() {
  release();
}

// Resetting the ids to none lets this run twice, as it does when the destructor follows an
// explicit call, and lets a later render create new canvases. If the batcher is already gone, the
// ids are simply forgotten.
void FillMaps::release() {
  if (auto* b = batcher()) {
    for (auto* c : {&hit_map_, &block_, &help_}) {
      if (!c->is_none()) b->free_canvas(*c);
    }
  }
  hit_map_ = block_ = help_ = eng::gfx::CanvasId::none();
}

eng::gfx::Pixels FillMaps::render(eng::gfx::CanvasId& canvas, int size, const eng::Entity& e,
                                  const char* shader, float view_x, float view_y) {
  auto* b = batcher();
  if (!b) return {};
  if (canvas.is_none()) canvas = b->create_canvas(size, size);
  b->set_target(canvas);  // remakes a canvas the platform took away
  const float s = static_cast<float>(size);
  // One canvas pixel covers one scene unit, and (view_x, view_y) is the scene point that lands in
  // the canvas's top-left corner.
  b->set_view(eng::gfx::View{{view_x, view_y, s, s}, {0, 0, s, s}});
  b->set_blend(eng::gfx::Blend::Normal);
  // Uncovered pixels must read back as all zeros, which no region matches; leftovers from the
  // previous render would be counted otherwise.
  b->clear(eng::gfx::Color{0, 0, 0}, 0);
  if (shader) b->set_shader(shader);
  game::engine().skeletons().draw(e);
  // The shader and the target are put back so that later drawing does not inherit them.
  if (shader) b->reset_shader();
  eng::gfx::Pixels pixels = b->read_canvas(canvas);
  b->reset_target();
  return pixels;
}

RegionCounts FillMaps::count_regions(const eng::Entity& picture) {
  RegionCounts counts{};
  count_region_pixels(render(hit_map_, kHitMapSize, picture, kHitShader, 0, 0), counts);
  return counts;
}

std::optional<int> FillMaps::region_at(const eng::Entity& picture, double tx, double ty,
                                       const RegionCounts& sizes) {
  // Flooring comes before the cast because a cast alone rounds negative positions towards 0. A tap
  // at x = 300.7 gives x0 = 290, so the block covers 290 to 309.
  const int x0 = static_cast<int>(std::floor(tx)) - kMixSize / 2,
            y0 = static_cast<int>(std::floor(ty)) - kMixSize / 2;
  RegionCounts block{};
  // The block's corner goes in as the view's origin, so the small canvas holds just the pixels
  // round the tap.
  count_region_pixels(render(block_, kMixSize, picture, kHitShader, float(x0), float(y0)), block);
  return pick_region(block, sizes);
}

std::optional<int> FillMaps::region_at_full_map(const eng::Entity& picture, double tx, double ty,
                                                const RegionCounts& sizes) {
  const int x0 = static_cast<int>(std::floor(tx)) - kMixSize / 2,
            y0 = static_cast<int>(std::floor(ty)) - kMixSize / 2;
  eng::gfx::Pixels map = render(hit_map_, kHitMapSize, picture, kHitShader, 0, 0);
  return pick_region(block_counts(map, x0, y0), sizes);
}

RegionCounts FillMaps::block_counts(const eng::gfx::Pixels& map, int x0, int y0) const {
  RegionCounts block{};
  for (int y = y0; y < y0 + kMixSize; ++y)
    for (int x = x0; x < x0 + kMixSize; ++x) {
      // A block may hang over the map's edge: a tap at (5, 5) starts at (-5, -5), and only its 15
      // x 15 pixels on the map are counted.
      if (x < 0 || y < 0 || x >= map.width || y >= map.height) continue;
      if (auto r = region_of_pixel(map.at(x, y)); r && *r < kRegions) ++block[static_cast<size_t>(*r)];
    }
  return block;
}

HelpGrid FillMaps::help_grid(const eng::Entity& help_map) {
  // The view is only 128 units wide here, so the help map has to lie within the scene's top-left
  // 128 x 128 units to be seen.
  return HelpGrid::from_pixels(render(help_, kHelpSize, help_map, nullptr, 0, 0));
}

}  // namespace colouring
