/*
 * Shows a message from an animal: a closed envelope spins in, opens on a tap, and its card flies
 * out. go_sms draws the sender and stores it in global.call_id, from which the scene loads the
 * card. stage runs from 0 (growing) through 1 (waiting for a tap) to 3 (open), and pos then drives
 * the flight from 0 to 1. At its end a postcard object is created.
 */
#include "calls/sms.h"

#include <cmath>
#include <numbers>

#include "audio/playback.h"
#include "core/analytics.h"
#include "core/art.h"
#include "core/game.h"
#include "core/global.h"
#include "core/helpers.h"
#include "core/rand.h"
#include "engine/app/engine.h"
#include "engine/app/kinds.h"
#include "games/postcards/postcard.h"
#include "phone/art_draw.h"

DINDOLO_KIND(sms, "sms");

namespace {
// The three envelope pictures share one origin, so drawn at the same x and y they lie exactly over
// each other.
constexpr double kOriginX = 267, kOriginY = 332;

bool is_sender(double id) {
  return global.postcards_id_arr && global.postcards_id_arr->some([id](double s) { return s == id; });
}
}  // namespace

void go_sms() {
  game::randomize();
  // Without any sender there is nobody to write; the draw would never end.
  if (!global.postcards_id_arr || global.postcards_id_arr->len() == 0) return;
  double id = 0;
  // Draws again until a sender comes up, which gives each sender in range an equal chance. At
  // least one sender's id must be below the animal count, or the loop does not end.
  do {
    id = game::irandom(0, static_cast<int>(global.count_amimals) - 1);
  } while (!is_sender(id));
  global.call_id = id;
  game::world().go_to("sms");
}

void sms::on_create() {
  image_speed = 0;
}

void sms::on_scene_start() {
  snd("snd_sms");
  closed_ = asset_add_includes("spr_envelope_closed.png", kOriginX, kOriginY);
  open_ = asset_add_includes("spr_envelope_open.png", kOriginX, kOriginY);
  front_ = asset_add_includes("spr_envelope_front.png", kOriginX, kOriginY);
  card_.load("postcard_" + num_text(global.call_id.value_or(0)) + ".json");
  image = closed_;
  image_xscale = image_yscale = 0;
  image_angle = 0;
  stage = 0;
  pos = -1;
  play_anim = false;
  check_one_tap = true;
  set_timer_seconds(2, 2);
  send_telephone(R"({"Function":{"Message":"sms"}})");
  send_session_event("get_message", "enter");
  global.next = true;
}

void sms::on_step() {
  // Forty steps of 0.025 reach full size, and 40 turns of 18 degrees make two full circles, so the
  // envelope lands upright. The tolerance covers rounding in the sum, and the exact values are
  // then set.
  if (image_xscale < 1) {
    image_xscale = std::min(1.0, image_xscale + 0.025);
    image_yscale = image_xscale;
    image_angle += 18;
    if (image_xscale >= 1 - 1e-9) {
      image_xscale = image_yscale = 1;
      image_angle = 0;
      stage = 1;
    }
  }
  if (pos > -1 && pos < 1) pos += 0.025;
  // The exists test keeps this to one postcard, as the condition stays true on later steps.
  if (play_anim && pos >= 1 - 1e-9 && !world().exists<postcard>()) world().create<postcard>(x, y, depth - 1);
}

void sms::on_timer(int n) {
  // The spoken prompt is skipped if the envelope was opened within the first two seconds.
  if (n == 2 && !play_anim) audio_play_soun("en_message_" + std::to_string(game::irandom(1, 3)), 1, false);
  if (n == 0) {
    stage = 3;
    pos = 0;
  }
}

void sms::on_tap_pressed() {
  // The first tap is reported even while the envelope is still growing; opening it has to wait for
  // stage 1.
  if (check_one_tap) {
    check_one_tap = false;
    send_session_event("get_message", "open");
  }
  if (stage != 1 || play_anim) return;
  play_anim = true;
  // Stopping comes first, or it would silence the click as well.
  game::audio().stop_all();
  snd("snd_click");
  send_telephone(R"({"Function":{"Message":"open"}})");
  set_timer(0, 5);
}

void sms::on_draw() {
  if (stage < 2) {
    ArtStyle style{image_xscale, image_yscale, image_angle};
    draw_art(closed_, 0, x, y, style);
    draw_art(builtin_sprite("spr_small_face"), static_cast<int>(global.call_id.value_or(0)), x, y, style);
    return;
  }
  draw_art(open_, 0, x, y);
  if (pos >= 1) {
    draw_art(front_, 0, x, y);
    return;
  }
  // The card rises and falls as it grows: at p = 0 it is half size at y, at 0.5 three quarters and
  // 250 higher, at 1 full size and back at y. In the first half the envelope's front covers it, so
  // it seems to slide out; from the top on it is drawn over the front.
  double p = std::max(pos, 0.0);
  double k = 0.5 + 0.5 * p;
  double cy = y - 250 * std::sin(p * std::numbers::pi);
  if (p < 0.5) {
    card_.draw(x, cy, k);
    draw_art(front_, 0, x, y);
  } else {
    draw_art(front_, 0, x, y);
    card_.draw(x, cy, k);
  }
}
