/*
 * Starts and stops the songs and picks the animal whose number the keys then ask for. A press
 * starts a song and timer 0; when that fires, global.animal, numb and cnt are set, and the keys
 * carry them on. The dialer starts the same timer again after its fade, which brings the next
 * animal.
 */
#include "phone/btn_play.h"

#include <cmath>
#include <numbers>

#include "audio/playback.h"
#include "audio/songs.h"
#include "core/analytics.h"
#include "core/art.h"
#include "core/buttons.h"
#include "core/game.h"
#include "core/global.h"
#include "core/helpers.h"
#include "core/rand.h"
#include "engine/app/engine.h"
#include "engine/app/kinds.h"
#include "phone/art_draw.h"
#include "phone/dialer.h"
#include "phone/panel_link.h"
#include "phone/sound_modes.h"

DINDOLO_KIND(btn_play, "btn_play");

void btn_play::on_create() {
  image = builtin_sprite("spr_btn_play");
  image_speed = 0;
  arr_snd_idx = kSongPool;
}

void btn_play::on_step() {
  image_angle = 0;
  if (song_is_playing()) {
    image_angle = wobble_step(step);
  }
  if (start > 0) --start;
}

void btn_play::on_timer(int n) {
  // A pick that falls within the start countdown is dropped, not postponed.
  if (n != 0 || start != 0) return;
  global.animal = game::irandom(0, 19);
  auto number = num_text(global.phonesnew.at(static_cast<size_t>(*global.animal)));
  // For the number 352, numb becomes 3 and cnt 1, so the key 3 begins to wobble.
  global.numb = number.substr(0, 1);
  global.cnt = 1;
}

void btn_play::on_tap_pressed() {
  if (right_panel_overlaps(*this)) return;
  if (global.snd_mode != kModeQuartet) raise(0);
  send_session_event("melody_tap");
}

void btn_play::on_user_event(int n) {
  if (n != 0) return;
  if (song_is_playing()) {
    send_telephone(R"({"Function":{"Music":"not_completed"}})");
    game::audio().stop_all();
    return;
  }
  // Until the timer picks an animal no key matches -1. The block keeps digits typed before the
  // song from restarting the guidance when they fade; the first right key lifts it.
  global.numb = "-1";
  if (auto* d = world().first<dialer>()) d->block_step = true;
  send_telephone(R"({"Function":{"Music":"touch"}})");
  auto song = audio_play_song(arr_snd_idx);
  set_sound_gain(song, 0.7);
  set_timer(0, 20);
}

void btn_play::on_scene_end() {
  audio_stop_song();
}
