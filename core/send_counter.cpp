/*
 * Sends a batch of usage events from timer 0, which on_create starts and on_timer starts again at
 * its end, so the reports go on for as long as the entity lives. What goes out depends on the
 * scene and on the shared global record.
 */
#include "core/send_counter.h"

#include <exception>

#include "audio/playback.h"
#include "core/analytics.h"
#include "core/global.h"
#include "engine/app/kinds.h"
#include "engine/app/world.h"

DINDOLO_KIND(send_counter, "send_counter");

void send_counter::on_create() {
  set_timer_seconds(0, 10);
}

void send_counter::on_timer(int n) {
  if (n != 0) return;
  const std::string scene = world().scene_name();
  const std::string room = room_name(scene);
  send_event("session");
  send_event("10_counter", room);
  if (scene == "main") send_event("10_counter", "main_butttons_mode", adapt_mode_num_to_str(global.snd_mode));
  if (global.snd_mode == 6) send_event("10_counter", "quartet_ext", "song_" + num_text(global.mode_index));
  if (scene == "main") {
    try {
      for (int song = 1; song <= global.snd_cnt; ++song) {
        // Songs are tried from 1 up to snd_cnt, and the first one playing ends the scan, so a
        // report names at most one song.
        std::string name = "snd_song" + std::to_string(song);
        if (named_sound_playing(name)) {
          send_event("10_counter", room + "_ext", name);
          break;
        }
      }
    } catch (const std::exception&) {
      // A song that cannot be asked about is simply not reported.
    }
  }
  if (scene == "dance") send_event("10_counter", room + "_ext", global.dance_animal);
  // A throw while asking about songs is caught above, so it cannot keep the timer from being set
  // again.
  set_timer_seconds(0, 10);
}
