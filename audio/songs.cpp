#include "audio/songs.h"

#include "core/analytics.h"
#include "core/helpers.h"
#include "core/rand.h"
#include "core/settings.h"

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
  if (pool.size() > 10) pool.erase(pool.begin() + 10);
  if (song < 12) {
    game::ini::write_real("new_flag.ini", "main", "new_song_num_ny", song + 1);
  } else {
    game::ini::write_real("new_flag.ini", "main", "new_song_flag_ny", 0);
    global.new_song_flag = false;
  }
  return song;
}
