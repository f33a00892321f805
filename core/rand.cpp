/*
 * Draws from and re-seeds the engine's own generator, so an engine must be attached first.
 */
#include "core/rand.h"

#include "core/game.h"
#include "engine/app/engine.h"

namespace game {

int irandom(int lo, int hi) {
  return static_cast<int>(engine().random().irandom(lo, hi));
}

void randomize() {
  engine().random().reseed_from_clock(engine().clock().local_seconds());
}

}  // namespace game
