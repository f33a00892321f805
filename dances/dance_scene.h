#pragma once
// Scene "dance": builds the dance that global.dance_id names (0 hamster, 1 frog, 2 monkey, 3 ladybug,
// 4 raccoon, 5 cat, 6 new-year, 7 pigeons) with the cover strip along the bottom.
#include "engine/app/world.h"

void install_dances(eng::World& world);
// The creation step of scene "dance".
void dance_creation_steps(eng::World& world);
