/*
 * Splits the monkey dance between a controller and a dancer. The controller speaks the intro, sets
 * the dancer's timer to the intro's length and keeps the spent time. When that timer fires, the
 * dancer starts the music and follows it with its own sync fields. The dancer reports the end of
 * "action" back, and the controller completes the dance.
 */
#include "dances/monkey_dance.h"

#include "core/analytics.h"
#include "core/art.h"
#include "engine/app/kinds.h"
#include "engine/app/world.h"

DINDOLO_KIND(dance_monkey, "dance_monkey");
DINDOLO_KIND(dance_monkey1, "dance_monkey1");

void dance_monkey::on_create() {
  image_speed = 0;
  const int intro = play_intro_voice("dance_monkey");
  show_frog_background();
  auto& w = world();
  auto& monkey = w.create<dance_monkey1>(w.scene_width() / 2, w.scene_height() / 2, 100);
  // The timer belongs to the monkey, so dance_monkey1::on_timer handles it, not the controller.
  monkey.set_timer(0, intro);
  send_session_event("all_sessions", "dance", "enter", "monkey");
  spent.restart();
}

void dance_monkey::on_step() {
  spent.tick();
}

void dance_monkey::dancer_done(eng::Entity& dancer) {
  if (complete_dance(ended, "monkey")) dancer.destroy();
}

void dance_monkey::on_scene_end() {
  stop_dance_sounds();
}

void dance_monkey1::on_create() {
  image = builtin_skeleton("spr_monkey_dance_anim");
  skin = "";
  set_anim("idle");
  // Measured for "action" while "idle" plays, so the length is ready when the music starts.
  max_frames = frames_of("action");
}

void dance_monkey1::on_timer(int n) {
  if (n != 0) return;
  dance_sound = play_dance_music("snd_monkey_dance");
  sound_len = sound_length(dance_sound);
  set_anim("action");
  if (max_frames <= 0) leave_dance_later("no monkey skeleton or no animation \"action\"");
  // Needs both lengths filled in, and must run before the flag goes up so that the first
  // correction uses the shorter of the two.
  sync_anim_with_sound_len();
  is_start_sync = true;
}

void dance_monkey1::on_step() {
  sync_anim_with_sound(*this, 0);
}

void dance_monkey1::on_animation_end(int /*track*/) {
  // The looping "idle" can end during the intro and must not complete the dance.
  if (cur_anim != "action") return;
  if (auto* ctrl = world().first<dance_monkey>()) ctrl->dancer_done(*this);
}
