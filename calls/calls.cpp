/*
 * Runs an incoming call from the ring to the end of the talk, and the talk of an outgoing one.
 * go_call stores the animal in global.call_id and opens "incoming", where the handset ends in
 * answer() or decline(), by touch or by its own timers. Answering swaps the handset for btn_hang,
 * whose numbered timers carry the talk through to the return to "main"; in the scene "call" the
 * same button starts with the calling tone. Most timers are set from the length of the sound just
 * started, so sound and steps stay together.
 */
#include "calls/calls.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "audio/playback.h"
#include "calls/animal_table.h"
#include "calls/platform_link.h"
#include "core/analytics.h"
#include "core/art.h"
#include "core/buttons.h"
#include "core/game.h"
#include "core/global.h"
#include "core/helpers.h"
#include "core/rand.h"
#include "core/view.h"
#include "engine/app/engine.h"
#include "engine/app/kinds.h"
#include "phone/art_draw.h"

DINDOLO_KIND(photo_call, "photo_call");
DINDOLO_KIND(pick, "pick");
DINDOLO_KIND(btn_hang, "btn_hang");

namespace {
// True from the moment an incoming call is answered until its talk or its scene ends.
bool call_answer = false;

const char* kGreeting = "1.dat";

// The length of what the language-aware player started last.
double cur_music_length() {
  // A builtin sound is known by name and any other only by its playback, so the name is tried
  // first.
  const auto& m = global.cur_music;
  if (!m.builtin.empty()) return builtin_length(m.builtin);
  return game::audio().length(game::audio().sound_of(m.playback));
}

double caller() {
  return global.call_id.value_or(0);
}

void stop_every_sound() {
  game::audio().stop_all();
}
}  // namespace

int sound_frames(double seconds) {
  return seconds > 0 ? static_cast<int>(std::ceil(seconds * eng::kFps - 1e-9)) : 0;
}

void go_call() {
  game::randomize();
  // Ids start at 0, so a count of 20 draws from 0 to 19. The id must be stored before the scene
  // changes, because the portrait picks its picture from it.
  global.call_id = game::irandom(0, static_cast<int>(global.count_amimals) - 1);
  send_telephone(R"({"Function":{"Call":"ring"}})");
  game::world().go_to("incoming");
}

void photo_call::on_create() {
  x = world().scene_width() / 2;
  // The height is measured from half the scene's width, not from its height.
  y = x + ko(205);
  // Small enough that the round portrait stays inside the phone's inner panel.
  image_xscale = image_yscale = 0.84;
  image_speed = 0;
}

void photo_call::on_scene_start() {
  image = asset_add_includes("spr_big_face_" + num_text(caller()) + ".png");
}

void photo_call::on_tap_pressed() {
  // Once the call is answered the handset is gone, and a tap on the portrait does nothing.
  if (auto* p = world().first<pick>()) p->answer();
}

void photo_call::on_draw() {
  // The call feels alive: the portrait hops while the phone rings and nods along while the animal
  // speaks. Only the drawing moves; the portrait's place, and so its tap area, stays where it is.
  constexpr double kPi = std::numbers::pi;
  const double t = static_cast<double>(world().frame()) / eng::kFps;
  auto playing = [](const std::string& name) {
    auto s = builtin_sound(name);
    return s && game::audio().is_playing(s);
  };
  // Talking is tested first because the scene is still named "incoming" after the call has been
  // answered.
  const bool talking = playing("snd_l" + num_text(caller()));
  const bool ringing = !talking && (world().scene_name() == "incoming" || playing("snd_calling"));
  const double y0 = y, sx = image_xscale, sy = image_yscale, a0 = image_angle;
  if (talking) {
    // Four syllables a second: a small nod and a breath of size.
    const double beat = std::fabs(std::sin(2 * kPi * 2 * t));
    image_angle = a0 + 3 * std::sin(2 * kPi * 2 * t);
    image_xscale = sx * (1 + 0.025 * beat);
    image_yscale = sy * (1 + 0.035 * beat);
  } else if (ringing) {
    // A hop every 0.8 s, squashing a little as it lands.
    const double hop = std::fabs(std::sin(kPi * t / 0.8));
    // At t = 0 the hop is 0: the portrait stands at its place, 1.03 times as wide and 0.97 times
    // as high. At t = 0.4 the hop is 1: it is at the top with its normal shape.
    y = y0 - ko(14) * hop;
    image_xscale = sx * (1 + 0.03 * (1 - hop));
    image_yscale = sy * (1 - 0.03 * (1 - hop));
  }
  draw_self();
  // Everything changed for drawing is put back, or the next frame would take the altered scale as
  // its base and the distortion would build up.
  y = y0;
  image_xscale = sx;
  image_yscale = sy;
  image_angle = a0;
}

