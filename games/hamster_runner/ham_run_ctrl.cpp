/*
 * Plays the hamster as a small state machine keyed by animation name. start() begins an animation
 * and marks it fresh; the next pass through the end of on_step measures its length, zeroes the
 * timer and swaps the sounds; on_animation_end picks what follows. Presses and an idle counter
 * start the sketches, and a press late in a sketch is held in next_anim_set_name until that sketch
 * is over.
 */
#include "games/hamster_runner/ham_run_ctrl.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "audio/playback.h"
#include "core/art.h"
#include "core/game.h"
#include "core/global.h"
#include "core/rand.h"
#include "core/skeleton_play.h"
#include "core/view.h"
#include "engine/app/engine.h"
#include "engine/app/kinds.h"
#include "engine/app/skeleton_art.h"
#include "engine/gfx/batcher.h"
#include "games/help_hand/help_hand.h"

DINDOLO_KIND(ham_run_ctrl, "ham_run_ctrl");
DINDOLO_KIND(hamster_runner_bg, "hamster_runner_bg");
DINDOLO_KIND(hamster_runner, "hamster_runner");

bool runner_idle() {
  auto* h = game::world().first<hamster_runner>();
  return h && h->current() == "idle";
}

namespace {
const std::vector<double> kTapSketches{0, 1, 5, 6, 7, 8, 10, 11, 12, 13};
const std::vector<double> kAutoSketches{2, 3, 4, 9};
constexpr int kHintAfter = 5 * eng::kFps, kAutoAfter = 7 * eng::kFps;

// Sketch 6 is played in three parts, in, idle and out, chained by on_animation_end; the others are
// one animation each, so 5 gives action_5.
std::string sketch_name(int number) {
  return number == 6 ? "action_6_in" : "action_" + std::to_string(number);
}

// Takes a number out of the bag at a uniformly drawn place, refilling an empty bag first.
int draw_from(Array1<double>& bag, const std::vector<double>& all, std::size_t* place = nullptr) {
  if (bag.len() == 0) bag.push(all);
  const auto at = static_cast<std::size_t>(game::irandom(0, static_cast<int>(bag.len()) - 1));
  if (place) *place = at;
  // The number is only read here. The caller deletes it at *place once it is used, so a press that
  // is turned down costs the bag nothing.
  return static_cast<int>(bag.get_value(at));
}
}  // namespace

void ham_run_ctrl::on_create() {
  setup_view();
  auto& w = world();
  const double cx = w.scene_width() / 2.0;
  w.create<hamster_runner_bg>(cx, w.scene_height() / 2.0 + 50, depth + 10);
  w.create<hamster_runner>(cx, global.view_height + global.view_delta_h - 570, depth);
  audio_play_soun("en_hamster_game_enter", 1, false);
}

void ham_run_ctrl::on_scene_end() {
  if (cur_music_playing()) cur_music_stop();
}

void hamster_runner_bg::on_create() {
  image = asset_add_includes("hamster_runner_bg.json");
  // Its origin is the skeleton's, so the floor lines up with the stage wherever the view reaches.
  backdrop_ = asset_add_includes("hamster_runner_backdrop.png", 350, 800);
}

void hamster_runner_bg::on_draw() {
  draw_filling_view(backdrop_, 0, x, y, image_xscale, image_yscale);
  draw_self();
}

void hamster_runner::on_create() {
  mt_global = true;
  image = asset_add_includes("hamster_runner.json");
  tap_bag = Array1<double>::copy_of(kTapSketches);
  auto_bag = Array1<double>::copy_of(kAutoSketches);
  n_stack_sound("ham_run_bg", false, true);
  start("intro");
}

void hamster_runner::start(const std::string& name, bool loop) {
  anim_ = name;
  fresh_ = true;
  play_animation(*this, name, loop);
}

