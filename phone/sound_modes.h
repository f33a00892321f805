#pragma once
// What each keypad mode sounds like and looks like: analytics names, the word or sound of every key,
// and the art a key loads.
#include <string>

inline constexpr int kModeNotes = 0;
inline constexpr int kModeAnimals = 1;
inline constexpr int kModeNumbers = 2;
inline constexpr int kModeColors = 3;
inline constexpr int kModeShapes = 4;
inline constexpr int kModeDiffSounds = 5;
inline constexpr int kModeQuartet = 6;
inline constexpr int kModesCount = 7;

// "notes", "animals", ... "quartet": what the Telephone reports call a mode ("" outside 0..6).
std::string mode_report_name(int mode);
// The mode wheel's session names: "music", ... "qurtet".
std::string mode_session_name(int mode);

// The digit a key types: 1..9 for the indices 0..8, 0 for index 9.
int key_digit(int index);

// The sound of key `index` (0..9) in the word modes and the assorted-sound mode ("" out of range).
std::string current_number(int index);
std::string current_colors(int index);
std::string current_shape(int index);
std::string current_diff_snd(int index);

// The registry name of a key's art in a mode ("spr_btn_notes_3"); its file is asets/dialer/<name>.png.
std::string key_art_name(int mode, int index);
// Notes, animals and colours are drawn from double-size art at half scale.
double key_base_scale(int mode);
