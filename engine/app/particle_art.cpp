/*
 * Gives a particle system an entity to live in, so the world's frame callbacks update and draw it.
 * Callers keep the host's id and look the system up again through find_particles, which gives null
 * once the host is no longer found.
 */
#include "engine/app/particle_art.h"

#include "engine/app/engine.h"
#include "engine/app/kinds.h"
#include "engine/app/world.h"

namespace eng {

DINDOLO_KIND(ParticleHost, "particle_system");

void ParticleHost::on_end_step() {
  system.update();
  depth = system.depth();
}

void ParticleHost::on_draw() {
  Engine* engine = world().engine();
  if (!engine || system.count() == 0) return;
  gfx::Batcher* batcher = engine->batcher();
  const fx::ParticleShapes* shapes = engine->particle_shapes();
  if (batcher && shapes) system.draw(*batcher, *shapes);
}

ParticleHost& create_particles(World& world, double depth) {
  auto& host = world.create<ParticleHost>(0, 0, depth);
  host.system.set_seed(0x9E3779B97F4A7C15ull ^ host.id().value);
  // The host copies the system's depth in each end step, so setting only the host's would be
  // undone there.
  host.system.set_depth(static_cast<float>(depth));
  return host;
}

fx::ParticleSystem* find_particles(World& world, EntityId host) {
  auto* h = world.find<ParticleHost>(host);
  return h ? &h->system : nullptr;
}

void destroy_particles(World& world, EntityId host) {
  // A host that is already gone is passed over, so a repeated call does nothing.
  if (auto* h = world.find<ParticleHost>(host)) h->destroy();
}

}  // namespace eng
