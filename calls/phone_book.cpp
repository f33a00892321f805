/*
 * Lays out the phone book and turns a tap on a card into an outgoing call. list_placer creates the
 * cards and watches for drags, while each card handles its own press and release. A valid tap
 * stores the card's number in global.call_id, sends the reports and, when the click has ended,
 * opens the scene "call", which reads that id.
 */
#include "calls/phone_book.h"

#include <algorithm>
#include <cmath>

#include "audio/playback.h"
#include "calls/calls.h"
#include "core/analytics.h"
#include "core/art.h"
#include "core/global.h"
#include "core/helpers.h"
#include "core/view.h"
#include "engine/app/engine.h"
#include "engine/app/kinds.h"
#include "phone/art_draw.h"

DINDOLO_KIND(list_placer, "list_placer");
DINDOLO_KIND(list_item_new, "list_item_new");

namespace {
// Set for the visit: the scroll report goes out once however often the child drags.
bool scroll_sent = false;
}  // namespace

CardPlace card_place(int i, double scene_width, double row_pitch) {
  // Cards fill rows of four from row 2 down. Card 5 is in row 3, column 1: in a scene 800 wide its
  // x is 300, the middle of the second quarter, and its y is 2.825 row pitches.
  int row = 2 + i / 4, column = i % 4;
  return {scene_width / 8 * (2 * column + 1), row_pitch * (row * 0.905 + 0.11)};
}

void list_placer::on_create() {
  mt_global = true;
  h = ko(150);
  drag = false;
  drag_by = -1;
  for (int i = 0; i < 20; ++i) {
    auto p = card_place(i, world().scene_width(), kvo(h));
    auto& card = world().create<list_item_new>(p.x, p.y, depth - 1);
    // Both fields must hold the same id: the call, face and number use numb, while animal_call
    // takes the name from image_index.
    card.numb = i;
    card.image_index = i;
    card.w = world().scene_width() * 0.95;
    card.h = h * 0.9;
  }
  send_session_event("phone", "notebook_enter");
}

void list_placer::on_scene_start() {
  scroll_sent = false;
  audio_play_soun("en_g1_choosecall", 1, false);
}

void list_placer::on_press_anywhere() {
  // The first finger below the placer's own y owns the drag; others are ignored until that same
  // finger lifts.
  if (drag || mt_mouse_y <= y) return;
  drag = true;
  drag_by = mt_devId_p;
}

void list_placer::on_release_anywhere() {
  if (drag && mt_devId_r == drag_by) {
    drag = false;
    drag_by = -1;
  }
}

void list_placer::on_step() {
  // drag is set by the press itself, so a finger that has not moved counts as well.
  if (drag && !scroll_sent) {
    scroll_sent = true;
    send_telephone(R"({"Function":{"Contact":"scroll"}})");
  }
}

void list_item_new::on_create() {
  image = builtin_sprite("spr_list_item");
  image_speed = 0;
}

void list_item_new::on_tap_pressed() {
  snd("snd_click");
  pressed_at = world().frame();
  animal_call(*this, *this);
  send_session_event("phone", "animal_tap", animal);
  down = 1;
  st_y = mt_mouse_y;
  for (auto* b : world().by_kind("back")) {
    auto* button = dynamic_cast<mtObj*>(b);
    // Where a card lies under the back button, the button wins: the card forgets the press and its
    // release does nothing.
    if (button && button->mt_hit(mt_mouse_x, mt_mouse_y)) down = 0;
  }
}

void list_item_new::on_tap_released() {
  if (down != 1) return;
  down = 0;
  bool one_calls = false;
  // While one card waits for its click to end, no card may start a second call.
  world().each<list_item_new>([&one_calls](list_item_new& card) { one_calls = one_calls || card.calling; });
  if (one_calls) return;
  // Only vertical travel tells a scroll from a tap: pressed at 400, a release at 409 calls and one
  // at 410 does not.
  if (std::fabs(mt_mouse_y - st_y) >= 10) return;
  global.call_id = numb;
  send_telephone(outgoing_report(analytics_name(numb), "call_from_phone_book"));
  send_telephone(outgoing_report("Total", "call_from_phone_book"));
  send_telephone(R"({"Function":{"Contact":"call"}})");
  // The card's click is heard to its end before the call's scene takes over.
  const long heard = world().frame() - pressed_at;
  // The time the finger was held is taken off the wait: a 12-frame click held for 5 leaves 7, and
  // one held for 20 leaves the minimum of 1.
  set_timer(0, std::max(1L, sound_frames(builtin_length("snd_click")) - heard));
  calling = true;
}

void list_item_new::on_timer(int n) {
  if (n == 0) world().go_to("call");
}

void list_item_new::on_draw() {
  draw_self();
  draw_art(builtin_sprite("spr_small_face"), numb, x - 5, y - kvo(2), {0.71, 0.71});
  double bottom = y + art_height(image) / 2;
  // The number is right-aligned at nx, so the 9 moves "111" to the left.
  double nx = x + art_width(image) / 3.3 - (number_text(numb) == "111" ? 9 : 0);
  // Half the orange font's brightness, a deep brown, reads on every card colour and face beneath.
  draw_text(digit_font(), number_text(numb), nx, bottom - kvo(19), eng::gfx::HAlign::Right,
            eng::gfx::VAlign::Middle, 0.25, eng::gfx::Color{128, 128, 128});
}
