#pragma once
// Drawing through the shared rectangle-clip shader shd_rectCutOut: only what lies inside the rectangle
// (scene units) shows.
#include "engine/app/entity.h"

// The entity's image as it would draw itself, kept inside (l, t)-(r, b) with a hard edge.
void draw_rect_cut(const eng::Entity& e, double l, double t, double r, double b);
// Everything drawn between begin and end goes through the clip.
void begin_rect_cut(double l, double t, double r, double b);
void end_rect_cut();
