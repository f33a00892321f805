#pragma once
// The free playback helpers: built-in sounds, spoken phrases in the current language, named streams,
// looping file players and the language files played by extension.
#include <string>
#include <string_view>

#include "engine/audio/audio.h"

using Playback = eng::audio::Voice;  // empty = nothing started (the game's -1)
using Stream = eng::audio::Sound;

// A built-in sound by resource name, once at priority 1.
Playback snd(const std::string& builtin);

// Built-in sounds by resource name, as they are: no priority, no language. A missing one is an asset
// miss, lasts 0 seconds and plays nothing.
Stream builtin_sound(const std::string& name);
double builtin_length(const std::string& name);
Playback play_builtin(const std::string& name, bool loop = false);
bool builtin_playing(const std::string& name);

// Language-aware play: "en_<phrase>" is spoken in the current language; any other resource plays as it is.
void audio_play_soun(const std::string& builtin, int priority, bool loop);
void play_color_sound(const std::string& phrase);

// Named streams: opened from the sound folders once and kept for the whole run.
Stream ads_load_stream_u(const std::string& name, const std::string& file, bool force = false);
Playback n_stack_sound(const std::string& name, bool voice = false, bool loop = false);
Playback play_sound(const std::string& name, int priority = 10, bool loop = false);
void stop_snd(const std::string& name);
bool named_sound_playing(const std::string& name);
void set_sound_gain(Playback playback, double gain);

// A file played by a `file_player`, which loops it or removes itself when it ends.
Playback audio_play_file(const std::string& path, bool loop, bool restart = false, double volume = 1);
void audio_stop_all2();

// A language file by its ending: "wav" through the game's own reader, "ogg" as a stream, else nothing.
void play_file(const std::string& path);

// Whether the sound last started by the language-aware player still plays, and stopping it.
bool cur_music_playing();
void cur_music_stop();

std::string get_ext(std::string_view path);
std::string get_name_action_snd(int action);

// Forgets every stream of these helpers (a new run of the game).
void reset_playback();
