#pragma once
// What the phone screen needs to know of the side panels and the game menus, which live in rooms of
// their own: whether the right panel covers a thing, is being dragged or is pulled open, and whether a
// menu frame is open. With none of them in the scene every answer is "no".
#include "engine/app/entity.h"

bool right_panel_overlaps(const eng::Entity& e);
bool right_panel_dragged();
bool right_panel_open();
bool menu_frame_open();
