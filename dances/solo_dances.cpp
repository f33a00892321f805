/*
 * Runs three dances that share one course: on_create loads a skeleton and a background, the music
 * starts, and each step holds the animation to the sound. When the dance animation ends, go_home
 * leaves for "main", and the scene's end stops the sounds. The cat and the pigeons start their
 * music in on_create, while the raccoon idles until timer 0.
 */
#include "dances/solo_dances.h"

#include "audio/playback.h"
#include "audio/sound_manager.h"
#include "core/art.h"
#include "core/global.h"
#include "engine/app/kinds.h"
#include "engine/app/world.h"

DINDOLO_KIND(dance_raccoon, "dance_raccoon");
DINDOLO_KIND(dance_cat, "dance_cat");
DINDOLO_KIND(dance_pigeon_control, "dance_pigeon_control");

namespace {
const std::string kAnimals = "asets/dance/dancing_animals/";
}

// The callers go on after a failed load, since this only schedules the way home; a frame count of
// 0 or less covers both a missing skeleton and a missing animation.
void solo_dance::take_skeleton(const std::string& name, const std::string& path, const std::string& dance) {
  image = load_sprite(name, path);
  image_speed = 1;
  skin = "";
  max_frames = frames_of(dance);
  if (max_frames <= 0) leave_dance_later("no skeleton " + name + " or no animation \"" + dance + "\"");
}

void solo_dance::start_music(const std::string& file) {
  dance_sound = n_stack_sound(file);
  sound_len = sound_length(dance_sound);
  sync_anim_with_sound_len();
  is_start_sync = true;
}

void solo_dance::on_step() {
  sync_anim_with_sound(*this, 0);
}

// The flag lets the scene change be asked for once, even if the animation ends again before the
// scene is gone.
void solo_dance::go_home() {
  if (ended) return;
  ended = true;
  world().go_to("main");
}

void solo_dance::on_scene_end() {
  stop_dance_sounds();
}

void dance_raccoon::on_create() {
  take_skeleton("anim_dance_raccoon", kAnimals + "raccoon/anim_dance_raccoon.json", "animation");
  image_xscale = image_yscale = 0.5;
  set_anim("idle");
  // The intro voice's return value sets the timer, and with it when the dance begins.
  set_timer(0, play_intro_voice("raccoon_dance"));
  show_background("spr_raccoon_bg", kAnimals + "raccoon/spr_raccoon_bg.png", 1, 400, 570);
}

void dance_raccoon::on_timer(int n) {
  if (n != 0) return;
  set_anim("animation");
  start_music("racoon_dance_bg");
}

void dance_raccoon::on_animation_end(int /*track*/) {
  // The idle loop also ends while the voice speaks; only the dance itself may leave.
  if (cur_anim == "animation") go_home();
}

void dance_cat::on_create() {
  take_skeleton("anim_cat_dance", kAnimals + "cat_dance/cat_runner.json", "action");
  show_background("spr_cat_dance_bg", kAnimals + "cat_dance/spr_cat_dance_bg.png", 1);
  set_anim("action");
  start_music("snd_cat_dance_bg");
  play_intro_voice("dance_cat_enter");
}

void dance_cat::on_animation_end(int /*track*/) {
  go_home();
}

void dance_pigeon_control::on_create() {
  take_skeleton("anim_pigeon", kAnimals + "pigeon_dance/pigeons_dance.json", "action");
  show_background("spr_pigeon_dance_bg", kAnimals + "pigeon_dance/spr_pigeon_dance_bg.png", 1);
  set_anim("action");
  start_music("snd_pigeon_dance_bg");
  if (global.sound_manager) global.sound_manager->play_file_snd("pigeon_human_sound", true);
}

void dance_pigeon_control::on_animation_end(int /*track*/) {
  go_home();
}

// The human voice was started by name outside start_music, so it is stopped by name here, after
// the shared stop.
void dance_pigeon_control::on_scene_end() {
  solo_dance::on_scene_end();
  if (global.sound_manager) global.sound_manager->_stop({"pigeon_human_sound"}, true);
}