void pick::on_create() {
  image = builtin_sprite("spr_pick");
  image_speed = 0;
  mt_global = true;
  shift = world().scene_width() / 3;
  dx = 0;
  down = 0;
  step = 0;
  audio_play_soun("en_call_" + std::to_string(game::irandom(1, 4)), 1, false);
  // Timer 3 starts the ringing when the opening voice line ends; timer 0 treats the call as
  // unanswered after 15 seconds.
  set_timer(3, std::max(1, sound_frames(cur_music_length())));
  set_timer_seconds(0, 15);
  send_session_event("get_call", "enter");
}

void pick::on_tap_pressed() {
  down = 1;
  // Remembers where the handset was gripped, so it does not jump under the finger: a press 20 to
  // the right of x gives sx 20, and dx still starts at 0.
  sx = mt_mouse_x - x;
}

void pick::on_press_anywhere() {
  double px = mt_mouse_x, py = mt_mouse_y, r = ko(50);
  // The marks lie on the same sides as the drag: left answers, right declines. The return matters
  // because answer() destroys this object.
  if (std::hypot(px - (x - shift), py - y) < r) {
    answer();
    return;
  }
  if (std::hypot(px - (x + shift), py - y) < r) decline();
}

void pick::on_release_anywhere() {
  // down is cleared before the drag is judged, here and in on_step, so whichever notices the
  // release first judges it and the other skips it.
  if (down == 1) {
    down = 0;
    evaluate_release();
  }
}

void pick::on_step() {
  if (engine().input().back_pressed()) {
    decline();
    return;
  }
  bool dragging = false;
  if (down == 1 && mt_devId_p >= 0) {
    double fx = mdx(mt_devId_p), fy = mdy(mt_devId_p);
    // A finger that strays too far above or below the handset counts as having let go, and the
    // drag is judged below where it stood.
    if (std::fabs(fy - y) < kvo(40)) {
      double limit = world().scene_width() / 3;
      // The limit equals shift, so the handset stops exactly on a mark.
      dx = std::clamp(fx - (x + sx), -limit, limit);
      dragging = true;
    }
  }
  if (!dragging) {
    if (down == 1) {
      down = 0;
      evaluate_release();
      // Judging the release may have answered the call and destroyed this handset.
      if (!alive()) return;
    }
    // A handset let go too early glides back by a fifth each frame, and is set to 0 once within 3:
    // 10, 8, 6.4, 5.12, 4.1, 3.3, 0.
    if (dx > 0) {
      dx *= 0.8;
      if (dx < 3) dx = 0;
    } else if (dx < 0) {
      dx *= 0.8;
      if (dx > -3) dx = 0;
    }
  }
  wobble_step(step);
}

void pick::evaluate_release() {
  // The handset can travel a third of the width but needs more than a quarter: in a scene 480 wide
  // it stops at 160 and decides beyond 120. Anything less leaves the call ringing.
  double quarter = world().scene_width() / 4;
  if (dx < -quarter) {
    answer();
  } else if (dx > quarter) {
    decline();
  }
}

void pick::on_draw() {
  ArtStyle plain;
  draw_art(image, 1, x - shift, y, plain);
  draw_art(image, 2, x + shift, y, plain);
  ArtStyle handset;
  handset.angle = wobble(step);
  draw_art(image, 0, x + dx, y, handset);
}

void pick::answer() {
  // After a decline the handset lives on until its click ends, so a late tap on a mark or the
  // portrait must not answer.
  if (!alive() || leaving_) return;
  double px = x, py = y;
  destroy();
  stop_every_sound();
  world().create<btn_hang>(px, py - 10, depth);
  send_telephone(R"({"Function":{"Call":"answer"}})");
  send_session_event("get_call", "answer");
  // Set after the create call, since btn_hang::on_create clears the flag.
  call_answer = true;
}

void pick::decline() {
  if (!alive() || leaving_) return;
  // The ringing is stopped before the click starts; the other way round the click would be cut off
  // too.
  stop_every_sound();
  play_builtin("snd_pick");
  send_telephone(R"({"Function":{"Call":"not_completed"}})");
  leave_after_click();
  send_session_event("get_call", "skip");
}

void pick::leave_after_click() {
  // The handset's click is heard in full before the phone screen comes back.
  leaving_ = true;
  // Stops the ringing or the unanswered-call steps from starting over the click. The beep timer is
  // not among these; if it still fires, answer() returns because leaving_ is set.
  for (int t = 0; t <= 3; ++t) cancel_timer(t);
  set_timer(kLeaveTimer, std::max(1, sound_frames(builtin_length("snd_pick"))));
}

