/*
 * Runs three frogs from one controller that has no skeleton of its own. When the intro timer
 * fires, the controller starts the music, creates the dancers and takes the frame count from the
 * front one. Its step then works out one shared frame and copies it to all three by id. A dancer
 * reports its animation's end back to the controller, which closes the dance once.
 */
#include "dances/frog_dance.h"

#include "core/analytics.h"
#include "core/art.h"
#include "core/game.h"
#include "engine/app/kinds.h"
#include "engine/app/world.h"

DINDOLO_KIND(dance_frog, "dance_frog");
DINDOLO_KIND(dance_frog1, "dance_frog1");

namespace {
constexpr int kRearFrogsJoin = 13 * 60;
}

void dance_frog::on_create() {
  image_speed = 0;
  set_timer(0, play_intro_voice("dance_frog"));
  show_frog_background();
}

void dance_frog::on_timer(int n) {
  if (n != 0) return;
  started = true;
  dance_sound = play_dance_music("sound_dance_frog");
  sound_len = sound_length(dance_sound);
  auto& w = world();
  const double cx = w.scene_width() / 2, cy = w.scene_height() / 2;
  auto& front = w.create<dance_frog1>(cx, cy + 180, -9999);
  // This marks the front frog: one frame later the dancer's timer 1 reads its alpha and picks
  // "action" for 1 or "back" for 0. The alpha must therefore be set right after creation.
  front.image_alpha = 1;
  max_frames = front.frames_of("action");
  auto& left = w.create<dance_frog1>(cx - 170, cy - 60, -9999);
  left.image_xscale = -1;
  auto& right = w.create<dance_frog1>(cx + 170, cy - 60, -9999);
  dancers = {front.id(), left.id(), right.id()};
  // Setup carries on after this call; with max_frames at 0 the next line zeroes sound_len too, so
  // no frame is handed out while the exit timer runs.
  if (max_frames <= 0) leave_dance_later("no frog skeleton or no animation \"action\"");
  sync_anim_with_sound_len();
  is_start_sync = true;
  spent.restart();
  send_session_event("all_sessions", "dance", "enter", "frog");
}

void dance_frog::on_step() {
  // The controller has no skeleton: it works out the frame and hands it to the dancers.
  auto frame = sync_step([&] { return game::audio().position(dance_sound); }, 0);
  if (frame) {
    image_index = *frame;
    // Looking up by id skips a dancer that has been destroyed.
    for (auto id : dancers)
      if (auto* d = world().find_entity(id)) d->image_index = *frame;
  }
  if (started) spent.tick();
}

void dance_frog::dancer_done(eng::Entity& dancer) {
  // The three frogs share their frame, so they finish in the same frame: the dance ends once.
  if (complete_dance(ended, "frog")) dancer.destroy();
}

void dance_frog::on_scene_end() {
  stop_dance_sounds();
}

void dance_frog1::on_create() {
  image = builtin_skeleton("spr_toad_dance_anim");
  skin = "";
  image_alpha = 0;
  // The rear frogs dance unseen for 780 frames and are already in step when their alpha becomes 1.
  set_timer(0, kRearFrogsJoin);
  set_timer(1, 1);
}

void dance_frog1::on_timer(int n) {
  if (n == 1) set_anim(image_alpha >= 1 ? "action" : "back");
  if (n == 0) image_alpha = 1;
}

void dance_frog1::on_animation_end(int /*track*/) {
  if (auto* ctrl = world().first<dance_frog>()) ctrl->dancer_done(*this);
}
