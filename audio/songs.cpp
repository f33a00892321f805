/*
 * Picks song numbers and plays them as named sounds through the playback helpers. A non-empty
 * global.skin bypasses the pool, and the voice of the skin's song is kept in global.ny_song for
 * the query and stop functions.
 */
#include "audio/songs.h"

#include "audio/playback.h"
#include "core/analytics.h"
#include "core/game.h"
#include "core/helpers.h"
#include "core/rand.h"
#include "core/settings.h"
#include "engine/app/world.h"
#include "engine/io/log.h"

int choose_song(std::vector<int>& pool) {
  game::randomize();
  if (!global.new_song_flag) {
    if (pool.empty()) pool = kSongPool;
    auto at = static_cast<std::size_t>(game::irandom(0, static_cast<int>(pool.size()) - 1));
    int song = pool[at];
    pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(at));
    return song;
  }
  int song = static_cast<int>(game::ini::read_real("new_flag.ini", "main", "new_song_num_ny", 10));
  // In a full pool index 10 holds song 12; a pool of ten or fewer is left alone.
  if (pool.size() > 10) pool.erase(pool.begin() + 10);
  // From the default 10, successive calls return 10, 11 and 12; the last clears the flag, so the
  // following call draws from the pool.
  if (song < 12) {
    game::ini::write_real("new_flag.ini", "main", "new_song_num_ny", song + 1);
  } else {
    game::ini::write_real("new_flag.ini", "main", "new_song_flag_ny", 0);
    global.new_song_flag = false;
  }
  return song;
}

eng::audio::Voice audio_play_song(std::vector<int>& pool) {
  if (!global.skin.empty()) {
    global.ny_song = snd("hw_song");
    return global.ny_song;
  }
  int song = choose_song(pool);
  eng::log_line("Chosen song is = " + std::to_string(song));
  return n_stack_sound("snd_song" + std::to_string(song));
}

bool song_is_playing() {
  if (!global.skin.empty()) return global.ny_song && game::audio().is_playing(global.ny_song);
  for (int i = 1; i <= 12; ++i)
    if (named_sound_playing("snd_song" + std::to_string(i))) return true;
  return false;
}

void audio_stop_song() {
  // Both kinds are stopped without consulting the skin, so a song begun before a skin change still
  // ends.
  if (global.ny_song && game::audio().is_playing(global.ny_song)) game::audio().stop(global.ny_song);
  for (int i = 1; i <= 12; ++i) stop_snd("snd_song" + std::to_string(i));
}

void auto_disable_bnt_play() {
  if (!song_is_playing()) return;
  for (auto* button : game::world().by_kind("btn_play")) button->raise(0);
}
