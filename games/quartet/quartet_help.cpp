/*
 * Showing a hand first destroys any hand already up, then creates a new one; that one plays its
 * single animation without looping and removes itself when track 0 ends, so no caller has to clean
 * up.
 */
#include "games/quartet/quartet_help.h"

#include "core/art.h"
#include "core/skeleton_play.h"
#include "engine/app/kinds.h"

DINDOLO_KIND(quartet_help, "quartet_help");

eng::Art quartet_help_art() {
  return load_sprite("spr_quartet_help", "asets/quartet/quartet_help.json");
}

void quartet_help::on_create() {
  image = quartet_help_art();
  play_animation(*this, "action_0", false);
}

void quartet_help::on_animation_end(int track) {
  if (track == 0) destroy();
}

quartet_help& show_quartet_help(eng::World& world, double x, double y, double depth) {
  remove_quartet_help(world);
  return world.create<quartet_help>(x, y, depth);
}

void remove_quartet_help(eng::World& world) {
  world.destroy_all<quartet_help>();
}
