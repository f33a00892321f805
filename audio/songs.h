#pragma once
// The phone's songs: "snd_song1" to "snd_song12", chosen from the song button's pool so that every song
// plays once before any repeats. Song 6 is never in the pool.
#include <vector>

#include "core/global.h"

inline const std::vector<int> kSongPool{1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12};

// The next song number. Normally a random one taken out of the pool (refilled when empty); while
// new_song_flag holds, the newest songs from "new_flag.ini" play in order first.
int choose_song(std::vector<int>& pool);

// Starts the next song (or the skin song while a skin is active); none when nothing could play.
eng::audio::Voice audio_play_song(std::vector<int>& pool);
bool song_is_playing();
void audio_stop_song();
// While a song plays, the song button's user event 0 stops it.
void auto_disable_bnt_play();
