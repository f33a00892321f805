/*
 * The hand waits in on_step() with a countdown, and when that runs out search() looks for a record
 * whose condition holds. The record's use() calls back into show_at(), which plays the tap and
 * sets is_start, and that stops the countdown. The prompt ends with the animation, with timer 0 if
 * there is no animation, or with a press. Either way hide() parks the hand and the countdown goes
 * on from the value search() had reset.
 */
#include "drawing/prompts/pull_prompt.h"

#include "core/art.h"
#include "core/global.h"
#include "core/rand.h"
#include "core/touch.h"
#include "engine/app/kinds.h"
#include "engine/app/skeleton_art.h"
#include "engine/app/world.h"

DINDOLO_KIND(pull_prompt, "pull_prompt");

namespace {
constexpr const char* kTap = "action_0";
// A hand without its skeleton hears no animation end; it still goes away after about one tap.
constexpr int kTapWithoutArt = 60;
}  // namespace

void base_prompt::tap_at(double x, double y, bool mirrored) const {
  hand_->show_at(x, y, mirrored);
}

tap_prompt_obj::tap_prompt_obj(pull_prompt& hand, eng::Entity& target,
                               std::function<bool(eng::Entity&)> condition)
    : base_prompt(hand, target.x, target.y), target_(target.id()), condition_(std::move(condition)) {}

eng::Entity* tap_prompt_obj::target() const {
  return hand_->world().find_entity(target_);
}

bool tap_prompt_obj::check_func() const {
  auto* e = target();
  return e && condition_ && condition_(*e);
}

void tap_prompt_obj::use() {
  auto* e = target();
  if (!e) return;
  // The position is taken now, not at registration, so the hand follows an entity that has moved.
  pos_x = e->x;
  pos_y = e->y;
  tap_at(pos_x, pos_y, mirrored());
}

void pull_prompt::on_create() {
  image = load_sprite("spr_hand_prompt", "asets/prompt/anim_help_hand.json");
  timer_prompt = init_timer_prompt;
  hide();
}

void pull_prompt::hide() {
  // Hiding means stopping at frame 0 and parking 500 units left of the view. The rewind matters
  // because show_at() does not restart an animation that is already set.
  image_speed = 0;
  eng::set_skeleton_frame(*this, 0);
  x = global.view_delta_w - 500;
  y = 0;
  is_start = false;
}

void pull_prompt::on_step() {
  if (!is_start) {
    // The value before the decrement is tested, so a wait of 300 searches on the 301st step.
    const int before = timer_prompt--;
    if (before <= 0) search();
  }
  if (cancelled_by_a_press()) {
    // Runs on every step of a held press, so the full wait starts only after the finger lifts.
    reset_timer();
    end_prompt();
  }
}

void pull_prompt::search() {
  const int n = static_cast<int>(pull_structure.size());
  bool any = false;
  for (auto& r : pull_structure)
    if (r->check_func()) {
      any = true;
      break;
    }
  // An empty list ends here too, which keeps the random pick below from getting a range of 0 to
  // -1.
  if (!any) {
    if (is_reset_timer_no_hint) reset_timer();
    return;
  }
  if (index_pull >= n) index_pull = 0;
  if (is_random) index_pull = game::irandom(0, n - 1);
  for (int i = index_pull; i < n; ++i) {
    if (!pull_structure[static_cast<size_t>(i)]->check_func()) continue;
    pull_structure[static_cast<size_t>(i)]->use();
    reset_timer();
    index_pull = i + 1;
    return;
  }
  // Reached when the usable records lie before the start: with four records and a start at 2, only
  // 2 and 3 are tried. The timer is not reset, so the next step searches again, from a new random
  // start or from 0 when going in turn.
  index_pull = n;
}

bool pull_prompt::cancelled_by_a_press() const {
  // Only what the child holds on purpose counts: the drawing boards hear every touch and do not.
  bool pressed = false;
  world().each<mtObj>([&](mtObj& e) {
    if (e.mt_devId_p >= 0 && e.mt_enable && !e.mt_global && e.visible) pressed = true;
  });
  return pressed;
}

void pull_prompt::show_at(double px, double py, bool mirrored) {
  if (eng::animation(*this) != kTap) eng::set_animation(*this, kTap, true);
  x = px;
  y = py;
  image_speed = 1;
  image_xscale = mirrored ? -1 : 1;
  is_start = true;
  if (eng::animation_frames(*this, kTap) <= 0) set_timer(0, kTapWithoutArt);
}

void pull_prompt::end_prompt() {
  // A fallback timer left running would cut the next prompt short.
  cancel_timer(0);
  hide();
}

void pull_prompt::on_timer(int n) {
  if (n == 0 && is_start) end_prompt();
}

void pull_prompt::on_animation_end(int /*track*/) {
  if (is_start && eng::animation(*this) == kTap) end_prompt();
}
