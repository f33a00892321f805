/*
 * Runs the stage's frame, curtain and fireworks as small state machines stepped by the end of
 * track 0's animation. The curtain either opens and vanishes, or closes and then swaps the band
 * for a new one. A firework walks through three acts, arming the band's timer 1 on the way and
 * telling the band when it is back at rest.
 */
#include "games/quartet/quartet_stage.h"

#include "core/art.h"
#include "core/skeleton_play.h"
#include "engine/app/kinds.h"
#include "engine/app/skeleton_art.h"
#include "engine/app/world.h"
#include "games/quartet/quartet_ctl.h"
#include "phone/btn_mode.h"

DINDOLO_KIND(quartet_frame, "quartet_frame");
DINDOLO_KIND(quartet_curtain, "quartet_curtain");
DINDOLO_KIND(quartet_firework, "quartet_firework");

void quartet_frame::on_create() {
  image = load_sprite("spr_qurtet_frame", "asets/quartet/quartet_frame.png");
  image_xscale = image_yscale = kStageScale;
}

void quartet_curtain::start(bool close) {
  phase = close ? Phase::closing : Phase::closed;
  image = load_sprite("spr_quartet_curtain", "asets/quartet/curtains.json");
  play_animation(*this, close ? "close" : "idle_close", false);
}

void quartet_curtain::on_animation_end(int track) {
  if (track != 0) return;
  switch (phase) {
    case Phase::closed:
      phase = Phase::opening;
      play_animation(*this, "open", false);
      break;
    case Phase::opening:
      eng::set_animation(*this, "idle_open", true);
      destroy();
      break;
    // The old band is destroyed before try_create_quartet runs, and the curtain goes only now,
    // once it has covered the whole change.
    case Phase::closing:
      // The stage is shut: the band of the next song takes over.
      if (auto* band = quartet_band()) band->destroy();
      destroy();
      try_create_quartet();
      break;
  }
}

void quartet_firework::setup(const std::string& colour, const eng::gfx::RectF& stage) {
  image = load_sprite("spr_firework_" + colour, "asets/quartet/fireworks/" + colour + ".json");
  image_xscale = image_yscale = kStageScale;
  eng::set_skeleton_clip(*this, stage);
  act = 0;
  if (eng::animation(*this) != "idle") eng::set_animation(*this, "idle", true);
}

void quartet_firework::start_show() {
  act = 1;
  play_animation(*this, "action1", false);
}

void quartet_firework::on_animation_end(int track) {
  // While act is 0 the idle loop is playing, and its ends must not set off a show.
  if (track != 0 || act == 0) return;
  auto* band = quartet_band();
  if (act < 3) {
    // The end of action1 makes act 2 and plays action2; the end of that makes it 3, plays action3
    // and sets the band's timer. The third end falls through to idle.
    ++act;
    play_animation(*this, "action" + std::to_string(act), false);
    // The sky lights up again a while after the last glitter began to fall.
    if (act == 3 && band) band->set_timer_seconds(1, 3);
    return;
  }
  act = 0;
  eng::set_animation(*this, "idle", true);
  if (band) band->firework_show_ended();
}
