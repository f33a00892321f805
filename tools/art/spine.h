// Postcard skeletons: a Spine JSON file, its atlas and one atlas page, built from drawn parts.
#pragma once

#include <string>
#include <vector>

#include "tools/art/recipe.h"

namespace art {

struct SkeletonFiles {
  std::string json_text;            // <name>.json
  std::string atlas_text;           // <name>.atlas
  std::vector<unsigned char> page;  // <name>.png
  int page_width = 0, page_height = 0;
  double width = 0, height = 0;  // setup-pose bounds
};

// Draws the parts, packs them on one page and writes the skeleton with its idle animation "animation".
// At a density above 1 the page is drawn that many pixels to the unit and the atlas counts in those
// pixels; the skeleton itself (in units) is the same. Throws RecipeError for a bad motion.
SkeletonFiles build_skeleton(const SkeletonJob& job, int density = 1);

}  // namespace art
