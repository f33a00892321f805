/*
 * Builds the whole neon scene in one pass and tears the particles down at its end. Colours,
 * figures and layout are set before the entities that read them, and the renderer comes before the
 * buttons that need its id. Afterwards the entities share the selected pencil and figure through
 * this controller, which they reach with neon_ctrl().
 */
#include "drawing/neon/draw_neon_ctrl.h"

#include "audio/sound_manager.h"
#include "core/art.h"
#include "core/game.h"
#include "core/global.h"
#include "core/view.h"
#include "drawing/neon/board_buttons.h"
#include "drawing/neon/draw_neon_renderer.h"
#include "drawing/neon/hands.h"
#include "drawing/neon/pencils.h"
#include "drawing/neon/rect_cut.h"
#include "drawing/neon/tool_buttons.h"
#include "engine/app/kinds.h"
#include "engine/app/world.h"

DINDOLO_KIND(draw_neon_ctrl, "draw_neon_ctrl");
DINDOLO_KIND(draw_neon_plates, "draw_neon_plates");

// Looked up afresh on each call and null when there is no controller, so callers test the result.
draw_neon_ctrl* neon_ctrl() {
  return game::world().first<draw_neon_ctrl>();
}

void draw_neon_ctrl::on_create() {
  setup_view();
  help_prompt = make_prompt_hand(-2500, 10 * eng::kFps);
  load_pointing_hand();
  BoardVoices::say("nd_tutorial_2");
  BoardVoices::get_ready();

  // The index is the pencil's place from left to right. A colour from rgb() has 24 bits and is
  // never negative, so -1 cannot clash with one; 0 is the eraser, so pure black cannot be a pencil
  // colour.
  pencil_colors = {0,
                   -1,
                   static_cast<int>(rgb(254, 2, 0)),
                   static_cast<int>(rgb(254, 255, 49)),
                   static_cast<int>(rgb(106, 255, 66)),
                   static_cast<int>(rgb(0, 255, 247)),
                   static_cast<int>(rgb(86, 28, 255)),
                   static_cast<int>(rgb(255, 0, 252))};
  active_pencil_color = pencil_colors[2];
  figures = &neon_figures();

  layout = make_board_layout("asets/draw_neon/plate_dark.png", 5);
  load_sprite("spr_draw_neon_water_drop", "asets/draw_neon/water_drop.png");
  place_back_button(layout);

  auto& w = world();
  auto& r = w.create<draw_neon_renderer>(0, 0, 0);
  r.setup(layout);
  renderer = r.id();
  pencil_bt = w.create<draw_neon_pencil_bt>(0, 0, -100).id();
  figure_bt = w.create<draw_neon_figure_bt>(0, 0, -100).id();
  for (auto id : {pencil_bt, figure_bt}) w.find<neon_tool_bt>(id)->setup(*this);

  auto& cloud = w.create<draw_neon_cloud_bt>(layout.plate_up_x, layout.plate_up_y, -100);
  cloud_bt = cloud.id();
  auto& star = w.create<draw_neon_star_bt>(0, layout.plate_up_y, -100);
  // Set after creation because it needs the width of the loaded art. With a margin of -5 a centred
  // star ends 5 units past the scene's right edge.
  star.x = star.xstart = w.scene_width() - layout.margin - art_size(star).w / 2;
  star_bt = star.id();
  for (board_button* b : {static_cast<board_button*>(&cloud), static_cast<board_button*>(&star)}) {
    // The buttons keep a raw pointer to this controller's member, so they must not use it after
    // the controller is gone.
    b->fx = &fx;
    b->renderer = renderer;
  }

  w.create<draw_neon_plates>(layout.plate_up_x, layout.plate_up_y, -51).image = layout.plate_up;
  auto& bottom = w.create<draw_neon_plates>(layout.plate_down_x, layout.plate_down_y, -51);
  bottom.image = layout.plate_down;
  bottom.down = true;
  place_board_sides(layout);

  const double width = w.scene_width();
  // Centres of six equal columns: a width of 600 gives 50, 150 and so on to 550. The eight pencils
  // below are spaced the same way.
  for (int i = 0; i < 6; ++i)
    w.create<draw_neon_figure>(width / 6 * (i + 0.5), layout.plate_down_y, -101)
        .setup(i, layout.plate_down_y);
  for (int i = 0; i < 8; ++i)
    w.create<draw_neon_pencil>(width / 8 * (i + 0.5), layout.plate_down_y, -101).setup(i, pencil_colors[i]);

  fx.create(layout, false);
}

void draw_neon_ctrl::on_scene_end() {
  fx.release();
}

void draw_neon_plates::on_draw() {
  if (!down) {
    draw_self();
    return;
  }
  ArtSize s = art_size(*this);
  const double top = y - s.h / 2;
  draw_rect_cut(*this, global.view_delta_w, top, global.view_delta_w + global.view_width,
                global.view_delta_h + global.view_height);
}
