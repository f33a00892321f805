/*
 * The controller builds the whole sparkler board in on_create() and then mostly serves as its
 * shared state. The sparklers on the bottom plate read and write its active_bengal_color, while
 * the buttons get a pointer to its fx and the id of the renderer. Creation order matters: the
 * layout comes first, and the renderer must exist before its id is handed to the buttons and the
 * prompt.
 */
#include "drawing/sparkler/draw_bengal_ctrl.h"

#include <algorithm>

#include "audio/playback.h"
#include "core/art.h"
#include "core/game.h"
#include "core/view.h"
#include "drawing/neon/board_buttons.h"
#include "drawing/neon/glow_canvas.h"
#include "drawing/neon/hands.h"
#include "drawing/sparkler/draw_bengal_renderer.h"
#include "engine/app/engine.h"
#include "engine/app/kinds.h"
#include "engine/app/world.h"

DINDOLO_KIND(draw_bengal_ctrl, "draw_bengal_ctrl");
DINDOLO_KIND(draw_bengal_bengal, "draw_bengal_bengal");
DINDOLO_KIND(decor, "decor");

draw_bengal_ctrl* bengal_ctrl() {
  return game::world().first<draw_bengal_ctrl>();
}

void draw_bengal_ctrl::on_create() {
  setup_view();
  // The argument is ten seconds in frames and applies to the later waits of the hand.
  help_prompt = make_prompt_hand(-2500, 10 * eng::kFps);
  load_pointing_hand();
  prompt_active = true;
  BoardVoices::say("nd_tutorial_5");
  BoardVoices::get_ready();

  bengal_colors = {rgb(0, 255, 247),  rgb(254, 255, 49), rgb(255, 0, 252),
                   rgb(106, 255, 66), rgb(86, 28, 255),  rgb(254, 2, 0)};
  active_bengal_color = bengal_colors[0];
  layout = make_board_layout("asets/draw_neon/plashka_3.png", 0);
  // The result is dropped on purpose: the call only gets the picture loaded under its name with
  // the rest of the set-up.
  load_sprite("spr_draw_neon_water_drop", "asets/draw_neon/water_drop.png");

  auto& w = world();
  auto& r = w.create<draw_bengal_renderer>(0, 0, 0);
  r.setup(layout);
  renderer = r.id();
  place_back_button(layout);

  // Both plates share one x and differ in picture and height; the slight widening makes them
  // overlap their nominal edges.
  for (auto [art, py] :
       {std::pair{layout.plate_up, layout.plate_up_y}, {layout.plate_down, layout.plate_down_y}}) {
    auto& plate = w.create<decor>(layout.plate_up_x, py, -51);
    plate.image = art;
    plate.image_xscale = 1.01;
  }
  place_board_sides(layout);
  auto& cloud = w.create<draw_bengal_cloud_bt>(layout.plate_up_x, layout.plate_up_y, -100);
  auto& star = w.create<draw_bengal_star_bt>(0, layout.plate_up_y, -100);
  // The button is created at x 0 because its width is known only once it has its picture. With a
  // scene 1000 wide, a margin of 20 and a picture 100 wide it moves to 930.
  star.x = star.xstart = w.scene_width() - layout.margin - art_size(star).w / 2;
  cloud_bt = cloud.id();
  star_bt = star.id();
  for (board_button* b : {static_cast<board_button*>(&cloud), static_cast<board_button*>(&star)}) {
    // This points into the controller itself, so the buttons may use it only while the controller
    // lives.
    b->fx = &fx;
    b->renderer = renderer;
  }
  // One sparkler sits in the middle of each sixth of the plate: on a plate 1200 wide they stand at
  // 100, 300 and so on up to 1100.
  for (int i = 0; i < 6; ++i)
    w.create<draw_bengal_bengal>(layout.down_w / 6 * (i + 0.5), layout.plate_down_y, -101)
        .setup(bengal_colors[static_cast<size_t>(i)]);
  fx.create(layout, true);

  // The prompt is a fixed point in the middle of the scene. The condition captures ids and looks
  // both entities up on each call, so a vanished controller makes it false.
  prompt_at(help_prompt, w.scene_width() / 2, w.scene_height() / 2, [me = id(), rid = renderer] {
    auto* c = game::world().find<draw_bengal_ctrl>(me);
    auto* rr = game::world().find<draw_bengal_renderer>(rid);
    return c && c->prompt_active && !(rr && rr->drawing) && !pointing_hand_exists();
  });
}

void draw_bengal_ctrl::on_scene_end() {
  fx.release();
}

// All six sparklers use the same three pictures; the colour tints the icon and the glow, and also
// identifies the sparkler.
void draw_bengal_bengal::setup(uint32_t colour) {
  bengal_color = colour;
  icon = load_sprite("spr_draw_neon_bengal_icon", "asets/draw_neon/bengal/bengal_icon.png");
  face = load_sprite("spr_draw_neon_bengal_face", "asets/draw_neon/bengal/bengal_face.png");
  glow = load_sprite("spr_draw_bengal_bengal_glow", "asets/draw_neon/bengal/bengal_glow.png");
  image = icon;
  image_xscale = image_yscale = 0.9;
  image_blend = colour;
}

// The match is by colour alone, so the entries of bengal_colors have to stay distinct or two
// sparklers would light up together.
bool draw_bengal_bengal::selected() const {
  auto* c = bengal_ctrl();
  return c && c->active_bengal_color == bengal_color;
}

// The glow fades in or out over about twenty steps; the clamps keep rounding from carrying it
// outside 0..1.
void draw_bengal_bengal::on_step() {
  if (selected()) {
    if (glow_scale < 1) glow_scale = std::min(1.0, glow_scale + 0.05);
  } else if (glow_scale > 0) {
    glow_scale = std::max(0.0, glow_scale - 0.05);
  }
}

void draw_bengal_bengal::on_tap_pressed() {
  auto* c = bengal_ctrl();
  if (!c || selected()) return;
  snd("snd_click");
  c->active_bengal_color = bengal_color;
}

void draw_bengal_bengal::on_draw() {
  // Drawn first so that it lies behind the icon. Its scale is glow_scale itself, so it grows out
  // of the centre.
  if (glow_scale > 0)
    draw_sprite_mode(glow, 0, x, y, glow_scale, glow_scale, 0, static_cast<int>(bengal_color), 0.5);
  draw_self();
  // White leaves the face in its own colours over the tinted icon.
  draw_sprite_mode(face, 0, x, y - 20, 0.9, 0.9, 0, 0xFFFFFF, 1);
}
