// Pixel pictures: small grids drawn as rows of letters, written as one JSON line of 24-bit colour
// numbers (red in bits 0-7), the form the pop-it board reads.
//
//   "pixel_pictures": [{"out": "asets/pop_it/popit_game_pictures.txt", "count": 20, "size": 10,
//     "fill": "white", "palette": {".": "sky+60", "r": "coral"},
//     "pictures": [{"id": 1, "name": "apple", "rows": ["....gg....", ...]}]}]
// Ids missing from the list (below "count") are filled with "fill".
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace art {

struct TextJob {
  std::string recipe;
  std::string out;   // path under the output root
  std::string text;  // the bytes written
};

// Checks one "pixel_pictures" entry and builds its file. Throws RecipeError naming the recipe.
TextJob make_pixel_pictures(const nlohmann::json& entry, const std::string& file);

}  // namespace art
