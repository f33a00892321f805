/*
 * Turns a mode or a key index into names, sounds and art through fixed tables, and keeps no state.
 * The mode tables hold seven entries in the order of the kMode constants, the key tables ten in
 * key order. Lookups go through pick, so a number outside a table gives an empty string.
 */
#include "phone/sound_modes.h"

#include <array>
#include <cstddef>

#include "core/game.h"
#include "engine/audio/audio.h"

namespace {
// N comes from the table itself, so the bound follows its size. The sign is tested before the
// cast, as a negative index would turn into a huge unsigned one.
template <std::size_t N>
std::string pick(const std::array<const char*, N>& table, int index) {
  return index >= 0 && index < static_cast<int>(N) ? table[static_cast<std::size_t>(index)] : "";
}

constexpr std::array<const char*, 7> kReportNames{"notes",  "animals",     "numbers", "colors",
                                                  "shapes", "diff_sounds", "quartet"};
// Differs from kReportNames at modes 0 and 6, so one table can't stand in for the other.
constexpr std::array<const char*, 7> kSessionNames{"music",  "animals",     "numbers", "colors",
                                                   "shapes", "diff_sounds", "qurtet"};
// Zero comes last because index 9 is the 0 key, as in key_digit.
constexpr std::array<const char*, 10> kNumbers{"en_one", "en_two",   "en_three", "en_four", "en_five",
                                               "en_six", "en_seven", "en_eight", "en_nine", "en_zero"};
constexpr std::array<const char*, 10> kColors{"en_gc_blue",   "en_gc_brown", "en_gc_green",  "en_gc_black",
                                              "en_gc_orange", "en_gc_pink",  "en_gc_purple", "en_gc_red",
                                              "en_gc_white",  "en_gc_yellow"};
constexpr std::array<const char*, 10> kShapes{
    "en_shapes_circle",  "en_shapes_oval",  "en_shapes_triangle", "en_shapes_rectangle", "en_shapes_square",
    "en_shapes_rhombus", "en_shapes_heart", "en_shapes_star",     "en_shapes_trapezoid", "en_shapes_sun"};
constexpr std::array<const char*, 10> kAssorted{"snd_bursting", "snd_lash",    "snd_whistling", "snd_kiss",
                                                "snd_laugh",    "snd_blaster", "snd_sneeze",    "snd_slap",
                                                "snd_alarm",    "snd_spring"};
constexpr std::array<const char*, 7> kArtPrefix{"spr_btn_notes_",  "spr_btn_animals_", "spr_btn_number_",
                                                "spr_btn_color_",  "spr_btn_shapes_",  "spr_btn_diff_sounds_",
                                                "spr_btn_quartet_"};
}  // namespace

std::string mode_report_name(int mode) {
  return pick(kReportNames, mode);
}
std::string mode_session_name(int mode) {
  return pick(kSessionNames, mode);
}

int key_digit(int index) {
  return index == 9 ? 0 : index + 1;
}

std::string current_number(int index) {
  return pick(kNumbers, index);
}
std::string current_colors(int index) {
  return pick(kColors, index);
}
std::string current_shape(int index) {
  return pick(kShapes, index);
}
std::string current_diff_snd(int index) {
  return pick(kAssorted, index);
}

// The mode is range-checked but the index is appended as it stands: mode 3 with index 4 gives
// "spr_btn_color_4", while mode 7 gives an empty name.
std::string key_art_name(int mode, int index) {
  auto prefix = pick(kArtPrefix, mode);
  return prefix.empty() ? "" : prefix + std::to_string(index);
}

double key_base_scale(int mode) {
  return mode == kModeNotes || mode == kModeAnimals || mode == kModeColors ? 0.5 : 1;
}
