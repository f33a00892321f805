/*
 * Follows the dialer's img: with an animal shown the button wobbles and a press leads to the call
 * scene, otherwise it rests and a press opens the phone book. The dialer is looked up afresh each
 * time and may be absent, which counts as no animal.
 */
#include "phone/btn_call.h"

#include <cmath>
#include <numbers>

#include "audio/songs.h"
#include "calls/animal_table.h"
#include "core/analytics.h"
#include "core/art.h"
#include "core/buttons.h"
#include "core/global.h"
#include "engine/app/kinds.h"
#include "engine/app/world.h"
#include "phone/art_draw.h"
#include "phone/dialer.h"

DINDOLO_KIND(btn_call, "btn_call");

void btn_call::on_create() {
  image = builtin_sprite("spr_btn_call");
  image_speed = 0;
  push_button::on_create();
}

void btn_call::on_step() {
  push_button::on_step();
  auto* d = world().first<dialer>();
  if (d && d->img > -1) {
    image_angle = wobble_step(step);
    // Set after the base step so that the wobble has the last word on the scale: 0.7 wide at angle
    // 0, 0.85 at angle 6 or -6.
    image_xscale = 0.7 + 0.15 * std::fabs(image_angle) / 6;
    image_yscale = 1;
  } else {
    image_angle = 0;
    image_xscale = image_xscale_;
    image_yscale = image_yscale_;
  }
}

void btn_call::on_tap_pressed() {
  push_button::on_tap_pressed();
  send_session_event("phone", "phone_tap");
}

void btn_call::on_user_event(int n) {
  if (n != 0) return;
  auto* d = world().first<dialer>();
  if (d && d->img > -1) {
    // The id is stored before the scene changes, and the call is reported twice, for the animal
    // and under Total.
    global.call_id = d->img;
    auto how = song_is_playing() ? "call_due_song" : "call_dialed_number";
    send_telephone(outgoing_report(analytics_name(d->img), how));
    send_telephone(outgoing_report("Total", how));
    world().go_to("call");
    return;
  }
  send_telephone(R"({"Function":{"Contact":"open"}})");
  world().go_to("list_new");
}
