#pragma once
// The renders behind the fill analysis: the picture drawn off screen so that every pixel tells its
// region (the hit map), the 20 x 20 block under a tap, and the one-eighth help map of the hint search.
// The canvases are made on first use and again whenever the platform took them away.
#include <optional>
#include <string>

#include "drawing/colouring/fill_analysis.h"
#include "engine/app/entity.h"
#include "engine/gfx/batcher.h"

namespace colouring {

// The pixel-count cache of a picture from the save area: nullopt when the file is missing, and also
// (with a log line) when it is not exactly 512 bytes, so that the picture is counted again.
std::optional<RegionCounts> read_counts_file(const std::string& path);
bool write_counts_file(const std::string& path, const RegionCounts& counts);

class FillMaps {
 public:
  FillMaps() = default;
  ~FillMaps();
  FillMaps(const FillMaps&) = delete;
  FillMaps& operator=(const FillMaps&) = delete;

  // Registers shd_hit and the colouring shader with the running batcher; false without a display.
  static bool register_shaders();

  // The region pixel counts of the whole 1024 x 1024 hit map of the picture as it is posed now.
  RegionCounts count_regions(const eng::Entity& picture);
  // The region under a tap, from the block whose top-left corner is (tx - 10, ty - 10). Only that
  // block is rendered: the answer is the same as cutting it from the full map.
  std::optional<int> region_at(const eng::Entity& picture, double tx, double ty, const RegionCounts& sizes);
  // The same answer cut from a full hit-map render (what the block render saves; kept for the bench).
  std::optional<int> region_at_full_map(const eng::Entity& picture, double tx, double ty,
                                        const RegionCounts& sizes);
  // The help map drawn plainly (its slot tints already say which region is wanted), as a grid.
  HelpGrid help_grid(const eng::Entity& help_map);

  // Frees the canvases (the scene is over).
  void release();

 private:
  RegionCounts block_counts(const eng::gfx::Pixels& pixels, int x0, int y0) const;
  eng::gfx::Pixels render(eng::gfx::CanvasId& canvas, int size, const eng::Entity& e, const char* shader,
                          float view_x, float view_y);

  eng::gfx::CanvasId hit_map_, block_, help_;
};

}  // namespace colouring