void hamster_runner::on_step() {
  if (anim_ == "idle") {
    cinema_mode_on = false;
    ++time_set_rnd_anim;
    ++time_help;
  }
  if (started_) ++timer;
  // Both counters run only in idle, so at 60 frames a second the hint comes on idle frame 301 and
  // the sketch on frame 421.
  if (time_help > kHintAfter) show_hint();
  if (time_set_rnd_anim > kAutoAfter) automatic_sketch();
  // Comes last, so a sketch begun by automatic_sketch above is measured in this same step, and the
  // timer is zeroed after its own increment.
  if (fresh_) {
    // The animation's frame 1: its length, and its sound in place of the previous one's.
    fresh_ = false;
    started_ = true;
    duration_anim = eng::animation_frames(*this, anim_) / static_cast<double>(eng::kFps);
    timer = 0;
    stop_snd("ham_run_" + prev_anim_str);
    n_stack_sound("ham_run_" + anim_);
  }
}

void hamster_runner::dismiss_hint() {
  time_help = 0;
  if (!world().exists<help_hand>()) return;
  world().destroy_all<help_hand>();
  if (cur_music_playing()) cur_music_stop();
}

void hamster_runner::on_press_anywhere() {
  dismiss_hint();
  std::size_t place = 0;
  const int number = draw_from(tap_bag, kTapSketches, &place);
  time_set_rnd_anim = 0;
  const std::string name = sketch_name(number);
  if (anim_ == "idle") {
    next_anim_set_name.clear();
    cinema_mode_on = true;
    start(name);
    tap_bag.del_idx(place);
  } else if (static_cast<double>(timer) / eng::kFps > duration_anim - 2 && next_anim_set_name.empty()) {
    // Queued only near the end, one at a time: in a 5 s animation a press counts once the timer
    // passes 180 frames, and further presses are ignored while a name is waiting.
    next_anim_set_name = name;
    tap_bag.del_idx(place);
  }
}

void hamster_runner::on_animation_end(int track) {
  if (track != 0) return;
  // The queued name and prev_anim_str stay untouched between the parts, so a press queued during
  // the first part plays after action_6_out.
  if (anim_ == "action_6_in") {
    start("action_6_idle");
    return;
  }
  if (anim_ == "action_6_idle") {
    start("action_6_out");
    return;
  }
  prev_anim_str = anim_;
  if (!next_anim_set_name.empty()) {
    cinema_mode_on = true;
    // The exchange empties the queue as it hands over the name; otherwise the same sketch would
    // follow itself without end.
    start(std::exchange(next_anim_set_name, std::string{}));
  } else {
    start("idle", true);
  }
}

void hamster_runner::automatic_sketch() {
  std::size_t place = 0;
  const int number = draw_from(auto_bag, kAutoSketches, &place);
  auto_bag.del_idx(place);
  time_set_rnd_anim = 0;
  dismiss_hint();
  // cinema_mode_on is still false from idle, so these sketches play without bars. Sketch 6 is not
  // in this bag, so the number needs no sketch_name().
  start("action_" + std::to_string(number));
}

void hamster_runner::show_hint() {
  time_help = 0;
  if (world().exists<help_hand>()) return;
  world().create<help_hand>(x + 80, y, depth - 1);
  audio_play_soun("en_hamster_game_repeat", 1, false);
}

void hamster_runner::on_draw() {
  draw_self();
  if (cinema_mode_h > 0) {
    if (auto* b = engine().batcher()) {
      const auto left = static_cast<float>(global.view_delta_w),
                 top = static_cast<float>(global.view_delta_h);
      const auto w = static_cast<float>(global.view_width), h = static_cast<float>(global.view_height);
      const auto bar = static_cast<float>(cinema_mode_h);
      b->fill_rect({left, top, w, bar}, eng::gfx::kBlack, 1);
      b->fill_rect({left, top + h - bar, w, bar}, eng::gfx::kBlack, 1);
    }
  }
  if (bars_frame_ == world().frame()) return;  // once a frame, however many views draw
  bars_frame_ = world().frame();
  // The bars grow or shrink by 10 px a frame, so 0 to 90 takes nine frames; min and max stop them
  // at the target.
  const double target = cinema_mode_on ? cinema_mode_max_h : 0;
  cinema_mode_h =
      cinema_mode_h < target ? std::min(target, cinema_mode_h + 10) : std::max(target, cinema_mode_h - 10);
}