void pick::on_timer(int n) {
  // The unanswered call runs 0, 1, 2, kBeepTimer: click, recorded greeting, beep, then the animal
  // talks as if answered. With no greeting recorded, 0 goes straight to leaving.
  switch (n) {
    case 0:
      stop_every_sound();
      play_builtin("snd_pick");
      if (voice_recorder().available(kGreeting)) {
        set_timer(1, 15);
      } else {
        leave_after_click();
      }
      break;
    case 1: {
      auto& recorder = voice_recorder();
      auto path = recorder.path(kGreeting);
      if (!path.empty()) {
        // The greeting is loaded once and its handle reused for as long as the audio system holds
        // it valid.
        if (!greeting_ || !game::audio().valid(greeting_))
          greeting_ = game::audio().load_file(path.string(), kGreeting);
        if (greeting_) game::audio().play(greeting_, 1, false);
      }
      // If the greeting's length is unknown, the beep follows after 2 frames.
      auto length = recorder.length_seconds(kGreeting);
      set_timer(2, length ? sound_frames(*length) + 5 : 2);
      break;
    }
    case 2:
      // The beep is heard in full before the animal answers.
      play_builtin("snd_beep");
      set_timer(kBeepTimer, std::max(1, sound_frames(builtin_length("snd_beep"))));
      break;
    case 3:
      play_builtin("snd_incoming", true);
      break;
    case kBeepTimer:
      answer();
      break;
    case kLeaveTimer:
      world().go_to("main");
      break;
    default:
      break;
  }
}

void btn_hang::on_create() {
  image = builtin_sprite("spr_btn_hang");
  image_speed = 0;
  step = 0;
  step2 = 0;
  down = 0;
  call_answer = false;
  // An outgoing call lets the tone sound for 5 seconds before the animal picks up; an answered one
  // goes on after 4 frames. Both then continue at timer 0.
  if (world().scene_name() == "call") {
    play_builtin("snd_calling", true);
    set_timer_seconds(0, 5);
  } else {
    set_timer(0, 4);
  }
}

void btn_hang::on_destroy() {
  call_answer = false;
}

void btn_hang::on_scene_end() {
  stop_every_sound();
  call_answer = false;
}

void btn_hang::on_timer(int n) {
  auto animal = "snd_l" + num_text(caller());
  switch (n) {
    case 0:
      if (auto s = builtin_sound("snd_calling")) game::audio().stop_sound(s);
      play_builtin("snd_pick");
      set_timer(1, 35);
      scnt = 5;
      break;
    case 1:
      play_builtin(animal);
      scnt -= 1;
      // scnt starts at 5 and drops after each sound, so 4, 3, 2 and 1 ask for another and 0 moves
      // on to the hang-up tone: five sounds in all.
      if (scnt > 0) {
        set_timer(1, sound_frames(builtin_length(animal)) + 10);
      } else {
        set_timer(2, sound_frames(builtin_length(animal)) + 30);
      }
      break;
    case 2:
      play_builtin("snd_hang");
      set_timer(3, sound_frames(builtin_length("snd_hang")) + 15);
      break;
    case 3:
      send_telephone(outgoing_report(analytics_name(caller()), "completed"));
      send_telephone(outgoing_report("Total", "completed"));
      world().go_to("main");
      break;
    case 9:
      if (world().scene_name() == "call") {
        const auto& back = global.prev_scene;
        // Going back to "call" would only start the call again, so that case and an empty name
        // lead to "main".
        world().go_to(back.empty() || back == "call" ? "main" : back);
      } else {
        world().go_to("main");
      }
      break;
    default:
      break;
  }
}

void btn_hang::on_step() {
  image_angle = wobble_step(step);
  // Only answered incoming calls are timed. One event goes out at each of 10, 20 and so on up to
  // 90 seconds.
  if (call_answer) {
    ++step2;
    if (step2 % eng::kFps == 0) {
      long seconds = step2 / eng::kFps;
      if (seconds % 10 == 0 && seconds >= 10 && seconds <= 90)
        send_session_event("get_call", "spent_time", seconds);
    }
  }
}

void btn_hang::on_tap_pressed() {
  play_builtin("snd_click");
  down = 1;
}

void btn_hang::on_tap_released() {
  if (down == 1) {
    down = 0;
    hang_up();
  }
}

void btn_hang::hang_up() {
  // Timer 9 running means the call is already being left, so a second tap neither restarts the
  // click nor reports twice.
  if (timer(9) > 0) return;
  stop_every_sound();
  play_builtin("snd_pick");
  // Timer 9 leaves once the click has been heard in full.
  set_timer(9, std::max(1, sound_frames(builtin_length("snd_pick"))));
  // Ends the talk's own chain, so no further animal sound and no "completed" report follows a
  // hang-up.
  for (int t = 0; t <= 3; ++t) cancel_timer(t);
  // The platform stops sounds at once, so the calling tone no longer counts as playing here.
  auto calling = builtin_sound("snd_calling");
  auto what = calling && game::audio().is_playing(calling) ? "hang_up_talk" : "hang_up_wait";
  send_telephone(outgoing_report(analytics_name(caller()), what));
  send_telephone(outgoing_report("Total", what));
}
