#pragma once
// What stands on the band's stage besides the animals: the frame around it, the curtain that opens on
// each song and closes before the next, and the three fireworks.
#include <string>

#include "engine/app/entity.h"
#include "engine/gfx/geometry.h"

// The stage's frame, drawn in front of the background and the animals.
class quartet_frame : public eng::Entity {
 public:
  void on_create() override;
};

// Opens the stage ("idle_close", then "open", then gone), or closes it ("close") before the controller
// is made again for the next song.
class quartet_curtain : public eng::Entity {
 public:
  enum class Phase { closed, opening, closing };
  Phase phase = Phase::closed;
  void start(bool close);
  void on_animation_end(int track) override;
};

// One firework: "idle" (nothing to see), then a show of "action1" (the rocket), "action2" (the burst)
// and "action3" (the glitter falling), back to "idle".
class quartet_firework : public eng::Entity {
 public:
  void setup(const std::string& colour, const eng::gfx::RectF& stage);
  void start_show();
  bool in_show() const { return act > 0; }
  void on_animation_end(int track) override;

  int act = 0;  // the show's animation now playing, 0 at rest
};
