#pragma once
// One animal of the band: a skeleton with one animation track per body part. Resting, every part plays
// part + "idle"; while a key's layer plays, the parts that key moves play part + key.
#include <map>
#include <string>
#include <vector>

#include "engine/app/entity.h"
#include "engine/gfx/geometry.h"
#include "games/quartet/quartet_band.h"

class quartet_animal : public eng::Entity {
 public:
  std::vector<std::string> body_parts;
  std::map<int, std::vector<band_track>> map_anim;
  eng::gfx::RectF border;  // the stage, which nothing of the animal leaves

  // Takes the skeleton of song `song`, its parts, its key map and the stage, and rests.
  void setup(int song, const band_animal& plan, const eng::gfx::RectF& stage);
  void set_idle();
  // Key `key` was switched on or off; `layer6_on` keeps the frog's head on its violin.
  void change_state(int key, bool on, bool layer6_on);
  void mix_set_track(int track, const std::string& animation, float mix);
};
