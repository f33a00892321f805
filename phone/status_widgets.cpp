/*
 * Runs the phone's top row: signal bars that also draw the time, a battery, and a touch area for
 * the clock. Scene start sets an item's height by scene name, and timer 0 keeps the signal and
 * battery icons flickering. A battery tap starts a countdown that holds its flicker off until it
 * ends. Timer 1 of signal_bars makes the time pulse now and then; a tap on clock_area cancels it
 * and leaves a marker file that keeps later signal_bars from setting it.
 */
#include "phone/status_widgets.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "audio/playback.h"
#include "audio/songs.h"
#include "core/analytics.h"
#include "core/art.h"
#include "core/files.h"
#include "core/game.h"
#include "core/global.h"
#include "core/helpers.h"
#include "core/rand.h"
#include "core/view.h"
#include "engine/app/engine.h"
#include "engine/app/kinds.h"
#include "phone/art_draw.h"
#include "phone/panel_link.h"
#include "phone/sound_modes.h"

DINDOLO_KIND(top_items_ctrl, "top_items_ctrl");
DINDOLO_KIND(signal_bars, "signal");
DINDOLO_KIND(bat, "bat");
DINDOLO_KIND(clock_area, "clock");

namespace {
const char* kClockMarker = "clock.pressed";
// Far enough in from the left that the time stays clear of the phone's rounded corner.
constexpr double kTimeX = 52;

bool in_scene(std::initializer_list<std::string_view> scenes) {
  auto& name = game::world().scene_name();
  return std::find(scenes.begin(), scenes.end(), name) != scenes.end();
}

// A flicker of 0..150 frames; a draw of 0 still comes round on the next frame.
int flicker_frames() {
  return std::max(1, game::irandom(0, 150));
}

}  // namespace

std::string clock_text(int hour, int minute) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d", hour, minute);
  return text;
}

void top_items_ctrl::on_scene_start() {
  // The battery's height is used whichever item runs this, so items placed here share one y.
  double half_bat = art_height(builtin_sprite("spr_bat")) / 2;
  if (in_scene({"hamster_run", "humster_eat", "live_coloring"})) {
    y = global.view_delta_h + half_bat + 160;
  } else if (in_scene({"draw_neon", "draw_bengal"})) {
    y = global.view_delta_h + half_bat + 10;
  } else {
    y = ystart;
  }
  visible = true;
  mt_enable = true;
}

void signal_bars::on_create() {
  image = builtin_sprite("spr_signal");
  image_speed = 0;
  set_timer(0, flicker_frames());
  blinked = true;
  if (!game::files::exists(kClockMarker)) set_timer_seconds(1, 5);
  time_x = kTimeX;
}

void signal_bars::on_scene_start() {
  top_items_ctrl::on_scene_start();
  time_x = kTimeX;
}

void signal_bars::on_timer(int n) {
  if (n == 0) {
    // The max keeps the range valid for art that reports no frames.
    image_index = game::irandom(0, std::max(0, art_frames(image) - 1));
    set_timer(0, flicker_frames());
  } else if (n == 1) {
    blinked = false;
    blink = 0;
    cv = 1;
    set_timer_seconds(1, 10);
  }
}

void signal_bars::on_draw() {
  if (in_scene({"loading", "lang"})) return;
  draw_self();
  double s = image_xscale;
  if (!blinked) {
    // cv climbs from -1 to 1 by 0.2 a draw and its absolute value sets the size: zoom at 0, normal
    // at both ends. A pulse thus takes about ten draws, and the reset to -1 causes no jump in
    // size.
    cv = std::min(cv + 0.2, 1.0);
    s = zoom + (image_xscale - zoom) * std::fabs(cv);
    if (cv >= 1) {
      cv = -1;
      // The pulse that starts the attention call is a jump, not a pulse the child sees.
      if (++blink > blink_cnt) blinked = true;
    }
  }
  auto now = engine().clock().local();
  // Deep brown on the coral phone: the orange of the digits stood at 1.6:1 there, this is over 3:1.
  eng::gfx::Color colour =
      world().scene_name() == "humster_eat" ? eng::gfx::kWhite : eng::gfx::Color{102, 51, 0};
  draw_text(font0(), clock_text(now.hour, now.minute), ko(time_x), y, eng::gfx::HAlign::Left,
            eng::gfx::VAlign::Middle, 0.7 * s, colour);
}

void bat::on_create() {
  image = builtin_sprite("spr_bat");
  image_speed = 0;
  set_timer(0, flicker_frames());
  step = 0;
}

void bat::on_timer(int n) {
  // During the tap animation the timer lapses without being set again; on_step restarts it when
  // the countdown reaches 0.
  if (n != 0 || step > 0) return;
  image_index = game::irandom(0, 2);
  set_timer(0, flicker_frames());
}

void bat::on_tap_pressed() {
  if (song_is_playing() || in_scene({"humster_eat", "hamster_run", "loading", "lang", "dance", "call", "sms",
                                     "incoming", "hamster_gym"}))
    return;
  // A tap during a panel drag is still reported but starts no animation.
  if (!right_panel_dragged()) {
    step = 151;
    start_scene = world().scene_name();
    image_index = 0;
  }
  send_telephone(R"({"Function":"battery"})");
}

void bat::on_step() {
  if (step <= 0) return;
  if (--step == 0) set_timer(0, flicker_frames());
  auto sound = [](const char* name) {
    if (!builtin_playing(name) && global.snd_mode != kModeQuartet) audio_play_soun(name, 1, false);
  };
  // The steps count down, so higher cases come first: frames 1 and 2, then 3 and 4 in turn every
  // five steps from 104 to 79, then 2, 1 and 0 by step 34.
  switch (step) {
    case 149:
      sound("snd_bat1");
      break;
    case 69:
      // Comes 80 steps after the first sound and is dropped if the scene has changed since the
      // tap.
      if (world().scene_name() == start_scene) sound("snd_bat2");
      break;
    case 134:
    case 49:
      image_index = 1;
      break;
    case 119:
    case 64:
      image_index = 2;
      break;
    case 104:
    case 94:
    case 84:
      image_index = 3;
      break;
    case 99:
    case 89:
    case 79:
      image_index = 4;
      break;
    case 34:
      image_index = 0;
      break;
    default:
      break;
  }
}

void bat::on_scene_end() {
  if (game::has_audio()) game::audio().stop_all();
}

void bat::on_draw() {
  if (!in_scene({"loading", "lang"})) draw_self();
}

void clock_area::on_create() {
  image = builtin_sprite("spr_clock");
  image_speed = 0;
}

void clock_area::on_tap_pressed() {
  // Quartet mode blocks the whole tap here, whereas the battery still animates and reports in it,
  // just without sound.
  if (song_is_playing() || global.snd_mode == kModeQuartet ||
      in_scene({"humster_eat", "hamster_run", "loading", "lang", "dance", "call", "sms", "incoming",
                "hamster_gym", "live_coloring"}))
    return;
  send_telephone(R"({"Function":"Clock"})");
  if (right_panel_dragged()) return;
  if (!builtin_playing("snd_cokcoo")) audio_play_soun("snd_cokcoo", 1, false);
  // A pulse already under way still runs to its count; what stops is the 10-second repeat.
  world().each<signal_bars>([](signal_bars& s) { s.cancel_timer(1); });
  f_write_file(kClockMarker, "");
}
