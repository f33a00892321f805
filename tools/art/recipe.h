// Recipes: the readable JSON files of data/art, expanded into self-contained jobs.
//
// A recipe file holds any of "tables" (rows shared by all files, such as the animals), "defs" (named
// layer lists reused with "use"), "images", "skeletons" and "sheets". "${var}" in any text is replaced
// by a loop variable; a text that is exactly one "${var}" takes the variable's value and type.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/art/pixel_pictures.h"

namespace art {

// The largest side of an image the generator writes: many phone GPUs stop at 4096 px.
inline constexpr int kMaxSheetSide = 4096;

using json = nlohmann::json;

// A recipe that cannot be used; the message names the file and the image.
class RecipeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// How the pages of a picture's denser set hold its frames: a grid of `columns` x `rows` frames per
// page, pages of about half a million pixels and never past kMaxSheetSide, so a scene that shows one frame
// uploads one page. The set lies in the folder "2x" beside the picture: the layout <stem>.json and
// the pages <stem>.png, <stem>-1.png, ...
struct DenseLayout {
  int density = 2;
  int frame_width = 0, frame_height = 0;  // pixels
  int columns = 1, rows = 1;
  int pages = 1;
  std::string layout_path;              // under the output root
  std::vector<std::string> page_names;  // beside the layout
  json to_json(int frames) const;       // the layout file's contents
};

// The folder of a picture's (or an atlas's) sharp set, beside it: "asets/big_faces/2x".
std::string dense_folder(const std::string& out_path);

struct ImageJob {
  std::string recipe;         // file name of the recipe, for messages
  std::string name;           // resource name
  std::string out;            // path under the output root, ".png"
  int width = 0, height = 0;  // one frame
  int frames = 1;
  double xorigin = 0, yorigin = 0;
  bool sidecar = false;  // write <out>.json with frames and origin
  json sidecar_extra = json::object();
  std::vector<json> frame_layers;  // fully expanded layers, one list per frame
  std::vector<int> densities;      // denser sets drawn as well (2: a set sharp at twice the size)
  json canonical() const;          // everything that decides the bytes written
};

// The layout of an image's set at a density.
DenseLayout dense_layout(const ImageJob& job, int density);

struct SkeletonPart {
  std::string name;  // slot and attachment name; also the bone's unless `bone` names another
  int width = 0, height = 0;
  json layers;
  double x = 0, y = 0;              // attachment centre, skeleton units, y down as in the art
  json motion;                      // how the part moves in the legacy idle animation "animation"
  std::string parent;               // parent bone of the part's own bone, "" for the root
  std::string bone;                 // the bone the part hangs on (its own, or an earlier bone it joins)
  bool own_bone = true;             // false when the part joins an earlier bone instead of making one
  double pivot_x = 0, pivot_y = 0;  // the own bone's position, art coordinates
  std::string skin;                 // "" for every skin, else the only skin that draws the part
  std::map<std::string, json> skin_layers;  // skin name -> layers drawn in that skin instead
};

// A bone without a picture, for grouping parts (a head that carries eyes and ears).
struct SkeletonBone {
  std::string name, parent;
  double x = 0, y = 0;  // art coordinates, y down
};

// One named animation; `bones`, `slots` and `events` are checked recipe values (see data/art/README.md).
struct SkeletonAnimation {
  std::string name;
  double duration = 1;
  json bones = json::object();
  json slots = json::object();
  json events = json::array();
};

struct SkeletonJob {
  std::string recipe;
  std::string name;                 // skeleton file stem, e.g. postcard_2
  std::string dir;                  // folder under the output root
  double duration = 4;              // of the legacy "animation"
  bool legacy_animation = true;     // write "animation" from the parts' motion
  std::vector<std::string> events;  // events fired at the start of the legacy loop
  std::vector<SkeletonBone> bones;  // picture-less bones, before every part's
  std::vector<SkeletonPart> parts;  // draw order, back to front
  std::vector<std::string> skins;   // extra skins beside "default"
  std::vector<SkeletonAnimation> animations;
  std::vector<int> densities;  // denser atlases drawn as well: <name>@2x.atlas and its page
  json canonical() const;
};

struct SheetJob {
  std::string recipe;
  std::string name;
  int width = 0, height = 0;
  std::string background;  // colour behind everything
  json place;              // [{"image": path, "frame": n, "x", "y", "scale", "opacity"}]
};

struct RecipeSet {
  std::vector<ImageJob> images;
  std::vector<SkeletonJob> skeletons;
  std::vector<SheetJob> sheets;
  std::vector<TextJob> texts;  // files written as they are (pixel pictures)
};

// Loads every *.json of a folder in name order. Throws RecipeError on the first bad recipe.
RecipeSet load_recipes(const std::filesystem::path& dir);

// Replaces "${var}" occurrences throughout a JSON value. Unknown variables are left as they are.
json substitute(const json& value, const std::map<std::string, json>& vars);

// True when a relative output path stays inside the output root and uses plain characters only.
bool safe_relative_path(const std::string& path);

}  // namespace art
