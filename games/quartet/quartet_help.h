#pragma once
// The pointing hint hand: it stands on what it points at, taps once ("action_0") and goes. It takes no
// touches, so it never swallows the press it invites. The band and the drawing games show it.
#include "engine/app/entity.h"
#include "engine/app/world.h"

class quartet_help : public eng::Entity {
 public:
  void on_create() override;
  void on_animation_end(int track) override;
};

// In front of the side panels, whatever it points at.
inline constexpr double kQuartetHelpDepth = -250;

// The hand's skeleton, loaded (or found loaded) under its name: a screen that shows the hand in the
// middle of play loads it with its own set-up, so the first hint costs no frame.
eng::Art quartet_help_art();

// Shows the hand on (x, y); there is at most one at a time, a new one replaces the old.
quartet_help& show_quartet_help(eng::World& world, double x, double y, double depth = kQuartetHelpDepth);
void remove_quartet_help(eng::World& world);
