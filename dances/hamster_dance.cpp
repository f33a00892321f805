/*
 * Plays the hamster dance with the dancer acting as its own controller. The intro's timer 1 leads
 * to start_dancing, which sets up skeleton, music and sync and arms timer 0 for the echo. Each
 * corrected frame goes to both the hamster and the echo entity, so their poses stay together. The
 * end of the hamster's animation completes the dance.
 */
#include "dances/hamster_dance.h"

#include "audio/playback.h"
#include "core/analytics.h"
#include "core/art.h"
#include "core/files.h"
#include "core/game.h"
#include "engine/app/kinds.h"
#include "engine/app/skeleton_art.h"
#include "engine/app/world.h"

DINDOLO_KIND(dance, "dance");
DINDOLO_KIND(dance_2, "dance_2");

namespace {
constexpr const char* kSkeleton = "HUMSTER_dance_anim";
constexpr const char* kMusic = "snd_hamster.ogg";
constexpr int kEchoAfter = 4 * 60;
constexpr double kEchoApart = 60 * 2.3;
constexpr double kEchoStep = 150;
}  // namespace

void dance::on_create() {
  depth = -100500;
  image_speed = 0;
  set_timer(1, play_intro_voice("dance_hamsters"));
  show_frog_background();
}

void dance::on_timer(int n) {
  if (n == 1) start_dancing();
  if (n == 0 && started && !ended) {
    auto& e = world().create<dance_2>(140, world().scene_height() / 2, -20);
    // The echo takes over the current frame at once instead of starting from frame 0 and waiting
    // for the next music correction.
    e.image_index = image_index;
    echo = e.id();
  }
}

void dance::start_dancing() {
  image = builtin_skeleton(kSkeleton);
  image_speed = 1;
  x = world().scene_width() / 2;
  y = world().scene_height() * 0.87;
  depth = -1500;
  skin = "";
  spent.restart();
  ended = false;
  started = true;
  set_anim("dance");
  set_timer(0, kEchoAfter);
  // This must come before the music starts, or it would silence the music as well.
  stop_dance_sounds();
  if (frames_of("dance") <= 0) leave_dance_later("no hamster skeleton or no animation \"dance\"");
  // Without the file the sync flag stays down and the skeleton runs at image_speed 1; the dance
  // still ends through on_animation_end.
  if (game::files::exists(kMusic)) {
    dance_sound = audio_play_file(kMusic, false);
    is_start_sync = true;
    max_frames = frames_of("dance");
    sound_len = sound_length(dance_sound);
  }
  sync_anim_with_sound_len();
  send_session_event("all_sessions", "dance", "enter", "hamster");
}

void dance::on_step() {
  if (auto frame = sync_anim_with_sound(*this, 0)) {
    // The lookup finds nothing before the echo joins or after it has destroyed itself.
    if (auto* e = world().find<dance_2>(echo)) e->image_index = *frame;
  }
  if (started) spent.tick();
}

void dance::on_animation_end(int /*track*/) {
  if (started) complete_dance(ended, "hamster");
}

void dance::on_scene_end() {
  stop_dance_sounds();
  // complete_dance raises ended before it changes scene, so this event goes out only when a
  // started dance is left early. Leaving during the intro sends nothing.
  if (started && !ended) send_event("Mole_hole_game", "left_show_unfinished");
}

void dance::on_draw() {
  if (started) draw_self();
}

void dance_2::on_create() {
  skin = "";
  image = builtin_skeleton(kSkeleton);
  set_anim("dance_back");
  counter = 0;
}

void dance_2::on_draw() {
  ++counter;
  // One pose drawn three times, each copy joining 2.3 s after the one before.
  const double home = x;
  for (int k = 0; k < 3; ++k) {
    // kEchoApart is 138 frames: the first copy shows at once, the second from count 139, the third
    // from count 277. With x at 140 they stand at 140, 290 and 440.
    if (counter <= k * kEchoApart) break;
    x = home + k * kEchoStep;
    draw_self();
  }
  // Without restoring x the echo would drift to the right with each draw.
  x = home;
}

void dance_2::on_animation_end(int /*track*/) {
  destroy();
}
