/*
 * Runs the gym scene: pieces slide in with a rack, a press sends one to the hamster, and the
 * hamster performs that piece's exercise before a new set arrives. Timer 2 creates the rack and
 * raises event 0, which lays out the pieces; timer 0 gives hints and timer 1 opens the pieces to
 * presses. An accepted press goes through piece_taken, the end of the flight through on_path_end
 * to exercise, and the animation's end through exercise_done back to event 0. is_block_touch holds
 * from piece_taken to exercise_done, so one exercise runs at a time.
 */
#include "games/hamster_gym/hamster_gym_ctrl.h"

#include <algorithm>
#include <cmath>

#include "core/analytics.h"
#include "core/art.h"
#include "core/back.h"
#include "core/game.h"
#include "core/global.h"
#include "core/rand.h"
#include "core/seams.h"
#include "core/settings.h"
#include "core/skeleton_play.h"
#include "core/view.h"
#include "engine/app/kinds.h"
#include "engine/app/world.h"

DINDOLO_KIND(hamster_gym_ctrl, "hamster_gym_ctrl");
DINDOLO_KIND(hamster_gym_rack, "hamster_gym_rack");
DINDOLO_KIND(gym_item, "gym_item");
DINDOLO_KIND(hamster_gym, "hamster_gym");
DINDOLO_KIND(ham_gym_help, "ham_gym_help");

namespace {
// Indexed by piece id without a check, so ids must stay within 0 to 15.
constexpr double kPieceScales[16] = {0.6, 0.6, 0.6, 0.6, 0.6, 0.6, 0.4, 0.6,
                                     0.6, 0.3, 0.6, 0.5, 0.6, 0.6, 0.5, 0.6};
// kSlide is a distance here, not a speed. With the back button at 952 the rack stands at 949 and
// the pieces at 914; kReach is measured from a piece's middle.
constexpr double kSlide = 470, kRackAboveBack = 3, kPieceAboveRack = 35, kReach = 80;

hamster_gym_ctrl* ctrl() {
  return game::world().first<hamster_gym_ctrl>();
}

double drawn_height(const eng::Entity& e) {
  return art_size(e).h * std::fabs(e.image_yscale);
}

void stop_idle_sounds() {
  for (int n = 0; n < 3; ++n) stop_snd("snd_ham_gym_idle_" + std::to_string(n));
}
}  // namespace

// ---- the controller --------------------------------------------------------------------------------

bool gym_pieces_ready() {
  auto& w = game::world();
  auto* c = ctrl();
  if (!c || c->is_block_touch || w.count<gym_item>() != 3) return false;
  bool ready = true;
  w.each<gym_item>([&](gym_item& p) { ready = ready && !p.tap_time && !p.moving(); });
  return ready;
}

void hamster_gym_ctrl::on_create() {
  // A missing entry reads as 1, a first visit; the 0 written below makes later visits skip the
  // wait.
  global.hamster_gym_first_enter =
      game::ini::read_real("new_flag.ini", "main", "ham_gym_first_enter", 1) > 0.5;
  setup_view();
  bg_ = asset_add_includes("spr_hamster_gym_bg.png");
  items_id.clear();
  for (int i = 0; i < items_cnt; ++i) items_id.push_back(i);
  if (auto* b = world().first<back>()) back_y_ = b->y;

  music_ = n_stack_sound("snd_ham_gym_bg", false, true);
  set_sound_gain(music_, 0.1);
  audio_play_soun("en_tablet_sport_hamster_enter", 1, false);
  // Timer 0 waits out the greeting voice, so the length must be read after that voice starts.
  set_timer(0, std::max(1, static_cast<int>(std::ceil(cur_music_seconds() * eng::kFps))));

  auto& w = world();
  w.create<hamster_gym>(w.scene_width() / 2.0, w.scene_height() / 2.0 + 100, depth - 10);
  set_timer(2, 4);

  if (global.hamster_gym_first_enter) {
    // The very first visit: the pieces wait for the first task prompt.
    global.hamster_gym_first_enter = false;
  } else {
    drag_item = true;
  }
  game::ini::write_real("new_flag.ini", "main", "ham_gym_first_enter", 0);

  seams().anchor_to_back = [](double back_y) {
    auto& world = game::world();
    world.each<hamster_gym_rack>([&](hamster_gym_rack& r) { r.y = back_y - kRackAboveBack; });
    world.each<gym_item>([&](gym_item& p) {
      if (!p.tap) p.y = back_y - kRackAboveBack - kPieceAboveRack;
    });
  };
}

void hamster_gym_ctrl::on_destroy() {
  seams().anchor_to_back = nullptr;
}

