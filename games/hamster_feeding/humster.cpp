/*
 * Runs the feeding rounds as a chain of timers, path ends and animation ends. Timer 3 brings in
 * the table and raises event 0, which lays out the foods; a tapped food calls food_chosen, and its
 * arrival calls food_arrived, which starts the eating animation and sends the rest away. The end
 * of that animation raises event 0 again for the next round. anim_ decides what an animation's end
 * means, so it must change together with the animation played, and food_id must hold until the
 * eating animation ends.
 */
#include "games/hamster_feeding/humster.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/analytics.h"
#include "core/art.h"
#include "core/back.h"
#include "core/game.h"
#include "core/global.h"
#include "core/helpers.h"
#include "core/rand.h"
#include "core/seams.h"
#include "core/skeleton_play.h"
#include "core/view.h"
#include "engine/app/kinds.h"
#include "engine/app/skeleton_art.h"
#include "engine/app/world.h"
#include "engine/audio/audio.h"
#include "engine/io/records.h"
#include "games/hamster_feeding/humster_food.h"
#include "games/help_hand/help_hand.h"

DINDOLO_KIND(humster, "humster");
DINDOLO_KIND(humster_center, "humster_center");

namespace {
constexpr std::array<const char*, 20> kFoodNames{
    "burger", "sausage", "milkshake", "onion", "cucumber", "maize", "pepper", "sushi",    "tomato", "tea",
    "fish",   "milk",    "eggs",      "pizza", "jelly",    "cake",  "steak",  "icecream", "lemon",  "cheese"};

// The back button's height, which the table keeps.
double back_level(eng::World& w) {
  if (auto* b = w.first<back>()) return b->y;
  return 952;
}

humster_food* flying_food(eng::World& w) {
  humster_food* found = nullptr;
  w.each<humster_food>([&](humster_food& f) {
    if (!found && f.flying()) found = &f;
  });
  return found;
}
}  // namespace

// Ids index kFoodNames, so 7 gives en_g9_sushi; an id outside 0 to 19 gives an empty string.
std::string switch_food(int food_id) {
  if (food_id < 0 || food_id >= static_cast<int>(kFoodNames.size())) return "";
  return std::string("en_g9_") + kFoodNames[static_cast<std::size_t>(food_id)];
}

// By the order of kFoodNames, onion, pepper and lemon are not tasty, fish and cheese are spoiled,
// and the rest draw one of three lines at random.
std::string switch_food_tasty(int food_id) {
  if (equals_to_oneof(food_id, 3, 6, 18)) return "en_g9_nottasty";
  if (equals_to_oneof(food_id, 10, 19)) return "en_g9_spoild";
  static const std::array<const char*, 3> kTasty{"en_g9_tasty", "en_g9_tasty_2", "en_g9_tasty_3"};
  return kTasty[static_cast<std::size_t>(game::irandom(0, 2))];
}

void humster::play_own(const std::string& sound, bool loop) {
  audio_play_soun(sound, 1, loop);
  // Taken at once, because the next voice started takes over cur_music; current_ lets
  // on_animation_end stop the hamster's own sound and not a voice.
  current_ = global.cur_music.playback;
}

void humster::on_create() {
  setup_view();
  image = asset_add_includes("hamster_eating.json");
  play_own("hamster_eating_ham_idle_0");
  audio_play_soun("en_g9_feedhamster", 1, false);
  // Timer 1 runs for the length of the voice just started, at least one frame, and then lifts the
  // music from 0.25 to 0.4.
  set_timer(1, std::max(1, static_cast<int>(std::ceil(cur_music_seconds() * eng::kFps))));
  // The music is not the voice started last, so the first tap's "stop the last voice" leaves it on.
  if (game::has_audio()) {
    auto& audio = game::audio();
    if (auto bg = audio.load_builtin("hamster_bg")) {
      music_ = audio.play(bg, 1, true);
      audio.set_gain(music_, 0.25f);
    } else {
      eng::records::asset_miss("sound", "hamster_bg");
    }
  }
  play_animation(*this, "ham_idle_0", true);
  anim_ = "ham_idle_0";
  feedings = 0;

  auto& w = world();
  const double sw = w.scene_width(), sh = w.scene_height();
  auto& bg = w.create<humster_room>(sw / 2, sh / 2, 1000);
  bg.image = load_sprite("spr_humster_bg", "asets/hamster_eat/spr_humster_bg.png");
  bg.image_xscale = bg.image_yscale = 1.6;
  w.create<humster_decor>(sw * 0.2, sh * 0.3, 900).image =
      load_sprite("spr_humster_towel", "asets/hamster_eat/spr_humster_towel.png");
  w.create<humster_decor>(sw * 0.8, sh * 0.3, 900).image =
      load_sprite("spr_humster_pan", "asets/hamster_eat/spr_humster_pan.png");
  set_timer(3, 5);

  // A flying food gets a new ystart but keeps its y, so its flight is not disturbed. The hook
  // captures nothing and finds its objects through the world, yet it stays installed until
  // on_destroy or on_scene_end clears it.
  seams().anchor_to_back = [](double back_y) {
    auto& world = game::world();
    world.each<table>([&](table& t) { t.y = back_y; });
    world.each<humster_food>([&](humster_food& f) {
      f.ystart = back_y + 10;
      if (!f.flying()) f.y = back_y + 10;
    });
  };
}

