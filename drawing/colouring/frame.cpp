/*
 * Lays out the colouring frame with its buttons and passes their input on to the picture. The
 * frame measures its own art, creates the three buttons against its corners and, after a short
 * wait, sends presses well inside it to paint_at. The buttons act on user event 15, after
 * animated_button has handled it. The clear and play buttons look the picture up at each press, so
 * a scene without one just ignores them.
 */
#include "drawing/colouring/frame.h"

#include "core/art.h"
#include "drawing/colouring/picture.h"
#include "engine/app/kinds.h"
#include "engine/app/world.h"

DINDOLO_KIND(alive_coloring_frame, "alive_coloring_frame");
DINDOLO_KIND(clear_coloring, "clear_coloring");
DINDOLO_KIND(bntPlayStop, "bntPlayStop");
DINDOLO_KIND(btn_next_coloring, "btn_next_coloring");

namespace {
constexpr const char* kInterface = "asets/live_coloring/interface/";
constexpr double kButtonDepth = -150;
constexpr double kInnerMargin = 30;

eng::Art interface_image(const std::string& name) {
  // The sprite's name is the file name without its last four characters, so each name passed in
  // needs an ending as long as ".png".
  return load_sprite(name.substr(0, name.size() - 4), kInterface + name);
}

// Half the size as drawn, scale included, which is the distance from a centred button's middle to
// its edge.
double half_width(const eng::Entity& e) {
  return art_size(e).w * e.image_xscale / 2;
}
double half_height(const eng::Entity& e) {
  return art_size(e).h * e.image_yscale / 2;
}
}  // namespace

void alive_coloring_frame::on_create() {
  image = interface_image("spr_coloring_frame.png");
  image_speed = 0;
  const ArtSize size = art_size(*this);
  // The corners come from the unscaled art and treat x and y as the frame's middle.
  left_corner = x - size.w / 2;
  top_corner = y - size.h / 2;
  scene_width = size.w;
  scene_height = size.h;
  const double right = left_corner + scene_width, bottom = top_corner + scene_height;

  // The button is created at (0, 0) and moved afterwards because its place depends on the size of
  // its own art. With the frame's right edge at 1000 and a button 100 wide, x is 952 and the
  // button reaches 2 units past the edge.
  auto& clear = world().create<clear_coloring>(0, 0, kButtonDepth);
  clear.x = right + 2 - half_width(clear);
  clear.y = top_corner - 2 + half_height(clear);
  auto& play = world().create<bntPlayStop>(0, 0, kButtonDepth);
  play.x = right + 2 - half_width(play);
  play.y = bottom + 2 - half_height(play);
  // Placed from the play button, so play must have its final position first.
  world().create<btn_next_coloring>(play.x - 462, play.y + 3, kButtonDepth);
  // Presses do not paint until this timer sets down.
  set_timer(0, 10);
}

void alive_coloring_frame::on_timer(int n) {
  if (n == 0) down = true;
}

// The touch area is wider than the painting area. A frame from 100 to 900 takes presses from 50 to
// 950 but paints only from 130 to 870, so presses near the edge are taken without effect.
bool alive_coloring_frame::mt_hit(double px, double py) const {
  return px >= left_corner - offset_bbox_x && px <= left_corner + scene_width + offset_bbox_x &&
         py >= top_corner - offset_bbox_y && py <= top_corner + scene_height + offset_bbox_y;
}

bool alive_coloring_frame::in_inner_box(double px, double py) const {
  return px >= left_corner + kInnerMargin && px <= left_corner + scene_width - kInnerMargin &&
         py >= top_corner + kInnerMargin && py <= top_corner + scene_height - kInnerMargin;
}

void alive_coloring_frame::on_tap_pressed() {
  if (!down || !in_inner_box(mt_mouse_x, mt_mouse_y)) return;
  if (auto* pic = world().first<scene>()) pic->paint_at(mt_mouse_x, mt_mouse_y);
}

void clear_coloring::on_create() {
  image = interface_image("spr_clear.png");
  image_speed = 0;
  // The button starts hidden, and its event 15 does nothing until visible is set.
  visible = false;
}

void clear_coloring::on_user_event(int n) {
  animated_button::on_user_event(n);
  if (n == 15 && visible)
    if (auto* pic = world().first<scene>()) pic->raise(7);
}

// Both images are loaded at once, so show_stop only has to swap them. The button starts fully
// transparent.
void bntPlayStop::on_create() {
  play_ = interface_image("spr_btn_play.png");
  stop_ = interface_image("spr_btn_stop.png");
  image = play_;
  image_speed = 0;
  image_alpha = 0;
}

void bntPlayStop::show_stop(bool stop) {
  shows_stop = stop;
  image = stop ? stop_ : play_;
}

void bntPlayStop::on_user_event(int n) {
  animated_button::on_user_event(n);
  // The press does not change the button's own image; that waits for a call to show_stop.
  if (n == 15)
    if (auto* pic = world().first<scene>()) pic->play_stop_pressed();
}

void btn_next_coloring::on_create() {
  image = interface_image("spt_btn_next_coloring.png");
  image_speed = 0;
}

void btn_next_coloring::on_user_event(int n) {
  animated_button::on_user_event(n);
  // The scene's end saves the colours, and its new start picks the next picture of the cycle.
  if (n == 15) world().restart_scene();
}