void hamster_gym_ctrl::on_scene_end() {
  seams().anchor_to_back = nullptr;
}

void hamster_gym_ctrl::on_draw() {
  if (art_exists(bg_)) draw_filling_view(bg_, 0, world().scene_width() / 2.0, world().scene_height() / 2.0);
}

void hamster_gym_ctrl::on_timer(int n) {
  auto& w = world();
  if (n == 2) {
    w.create<hamster_gym_rack>(global.view_width + global.view_delta_w + 230, back_y_ - kRackAboveBack,
                               depth - 20);
    // The rack must exist before the layout, which takes its height and starts its slide.
    raise(0);
  } else if (n == 0) {
    set_timer(1, eng::kFps);
    // The task phrase is worked out as the prompts go, though the game keeps it to itself.
    if (!repeat_snd) {
      // An id of 2 gives task2 and leaves 1 for next time; 1.5 lies between the two values.
      task_phrase = "en_tablet_sport_hamster_task" + std::to_string(global.ham_gym_phrase_id > 1.5 ? 2 : 1);
      global.ham_gym_phrase_id = global.ham_gym_phrase_id > 1.5 ? 1 : 2;
      repeat_snd = true;
    } else {
      task_phrase = "en_tablet_sport_hamster_task" + std::to_string(repeat_snd_id) + "_repeat";
      repeat_snd_id = repeat_snd_id == 1 ? 2 : 1;
    }
    if (!w.exists<ham_gym_help>()) {
      const int slot = game::irandom(0, 2);
      gym_item* piece = nullptr;
      w.each<gym_item>([&](gym_item& p) {
        if (!piece && p.slot == slot && !p.tap) piece = &p;
      });
      // y is the piece's foot, so half the drawn height reaches its middle, and 50 more lifts the
      // hint above that.
      if (piece) w.create<ham_gym_help>(piece->x, piece->y - drawn_height(*piece) / 2 - 50, piece->depth - 5);
    }
    set_timer(0, 10 * eng::kFps);
  } else if (n == 1) {
    set_sound_gain(music_, 0.2);
    w.each<gym_item>([](gym_item& p) { p.tap_time = false; });
    drag_item = true;
  }
}

void hamster_gym_ctrl::on_user_event(int n) {
  if (n != 0) return;
  auto& w = world();
  w.destroy_all<gym_item>();
  // Ids leave the pool as they are drawn, so none comes back before a refill. With 16 ids and
  // three a round, five rounds use 15, and the one left over is dropped when the pool is filled
  // anew.
  if (static_cast<int>(items_id.size()) < create_cnt) {
    items_id.clear();
    for (int i = 0; i < items_cnt; ++i) items_id.push_back(i);
  }
  auto* rack = w.first<hamster_gym_rack>();
  const double rack_y = rack ? rack->y : back_y_ - kRackAboveBack;
  const double right = global.view_width + global.view_delta_w;
  for (int i = 0; i < create_cnt; ++i) {
    const auto at = static_cast<std::size_t>(game::irandom(0, static_cast<int>(items_id.size()) - 1));
    int id = items_id[at];
    items_id.erase(items_id.begin() + static_cast<std::ptrdiff_t>(at));
    if (id < 0 || id >= items_cnt) id = game::irandom(0, items_cnt - 1);
    // Each piece travels 470 to the left, as the rack does from its own start. With right at 1024
    // the rack goes from 1254 to 784 and the pieces from 1114, 1254 and 1394 to 644, 784 and 924.
    auto& p = w.create<gym_item>(right + 90 + 140 * i, rack_y - kPieceAboveRack, depth - 30 - i);
    p.set_item(id, i);
    p.set_path(p.x, p.y, p.xstart - kSlide, p.y);
  }
  // To its place, wherever the last slide out had got to.
  if (rack) rack->set_path(rack->x, rack->y, rack->xstart - kSlide, rack->y);
}

void hamster_gym_ctrl::piece_taken() {
  is_block_touch = true;
  // Prompts and hints pause during the exercise. Timer 1 may still fire and clear tap_time, but
  // is_block_touch refuses presses meanwhile.
  cancel_timer(0);
  world().destroy_all<ham_gym_help>();
  ++items_done_cnt;
  send_event("rm_hamster_gym", "progress", std::to_string(items_done_cnt));
}

void hamster_gym_ctrl::exercise_done() {
  is_block_touch = false;
  raise(0);
  set_timer(0, 7 * eng::kFps);
}

// ---- movers ----------------------------------------------------------------------------------------

