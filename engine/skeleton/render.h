#pragma once
// Drawing skeletons through the sprite batcher. The renderer loads each skeleton's atlas pages once
// (by real path, next to the atlas file) and frees them when it goes; one renderer lives beside the
// batcher.
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/gfx/batcher.h"
#include "engine/skeleton/skeleton.h"

namespace eng::skeleton {

struct DrawStyle {
  gfx::Color tint = gfx::kWhite;   // the entity's tint, multiplied into every slot
  float alpha = 1;                 // the entity's opacity
  std::string shader;              // a registered shader to draw through, "" for the plain one
  std::optional<gfx::RectF> clip;  // only this rectangle (view units) is drawn into
};

gfx::Blend to_gfx_blend(BlendMode mode);

class SkeletonRenderer {
 public:
  explicit SkeletonRenderer(gfx::Batcher& batcher);
  ~SkeletonRenderer();
  SkeletonRenderer(const SkeletonRenderer&) = delete;
  SkeletonRenderer& operator=(const SkeletonRenderer&) = delete;

  // Loads the skeleton's page images if not done yet. False (with one log line and an asset miss
  // per page) when a page cannot be loaded or its name leaves the atlas folder: it is then never drawn.
  bool prepare(const std::shared_ptr<const SkeletonData>& data);

  // Draws the posed skeleton at its placement (call update_world_transform first).
  void draw(const Skeleton& skeleton, const DrawStyle& style = {});

  // Frees the pages of skeletons no instance uses any more.
  void collect();

 private:
  struct Pages {
    std::weak_ptr<const SkeletonData> owner;
    std::vector<gfx::ImageId> images;
    bool ok = false;
  };
  void release(Pages& pages);

  gfx::Batcher& batcher_;
  std::unordered_map<const SkeletonData*, Pages> pages_;
  SkeletonGeometry geometry_;
};

}  // namespace eng::skeleton
