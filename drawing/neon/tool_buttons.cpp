/*
 * Switching tools is done by flipping flags on entities found by type: a tap sets both buttons,
 * then enables the pencils or the figures and disables the other group. Each button also registers
 * a condition with the prompt hand, which reads the same is_active flag. The controller must have
 * its layout, renderer and prompt hand in place before setup() runs.
 */
#include "drawing/neon/tool_buttons.h"

#include "audio/playback.h"
#include "core/art.h"
#include "core/game.h"
#include "drawing/neon/draw_neon_ctrl.h"
#include "drawing/neon/draw_neon_renderer.h"
#include "drawing/neon/figures.h"
#include "drawing/neon/hands.h"
#include "drawing/neon/pencils.h"
#include "engine/app/kinds.h"
#include "engine/app/world.h"

DINDOLO_KIND(draw_neon_pencil_bt, "draw_neon_pencil_bt");
DINDOLO_KIND(draw_neon_figure_bt, "draw_neon_figure_bt");

void draw_neon_pencil_bt::on_create() {
  on_image = load_sprite("spr_draw_neon_pencil_on", "asets/draw_neon/pencil_on.png");
  off_image = load_sprite("spr_draw_neon_pencil_off", "asets/draw_neon/pencil_off.png");
  // Comes after the loading, since set_active() copies one of the two pictures into image. Pencils
  // are the tool in use at the start.
  set_active(true);
}

void draw_neon_figure_bt::on_create() {
  on_image = load_sprite("spr_draw_neon_figure_on", "asets/draw_neon/figure_on.png");
  off_image = load_sprite("spr_draw_neon_figure_off", "asets/draw_neon/figure_off.png");
  set_active(false);
}

void neon_tool_bt::set_active(bool active) {
  is_active = active;
  image = active ? on_image : off_image;
}

void neon_tool_bt::setup(const draw_neon_ctrl& ctrl) {
  const auto& l = ctrl.layout;
  // The size comes from the current image, so on_create() must have run. In a scene 1000 wide with
  // a margin of 20 and a button 100 wide, the pencil button lands at x 930 and the figure button
  // at 70.
  ArtSize s = art_size(*this);
  x = pencils() ? world().scene_width() - (l.margin + s.w / 2) : l.margin + s.w / 2;
  y = l.plate_down_y - l.down_h / 2 - l.margin - s.h / 2;
  xstart = x;
  ystart = y;
  const eng::EntityId me = id();
  // Only ids are captured: the hand calls this much later, when the button or the renderer may
  // have gone. A missing renderer counts as not drawing.
  auto usable = [me, renderer = ctrl.renderer] {
    auto& w = game::world();
    auto* self = w.find<neon_tool_bt>(me);
    auto* r = w.find<draw_neon_renderer>(renderer);
    return self && !self->is_active && !(r && r->drawing) && !pointing_hand_exists();
  };
  prompt_on_entity(ctrl.help_prompt, *this, usable, pencils());
}

void neon_tool_bt::on_tap_pressed() {
  auto* ctrl = neon_ctrl();
  auto* renderer = ctrl ? world().find<draw_neon_renderer>(ctrl->renderer) : nullptr;
  // A second finger on a tool ends the stroke of the first, so nothing lands under the button.
  if (renderer && renderer->drawing) renderer->end_stroke();
  // Stands after the stroke is ended, so that even a tap on the active tool finishes it.
  if (is_active || !ctrl) return;
  snd("snd_click");
  const bool to_pencils = pencils();
  world().each<neon_tool_bt>([&](neon_tool_bt& bt) { bt.set_active(bt.pencils() == to_pencils); });
  if (!to_pencils && renderer) renderer->process_draw_pencil();
  world().each<draw_neon_pencil>([&](draw_neon_pencil& p) { p.mt_enable = to_pencils; });
  world().each<draw_neon_figure>([&](draw_neon_figure& f) { f.mt_enable = !to_pencils; });
  prompt_reset(ctrl->help_prompt);
}
