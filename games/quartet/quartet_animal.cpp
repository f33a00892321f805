#include "games/quartet/quartet_animal.h"

#include "core/art.h"
#include "core/skeleton_play.h"
#include "engine/app/kinds.h"
#include "engine/app/skeleton_art.h"

DINDOLO_KIND(quartet_animal, "quartet_animal");

namespace {
constexpr float kAnimalMix = 0.5f;
}

void quartet_animal::setup(int song, const band_animal& plan, const eng::gfx::RectF& stage) {
  const std::string m = std::to_string(song);
  image = load_sprite("spr_quartet_animal_" + m + "_" + plan.name,
                      "asets/quartet/animals_" + m + "/" + plan.name + ".json");
  body_parts = plan.body_parts;
  map_anim = plan.keys;
  border = stage;
  eng::set_skeleton_clip(*this, border);
  if (song == 1) eng::set_skin(*this, "pop_rock");
  set_idle();
}

void quartet_animal::set_idle() {
  for (size_t i = 0; i < body_parts.size(); ++i)
    mix_set_track(static_cast<int>(i), body_parts[i] + "idle", kAnimalMix);
}

void quartet_animal::change_state(int key, bool on, bool layer6_on) {
  auto it = map_anim.find(key);
  if (it == map_anim.end()) return;
  for (const auto& [track, part] : it->second) {
    // With the violin playing, the frog keeps its chin on it whatever else it plays.
    if (part == "frog_head_" && key != 6 && layer6_on) continue;
    mix_set_track(track, part + (on ? std::to_string(key) : std::string("idle")), kAnimalMix);
  }
}

void quartet_animal::mix_set_track(int track, const std::string& animation, float mix) {
  // Every part loops; a part the skeleton lacks is logged once and the others play on.
  if (eng::animation(*this, track) == animation) return;
  if (image.kind != eng::Art::Kind::skeleton || !art_exists(image)) return;
  play_animation(*this, animation, true, track, mix);
}
