#pragma once
// The particle types of the pop-it board and its fireworks, and the shared burst system the fireworks
// burst into. The controller makes them at its creation and releases them at scene end; a firework
// that dies after that finds no burst system and makes no burst.
#include <memory>

#include "engine/app/entity.h"
#include "engine/fx/particles.h"

namespace eng {
class World;
}

struct PopitFx {
  using Type = std::shared_ptr<const eng::fx::ParticleType>;
  Type bubble_burst, spark, trail_left, trail_right, sparkle, flare, explosion, red_star, blue_star,
      green_star, yellow_star, streak;
  eng::EntityId burst_system;  // the shared burst system's host
};

// The types of the particle table.
PopitFx make_popit_fx();

// The fireworks' shared state while a pop-it board is on screen.
PopitFx& popit_fx();
// The shared burst system, if it still exists.
eng::fx::ParticleSystem* popit_burst_system(eng::World& world);

// Drawing depths: the board and bubbles at the controller's, then bursts, hints, the reward drawing,
// and in front of it the fireworks.
namespace popit_depth {
inline constexpr double board = 0, bubble_burst = -10, hint = -20, reward = -100, sparks = -200,
                        firework_burst = -201, heads = -202;
}