void humster::on_destroy() {
  seams().anchor_to_back = nullptr;
}

void humster::on_scene_end() {
  seams().anchor_to_back = nullptr;
  if (game::has_audio()) game::audio().stop_all();
}

void humster::on_timer(int n) {
  if (n == 1 && game::has_audio()) game::audio().set_gain(music_, 0.4f);
  if (n == 2) audio_play_soun(switch_food_tasty(food_id), 1, false);
  if (n == 3) {
    auto& t = world().create<table>(world().scene_width() + 200, back_level(world()), 800);
    table_ = t.id();
    t.move_table_left();
    raise(0);
  }
}

void humster::on_user_event(int n) {
  if (n != 0) return;
  auto& w = world();
  w.destroy_all<humster_food>();
  progress = 0;
  auto* t = w.find<table>(table_);
  const double table_x = t ? t->x : w.scene_width() + 200;
  const double level = back_level(w) + 10;
  const auto ids = irandom_arr(0, 19, 3);
  for (int i = 0; i < static_cast<int>(ids.size()); ++i) {
    // Foods start at fixed offsets from the table and travel as far as it does at the same speed,
    // so they ride along: in a scene 1000 wide the table goes from 1200 to 350 and the foods from
    // 1220, 1355 and 1490 to 370, 505 and 640.
    auto& f = w.create<humster_food>(table_x + 135 * i + 20, level, 600);
    f.set_food(ids[static_cast<std::size_t>(i)], i);
    f.move_food_left(w.scene_width() * 0.35);
  }
}

void humster::food_chosen() {
  if (anim_ != "ham_idle_2") {
    play_animation(*this, "ham_idle_2", false);
    anim_ = "ham_idle_2";
  }
  eyes = true;
}

void humster::food_arrived(humster_food& food) {
  humster_food::block = false;
  eyes = false;
  food_id = food.id;
  ++feedings;
  ++progress;
  send_event("feed_hamster_tap", "give_" + std::to_string(feedings), std::to_string(food.id));
  send_event("feed_hamster_tap", "prgoress", std::to_string(progress));
  // The verdict voice comes two seconds later and reads food_id, since the food itself is
  // destroyed below.
  set_timer(2, 2 * eng::kFps);
  play_own("hamster_eating_ham_" + std::to_string(food.id));
  anim_ = "ham_" + std::to_string(food.id);
  play_animation(*this, anim_, false);
  auto& w = world();
  w.each<humster_food>([&](humster_food& f) {
    f.mt_enable = false;
    if (&f != &food) f.move_right();
  });
  if (auto* t = w.find<table>(table_)) t->move_right();
  food.destroy();
}

void humster::on_animation_end(int track) {
  if (track != 0) return;
  // The old sound must stop before a branch starts the next one and overwrites current_.
  if (game::has_audio()) game::audio().stop(current_);
  if (anim_ == "ham_idle_0") {
    play_own("hamster_eating_ham_idle_0");
  } else if (anim_ == "ham_idle_2") {
    play_own("hamster_eating_ham_idle_2");
    eyes = true;
    // ham_idle_3 matches no branch here, so it goes on looping until food_arrived replaces it.
    anim_ = "ham_idle_3";
    play_animation(*this, anim_, true);
  } else if (anim_ == "ham_" + std::to_string(food_id)) {
    eyes = false;
    play_own("hamster_eating_ham_idle_0", true);
    anim_ = "ham_idle_0";
    play_animation(*this, anim_, true);
    world().each<humster_food>([](humster_food& f) { f.mt_enable = true; });
    if (auto* t = world().find<table>(table_)) t->move_table_left();
    raise(0);
  }
}

void humster::on_step() {
  if (eyes) {
    follow_with_eyes();
  } else {
    eng::release_bone(*this, "hamster36");
    eng::release_bone(*this, "hamster39");
  }
}

void humster::follow_with_eyes() {
  auto& w = world();
  double tx = 512, ty = 288;
  if (auto* f = flying_food(w)) {
    tx = f->x;
    ty = f->y;
  }
  // Clamping keeps the pupils in range even when the food is outside the scene: bx stays within
  // -22 to -4 and by within 3.6 to 28.6. A food at the centre gives -13 and 16.1.
  tx = std::clamp(tx / w.scene_width(), 0.0, 1.0);
  ty = std::clamp(ty / w.scene_height(), 0.0, 1.0);
  // The eye bones take (28.6 - 25 ty, 22 - 18 tx) on axes turned a quarter against the screen's;
  // this rig's pupil bones are not turned, so the pair is turned here instead.
  const float bx = static_cast<float>(-(22 - 18 * tx)), by = static_cast<float>(28.6 - 25 * ty);
  eng::hold_bone(*this, "hamster36", bx, by);
  eng::hold_bone(*this, "hamster39", bx, by);
}
