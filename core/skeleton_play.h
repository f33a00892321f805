#pragma once
// Playing a named animation on a skeleton entity so that whatever waits for its end never hangs. A
// skeleton that is missing (its file did not load) or lacks the animation gets one log line and an
// asset miss, and hears on_animation_end(track) in the next frame, as if a very short animation ended.
#include <string>

#include "engine/app/entity.h"

bool play_animation(eng::Entity& e, const std::string& name, bool loop, int track = 0, float mix = -1);

// Raises the ends owed to entities whose animation could not play; the wiring runs it every frame.
void deliver_missing_animation_ends();
