/*
 * Holds the single shared record, swaps it for a fresh one on reset and turns it into JSON for
 * inspection. The dump only reads the record, and runtime objects such as the font, the voices and
 * the sound manager do not appear in it.
 */
#include "core/global.h"

#include "audio/sound_manager.h"

Global global;

// These are defaulted here, where SoundManager is a complete type. The header only
// forward-declares it, and the unique_ptr holding it could not be destroyed there.
Global::Global() = default;
Global::~Global() = default;
Global::Global(Global&&) noexcept = default;
Global& Global::operator=(Global&&) noexcept = default;

void reset_global() {
  // The move assignment releases what the old record owned, its sound manager included, so
  // pointers and references into the old fields must not be kept across a reset.
  global = Global{};
}

namespace {
template <class T>
nlohmann::json opt(const std::optional<T>& v) {
  // An empty optional still gets its key, with null as the value: call_id unset gives null,
  // call_id 7 gives 7.0.
  return v ? nlohmann::json(*v) : nlohmann::json(nullptr);
}
}  // namespace

nlohmann::json global_json(const Global& g) {
  nlohmann::json j;
  j["prev_scene"] = g.prev_scene;
  j["scale"] = g.scale;
  nlohmann::json sprites = nlohmann::json::array();
  // Only the names are written, in queue order; the art has no JSON form.
  for (auto& s : g.loaded_sprites) sprites.push_back(s.name);
  j["loaded_sprites"] = sprites;
  j["gruns"] = g.gruns;
  j["fsq"] = g.fsq;
  j["show"] = g.show;
  j["counter_test_anr"] = g.counter_test_anr;
  j["random_mode"] = g.random_mode;
  j["count_amimals"] = g.count_amimals;
  // The optional is tested before its array is reached, and an unset one gives null, which keeps
  // it distinct from an empty list.
  j["postcards_id_arr"] =
      g.postcards_id_arr ? nlohmann::json(*g.postcards_id_arr->array) : nlohmann::json(nullptr);
  j["anim_names"] = g.anim_names;
  j["phonesnew"] = g.phonesnew;
  j["phones"] = g.phones;
  j["newlist"] = g.newlist;
  j["numb"] = g.numb;
  j["cnt"] = g.cnt;
  j["animal"] = opt(g.animal);
  j["call_id"] = opt(g.call_id);
  j["mode_index"] = g.mode_index;
  j["up_offset"] = g.up_offset;
  j["snd_cnt"] = g.snd_cnt;
  j["snd_mode"] = g.snd_mode;
  j["snd_mode_chosen"] = g.snd_mode_chosen;
  j["dance_animal"] = g.dance_animal;
  j["dance_id"] = g.dance_id;
  j["ham_gym_phrase_id"] = g.ham_gym_phrase_id;
  j["hamster_gym_first_enter"] = g.hamster_gym_first_enter;
  j["is_entry_qurtet"] = g.is_entry_qurtet;
  j["next"] = g.next;
  j["new_song_flag"] = g.new_song_flag;
  nlohmann::json popit = nlohmann::json::array();
  // Two numbers in braces make a JSON array, so picture 3 with flag 1 is written as [3.0, 1.0].
  for (auto& [id, flag] : g.all_popit) popit.push_back({id, flag});
  j["all_popit"] = popit;
  j["count_rateus"] = g.count_rateus;
  j["promo_show"] = g.promo_show;
  j["is_unique_user"] = g.is_unique_user;
  j["session_counter"] = g.session_counter;
  j["is_possibly_send"] = g.is_possibly_send;
  j["visit_one_dance"] = g.visit_one_dance;
  j["visit_one_mini_game"] = g.visit_one_mini_game;
  j["change_round_mode"] = g.change_round_mode;
  j["config"] = opt(g.config);
  j["current_mod"] = g.current_mod;
  j["language_after_update"] = g.language_after_update;
  j["skin"] = g.skin;
  j["chskin"] = g.chskin;
  j["view_delta_w"] = g.view_delta_w;
  j["view_delta_h"] = g.view_delta_h;
  j["view_width"] = g.view_width;
  j["view_height"] = g.view_height;
  j["ImagesColoringPrevious"] = g.ImagesColoringPrevious;
  j["imagesColoringAll"] = g.imagesColoringAll;
  j["imagesCurrent"] = g.imagesCurrent ? nlohmann::json(*g.imagesCurrent->array) : nlohmann::json(nullptr);
  j["sound"] = g.sound;
  j["grid"] = g.grid;
  nlohmann::json colors = nlohmann::json::array();
  for (auto& c : g.draw_colors) colors.push_back({c.r, c.g, c.b});
  j["draw_colors"] = colors;
  j["scene"] = g.scene;
  j["currentColor"] = g.currentColor;
  return j;
}
