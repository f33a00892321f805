/*
 * Runs the ladybug dance from a controller that tolerates a skeleton which is not there yet. Timer
 * 1 starts the dancers, timer 0 starts the music 21 frames after them, and timer 2 repeats the
 * search for the skeleton. The controller holds the sync fields and copies its frame to the
 * ladybugs present. They report finished animations back by name, and the name decides whether one
 * ladybug leaves or the dance ends.
 */
#include "dances/ladybug_dance.h"

#include <cmath>

#include "core/analytics.h"
#include "core/art.h"
#include "core/game.h"
#include "engine/app/kinds.h"
#include "engine/app/world.h"

DINDOLO_KIND(dance_bag, "dance_bag");
DINDOLO_KIND(dance_bag1, "dance_bag1");

namespace {
constexpr const char* kSkeleton = "ladybag_dance";
// Serves both as the delay before the music and as the sync offset, so music position 0 matches
// frame 21 and 5 s matches frame 321. Changing just one use would make the dancers jump at the
// first correction.
constexpr int kMusicBehind = 21;
constexpr int kLookAgain = 20;
constexpr int kLooks = 4;
constexpr int kFlyInBeforeEnd = 99;

dance_bag1& ladybug(eng::World& w, double x, double y, double depth, double scale, const char* animation) {
  auto& b = w.create<dance_bag1>(x, y, depth);
  b.image_xscale = b.image_yscale = scale;
  b.set_anim(animation);
  return b;
}
}  // namespace

void dance_bag::on_create() {
  image_speed = 0;
  intro_ = play_intro_voice("dance_ladybug");
  countdown = intro_;
  show_frog_background();
  auto& w = world();
  auto& idle = ladybug(w, w.scene_width() / 2, w.scene_height() / 2, 100, 1, "idle_0");
  idle_dancer = idle.id();
  if (skeleton_ready()) {
    set_timer(1, intro_);
  } else {
    set_timer(2, kLookAgain);
  }
}

// Does more than test: it gives the idle ladybug art that has become available, restarts its idle
// animation, and stores the length of "action_2" in max_frames for the later sync. A skeleton
// without "action_2" counts as not ready.
bool dance_bag::skeleton_ready() {
  auto art = builtin_skeleton(kSkeleton);
  auto* idle = world().find<dance_bag1>(idle_dancer);
  if (!art_exists(art) || !idle) return false;
  if (!art_exists(idle->image)) {
    idle->image = art;
    idle->set_anim("idle_0");
  }
  max_frames = idle->frames_of("action_2");
  return max_frames > 0;
}

void dance_bag::on_step() {
  if (auto frame = sync_anim_with_sound(*this, kMusicBehind)) {
    world().each<dance_bag1>([&](dance_bag1& b) { b.image_index = *frame; });
  }
  countdown -= 1;
  // The count drops before this test, so an intro of 300 frames brings the big ladybug on step
  // 201, and one of 99 frames or fewer has no fly-in.
  if (!flown_in && std::lround(countdown) == kFlyInBeforeEnd) {
    flown_in = true;
    auto& w = world();
    ladybug(w, w.scene_width() / 2, w.scene_height() / 2 - 80, 90, 1.8, "action_3");
  }
  spent.tick();
}

void dance_bag::on_timer(int n) {
  if (n == 1) start_dancers();
  if (n == 0) {
    dance_sound = play_dance_music("snd_ladybag_dance");
    sound_len = sound_length(dance_sound);
    // max_frames comes from skeleton_ready, which must have succeeded before timer 1 or this timer
    // could be armed.
    sync_anim_with_sound_len();
    is_start_sync = true;
  }
  if (n == 2) {
    // Without its skeleton the dance looks again a few times, then goes home.
    if (skeleton_ready()) {
      // A late skeleton starts the dancers on the next frame, without waiting for what is left of
      // the intro.
      set_timer(1, 1);
    } else if (++misses >= kLooks) {
      dlog("dance_bag: no ladybug skeleton; back to the phone");
      world().go_to("main");
    } else {
      set_timer(2, kLookAgain);
    }
  }
}

void dance_bag::start_dancers() {
  auto& w = world();
  // The idle ladybug would stay behind the dancers with their frames copied onto it.
  if (auto* idle = w.find_entity(idle_dancer)) idle->destroy();
  const double cx = w.scene_width() / 2, cy = w.scene_height() / 2;
  ladybug(w, cx, cy - 80, 90, 1.8, "action_2");
  ladybug(w, cx - 180, cy - 50, 95, 0.8, "action_2");
  ladybug(w, cx + 180, cy - 50, 95, 0.8, "action_2");
  spent.restart();
  send_session_event("all_sessions", "dance", "enter", "bag");
  set_timer(0, kMusicBehind);
}

void dance_bag::dancer_done(eng::Entity& dancer, const std::string& animation) {
  // The fly-in ends on its own and removes just that ladybug. The first finished "action_2" ends
  // the dance and clears them all, while an ended "idle_0" is ignored.
  if (animation == "action_3") {
    dancer.destroy();
    return;
  }
  if (animation == "action_2" && complete_dance(ended, "bag")) world().destroy_all<dance_bag1>();
}

void dance_bag::on_scene_end() {
  stop_dance_sounds();
}

void dance_bag1::on_create() {
  image = builtin_skeleton(kSkeleton);
  skin = "";
}

void dance_bag1::on_animation_end(int /*track*/) {
  if (auto* ctrl = world().first<dance_bag>()) ctrl->dancer_done(*this, cur_anim);
}
