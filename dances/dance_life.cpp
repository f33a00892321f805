/*
 * Carries a dance from its spoken intro to the return to scene "main". A controller uses the
 * intro's length in frames as its timer, starts its music, and ticks SpentTime from its step. A
 * dance then leaves either through complete_dance, guarded by the caller's own flag, or through a
 * dance_exit entity when its animation is missing. Both ways lead to the same scene.
 */
#include "dances/dance_life.h"

#include <algorithm>
#include <cmath>

#include "audio/playback.h"
#include "core/analytics.h"
#include "core/art.h"
#include "core/game.h"
#include "core/global.h"
#include "core/view.h"
#include "engine/app/kinds.h"
#include "engine/app/world.h"
#include "engine/audio/audio.h"

DINDOLO_KIND(dance_exit, "dance_exit");

namespace {
constexpr int kLeaveAfter = 80;
}

double sound_length(eng::audio::Voice voice) {
  if (!voice || !game::has_audio()) return 0;
  return game::audio().length(game::audio().sound_of(voice));
}

int play_intro_voice(const std::string& phrase) {
  // Whatever plays it, the phrase becomes cur_music; one that was never started leaves it as it was.
  const CurMusic before = global.cur_music;
  // Cleared first, so whichever field is filled after the call shows how the phrase was played and
  // where its length comes from.
  global.cur_music = {};
  audio_play_soun("en_" + phrase, 1, false);
  double seconds = 0;
  auto& now = global.cur_music;
  if (!now.builtin.empty()) {
    seconds = game::audio().length(game::audio().load_builtin(now.builtin));
  } else if (now.playback) {
    seconds = sound_length(now.playback);
  } else {
    global.cur_music = before;
  }
  // The tiny subtraction keeps floating-point noise from adding a frame: 2 s gives 120, not 121. A
  // length of 0 still gives 1, so the caller's timer has a frame to run.
  return std::max(1, static_cast<int>(std::ceil(seconds * 60 - 1e-9)));
}

eng::audio::Voice play_dance_music(const std::string& builtin) {
  return snd(builtin);
}

void stop_dance_sounds() {
  if (game::has_audio()) audio_stop_all2();
}

void show_background(const std::string& name, const std::string& path, double scale, double xorigin,
                     double yorigin) {
  auto* back = game::world().first<bg>();
  if (!back) return;
  // A negative xorigin, the default, selects the short load_sprite call, and yorigin is then
  // ignored.
  back->image = xorigin >= 0 ? load_sprite(name, path, false, 1, xorigin, yorigin) : load_sprite(name, path);
  back->image_xscale = back->image_yscale = scale;
}

void show_frog_background() {
  show_background("spr_dance_frog_bg", "asets/dance/dancing_animals/frog/spr_dance_frog_bg.png", 1.5);
}

bool complete_dance(bool& ended, const std::string& tag) {
  if (ended) return false;
  // Set before the rest, so a second dancer finishing in the same frame gets false and sends no
  // second report.
  ended = true;
  stop_dance_sounds();
  send_session_event("all_sessions", "dance", "dance_whole", tag);
  test_anr("end", global.counter_test_anr);
  game::world().go_to("main");
  return true;
}

void leave_dance_later(const std::string& why) {
  dlog("dance: " + why + "; back to the phone");
  auto& w = game::world();
  // A repeated call neither adds a second exit nor restarts the running 80-frame countdown.
  if (w.exists<dance_exit>()) return;
  w.create<dance_exit>(0, 0).set_timer(0, kLeaveAfter);
}

void dance_exit::on_timer(int n) {
  if (n == 0) world().go_to("main");
}

void SpentTime::tick() {
  ++frames_;
  // Marks are compared once per 60 ticks: tick 600 is second 10, while ticks 601 to 659 stop here.
  if (frames_ % 60 != 0) return;
  const int seconds = static_cast<int>(frames_ / 60);
  if (std::find(marks_.begin(), marks_.end(), seconds) == marks_.end()) return;
  // marks_ cannot be empty at this point, because the search above has just found an entry in it.
  const bool first = !first_name_.empty() && seconds == marks_.front();
  send_session_event(first ? first_name_ : name_, "spent_time", seconds);
}
