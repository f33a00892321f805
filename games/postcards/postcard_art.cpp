/*
 * Loads a skeleton file, keeps its first animation looping and draws it at a given place. load has
 * to succeed first: until then the skeleton and state are null, and advance, rewind and draw
 * return at once. advance moves time by one frame and poses the bones, while draw only places and
 * renders the current pose.
 */
#include "games/postcards/postcard_art.h"

#include <array>

#include "core/files.h"
#include "core/game.h"
#include "engine/app/engine.h"
#include "engine/app/skeleton_art.h"
#include "engine/io/log.h"
#include "engine/io/records.h"
#include "engine/skeleton/animation_state.h"
#include "engine/skeleton/render.h"
#include "engine/skeleton/skeleton.h"
#include "engine/skeleton/skeleton_data.h"
#include "phone/art_draw.h"

namespace {
eng::skeleton::SkeletonRenderer* renderer() {
  return skeleton_renderer();
}
}  // namespace

// The folders are tried in this order and the first hit wins: postcard_3.json is looked for in
// hamster_runner, hamster_eating and big_faces before postcards.
std::string postcard_path(const std::string& file) {
  static const std::array<const char*, 9> kFolders{
      "hamster_runner",        "hamster_eating", "big_faces",  "postcards",    "dance",
      "dance/dancing_animals", "hamster_gym",    "game_icons", "live_coloring"};
  for (auto* folder : kFolders) {
    std::string path = std::string("asets/") + folder + "/" + file;
    if (game::files::exists(path)) return path;
  }
  return "";
}

PostcardArt::PostcardArt() = default;
// Defined here because the unique_ptr members need the complete Skeleton and AnimationState types
// to delete them.
PostcardArt::~PostcardArt() = default;

bool PostcardArt::load(const std::string& file) {
  auto path = postcard_path(file);
  auto where = path.empty() ? std::string() : game::files::resolve(path);
  if (where.empty()) {
    eng::log_line("postcard: no skeleton " + file);
    eng::records::asset_miss("skeleton", file);
    return false;
  }
  data_ = eng::skeleton::load_skeleton(where, game::engine().skeletons().atlas_for(where));
  if (!data_ || data_->animations.empty()) {
    eng::log_line("postcard: cannot load the skeleton " + path);
    eng::records::asset_miss("skeleton", file);
    data_.reset();
    return false;
  }
  skeleton_ = std::make_unique<eng::skeleton::Skeleton>(data_);
  state_ = std::make_unique<eng::skeleton::AnimationState>(data_);
  state_->set_animation(0, data_->animations.front().name, true);
  // on_loop is read at each call, so it may be set after load as well as before. Capturing this
  // holds because the class can be neither copied nor moved.
  state_->on_complete = [this](int, const std::string&) {
    if (on_loop) on_loop();
  };
  if (auto* r = renderer()) r->prepare(data_);
  rewind();
  return true;
}

void PostcardArt::advance() {
  if (!state_) return;
  state_->update(static_cast<float>(1.0 / eng::kFps));
  state_->apply(*skeleton_);
}

void PostcardArt::rewind() {
  if (!state_) return;
  state_->restart();
  state_->update(0);
  state_->apply(*skeleton_);
}

void PostcardArt::draw(double x, double y, double scale, double alpha) const {
  auto* r = renderer();
  if (!skeleton_ || !r) return;
  eng::skeleton::Placement p;
  p.x = static_cast<float>(x);
  p.y = static_cast<float>(y);
  p.scale_x = p.scale_y = static_cast<float>(scale);
  skeleton_->set_placement(p);
  skeleton_->update_world_transform();
  eng::skeleton::DrawStyle style;
  style.alpha = static_cast<float>(alpha);
  r->draw(*skeleton_, style);
}
