/*
 * Clipping is a shader switched on in the batcher, with the rectangle passed as a uniform.
 * begin_rect_cut() and end_rect_cut() must be paired, since the shader stays set for later draws
 * until it is reset.
 */
#include "drawing/neon/rect_cut.h"

#include "core/art.h"
#include "core/game.h"
#include "engine/app/engine.h"
#include "engine/gfx/batcher.h"
#include "engine/gfx/shaders.h"

namespace {
// Null when the game runs without an engine; both clip calls then do nothing.
eng::gfx::Batcher* batcher() {
  return game::has_engine() ? game::engine().batcher() : nullptr;
}
}  // namespace

void begin_rect_cut(double l, double t, double r, double b) {
  auto* bt = batcher();
  if (!bt) return;
  // The shader is shared by every room that clips; whoever draws first registers it.
  if (!bt->has_shader("shd_rectCutOut")) bt->register_shader("shd_rectCutOut", eng::gfx::kRectCutOutFragment);
  // The shader is chosen first because the uniforms that follow are meant for it.
  bt->set_shader("shd_rectCutOut");
  bt->set_uniform("v_rect", eng::gfx::Vec4{static_cast<float>(l), static_cast<float>(t),
                                           static_cast<float>(r), static_cast<float>(b)});
  bt->set_uniform("f_border", 0.0f);
}

void end_rect_cut() {
  if (auto* bt = batcher()) bt->reset_shader();
}

void draw_rect_cut(const eng::Entity& e, double l, double t, double r, double b) {
  begin_rect_cut(l, t, r, b);
  draw_sprite_mode(e.image, static_cast<int>(e.image_index), e.x, e.y, e.image_xscale, e.image_yscale,
                   e.image_angle, static_cast<int>(e.image_blend), e.image_alpha);
  end_rect_cut();
}