void gym_mover::set_path(double x1, double y1, double x2, double y2, double speed) {
  // The mover jumps to the start point at once. The speed is scaled by 0.3 for the path, so 20
  // becomes 6.
  x = x1;
  y = y1;
  path_.start({static_cast<float>(x1), static_cast<float>(y1)},
              {static_cast<float>(x2), static_cast<float>(y2)}, static_cast<float>(speed * 0.3),
              [this] { on_path_end(); });
}

void gym_mover::on_step() {
  if (!path_.active()) return;
  auto p = path_.step();
  x = p.x;
  y = p.y;
}

void hamster_gym_rack::on_create() {
  image = asset_add_includes("spr_hamster_gym_rack.png");
  image_xscale = 0.9;
  image_yscale = 0.8;
}

// ---- the pieces ------------------------------------------------------------------------------------

void gym_item::set_item(int id, int rack_slot) {
  act_idx = id;
  slot = rack_slot;
  const std::string file = "spr_gym_item_" + std::to_string(id) + ".png";
  image = asset_add_includes(file);
  const ArtSize size = art_size(*this);
  // The second load puts the origin at the bottom centre, so y is where the piece stands; the
  // press test and the hint's place count on that.
  if (size.w > 0) image = asset_add_includes(file, size.w / 2, size.h);
  image_xscale = image_yscale = kPieceScales[id];
  mt_global = true;
}

void gym_item::on_press_anywhere() {
  if (followed == -1) followed = mt_devId_p;
  auto* c = ctrl();
  if (!c || c->is_block_touch || tap || tap_time) return;
  const double cy = y - drawn_height(*this) / 2;
  if (std::hypot(mt_mouse_x - x, mt_mouse_y - cy) > kReach) return;
  // Pieces stand 140 apart and each reaches 80, so one press can fall within two; piece_taken sets
  // is_block_touch, and the second piece then refuses the press.
  c->piece_taken();
  world().each<gym_item>([](gym_item& p) { p.tap_time = true; });
  tap = true;
  depth -= 20;
  if (cur_music_playing()) cur_music_stop();
  audio_play_soun("en_tablet_sport_hamster_" + get_name_action_snd(act_idx), 1, false);
  if (auto* h = world().first<hamster_gym>()) set_path(x, y, h->x, h->y);
}

void gym_item::on_release_anywhere() {
  followed = -1;
}

void gym_item::on_path_end() {
  auto& w = world();
  if (!tap) {
    const double left = global.view_delta_w, right = left + global.view_width;
    auto* c = ctrl();
    // A slide in ends inside the view and opens the whole set; a slide out ends past the right
    // edge and opens nothing. drag_item must be set too, which on a first visit waits for timer 1.
    if (tap_time && x > left && x < right && c && c->drag_item)
      w.each<gym_item>([](gym_item& p) { p.tap_time = false; });
    return;
  }
  w.each<gym_item>([&](gym_item& p) {
    if (&p != this) p.set_path(p.x, p.y, p.xstart, p.ystart);
  });
  w.each<hamster_gym_rack>([](hamster_gym_rack& r) { r.set_path(r.x, r.y, r.xstart, r.y); });
  if (auto* h = w.first<hamster_gym>()) h->exercise(act_idx);
  destroy();
}

// ---- the hamster -----------------------------------------------------------------------------------

void hamster_gym::on_create() {
  image = asset_add_includes("sport_hamster_v2_1.json");
  anim_ = "idle_0";
  play_animation(*this, anim_, true);
  n_stack_sound("snd_ham_gym_idle_0", false, true);
  game::ini::write_real("flag_new.ini", "hamster_gym_update", "first_enter", 0);
}

void hamster_gym::exercise(int id) {
  stop_idle_sounds();
  n_stack_sound("snd_ham_gym_act_" + std::to_string(id));
  anim_ = "action_" + std::to_string(id);
  play_animation(*this, anim_, false);
}

void hamster_gym::play_idle(int n) {
  anim_ = "idle_" + std::to_string(n);
  play_animation(*this, anim_, true);
  n_stack_sound("snd_ham_gym_idle_" + std::to_string(n), false, true);
}

void hamster_gym::on_animation_end(int track) {
  // Ends of idle animations are ignored, and play_idle changes anim_ before exercise_done is
  // called, so each exercise is reported once.
  if (track != 0 || anim_.find("action") == std::string::npos) return;
  play_idle(next_idle);
  next_idle = (next_idle + 1) % 3;
  if (auto* c = ctrl()) c->exercise_done();
}

// ---- the hint --------------------------------------------------------------------------------------

void ham_gym_help::on_create() {
  // The hint lasts for one run of its animation, and while it exists timer 0 of the controller
  // makes no second one.
  image = asset_add_includes("ham_gym_help.json");
  play_animation(*this, "action_0", false);
}

void ham_gym_help::on_animation_end(int) {
  destroy();
}
