#pragma once
// Particle systems owned by the entity layer. A system lives in a hidden entity of its own: it is
// updated once per frame (in the end step), drawn at its depth among the other entities, and released
// when its scene ends, as every non-persistent entity is. Keep the id, not the pointer, across frames.
#include <cstdint>

#include "engine/app/entity.h"
#include "engine/fx/particles.h"

namespace eng {

class World;

class ParticleHost final : public Entity {
 public:
  fx::ParticleSystem system;
  // The system's depth orders its drawing (fx::ParticleSystem::set_depth); the host follows it.
  void on_end_step() override;
  void on_draw() override;
};

// A new system at `depth`, seeded from the host's id so runs repeat.
ParticleHost& create_particles(World& world, double depth);
// The system of a host that still lives, else nullptr.
fx::ParticleSystem* find_particles(World& world, EntityId host);
// Releases a system before its scene ends.
void destroy_particles(World& world, EntityId host);

}  // namespace eng
