#pragma once
// The shared-state record: one record of named fields through which every room of the game talks.
// Numbers are reals, flags are bools, handles are the engine's typed ids (empty = none).
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/array1.h"
#include "engine/app/entity.h"
#include "engine/audio/audio.h"

class SoundManager;
namespace eng::gfx {
class Font;
}

struct LoadedSprite {
  std::string name;
  eng::Art image;
};

struct Rgb {
  int r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// The sound most recently started by the language-aware player: one playback or a built-in sound as a whole.
struct CurMusic {
  eng::audio::Voice playback;
  std::string builtin;  // set when it names a built-in sound rather than one playback
};

struct Global {
  Global();
  ~Global();
  Global(Global&&) noexcept;
  Global& operator=(Global&&) noexcept;

  // Navigation and start-up.
  std::string prev_scene = "main";
  double scale = 1;
  std::deque<LoadedSprite> loaded_sprites;
  double gruns = 0;
  bool fsq = false;
  bool show = true;
  bool promo_show = false;  // a promotion is on screen: the rate window waits
  double counter_test_anr = 0;
  CurMusic cur_music;
  double random_mode = 0;

  // The animals.
  double count_amimals = 20;
  std::optional<Array1<double>> postcards_id_arr;
  std::vector<std::string> anim_names;
  std::vector<double> phonesnew;
  std::vector<double> phones;
  double newlist = 1;
  std::string numb = "-1";
  double cnt = -1;
  std::optional<double> animal;
  std::optional<double> call_id;

  // The phone screen, the quartet and the games.
  double mode_index = 0;
  double up_offset = 20;
  double snd_cnt = 12;
  double snd_mode = 0;
  bool snd_mode_chosen = false;  // the run's start mode is settled (first run, random draw): it is kept
  std::string dance_animal;
  double dance_id = 0;  // the dance scene "dance" builds, chosen in the dance menu
  double ham_gym_phrase_id = 1;
  bool hamster_gym_first_enter = true;
  bool is_entry_qurtet = false;
  bool next = false;
  bool new_song_flag = false;
  std::shared_ptr<eng::gfx::Font> font;              // the digit font of the dialer and the phone book
  std::vector<std::pair<double, double>> all_popit;  // [picture id, not-yet-shown flag]

  // Counters and milestones kept for analytics and the rate prompt.
  double count_rateus = 0;
  bool is_unique_user = false;
  double session_counter = 0;
  bool is_possibly_send = true;
  bool visit_one_dance = false;
  bool visit_one_mini_game = false;
  bool change_round_mode = false;

  // Configuration, language, skins.
  std::optional<nlohmann::json> config;
  std::string current_mod = "xx";
  bool language_after_update = false;
  std::string skin;
  eng::audio::Voice ny_song;    // empty = none
  std::optional<int> skin_get;  // the skin bundle request while it runs
  double chskin = 0;

  // The view set-up.
  double view_delta_w = 0, view_delta_h = 0, view_width = 0, view_height = 0;

  // Sound.
  std::unique_ptr<SoundManager> sound_manager;

  // The colouring game's start-up settings.
  std::string ImagesColoringPrevious;
  std::vector<std::string> imagesColoringAll;
  std::optional<Array1<std::string>> imagesCurrent;
  bool sound = true;
  bool grid = false;
  std::vector<Rgb> draw_colors;
  // The picture on screen in the colouring game, and the number of the palette colour chosen there.
  std::string scene;
  double currentColor = 0;
};

extern Global global;

// A fresh record, as a new run of the game starts with.
void reset_global();

// Every field with a JSON form (the headless runner's --state); handles are left out.
nlohmann::json global_json(const Global& g);
