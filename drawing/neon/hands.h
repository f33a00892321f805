#pragma once
// The two hands the boards show: the idle prompt hand (taps on something worth trying) and the
// pointing hand of the tutorials. Both kinds belong to other rooms; the boards reach them only here.
#include <functional>

#include "engine/app/entity.h"

// The scene's prompt hand at `depth`; its idle time becomes `idle_frames` after its own first wait.
eng::EntityId make_prompt_hand(double depth, int idle_frames);
void prompt_reset(eng::EntityId hand);
bool prompt_showing(eng::EntityId hand);
// A prompt on an entity (read where the entity is when the prompt shows), mirrored or not.
void prompt_on_entity(eng::EntityId hand, eng::Entity& target, std::function<bool()> usable, bool mirrored);
// A prompt at a fixed point.
void prompt_at(eng::EntityId hand, double x, double y, std::function<bool()> usable);

// The pointing hand: plays once at (x, y) and goes. Loading it with the board's set-up keeps its first
// showing, in the middle of a stroke, from stalling that frame.
void load_pointing_hand();
void show_pointing_hand(double x, double y, bool mirrored, double depth);
bool pointing_hand_exists();
