/*
 * Puts a small addition sum between the language button and the language screen. A tap on the
 * button quiets the play screen and creates the check, which remembers the button's id as opener.
 * The check draws a question with four answers and takes all presses itself, including those on
 * its close button. A right answer raises event 0 on the opener, which then goes to the language
 * screen after a short delay; every other way out just closes the check.
 */
#include "languages/checker.h"

#include <algorithm>
#include <set>
#include <string>

#include "audio/playback.h"
#include "audio/songs.h"
#include "audio/sound_manager.h"
#include "core/analytics.h"
#include "core/art.h"
#include "core/global.h"
#include "core/modal.h"
#include "core/platform.h"
#include "core/view.h"
#include "engine/app/engine.h"
#include "engine/app/kinds.h"
#include "engine/app/world.h"
#include "engine/services/text_image.h"
#include "languages/lang_art.h"
#include "languages/languages.h"
#include "phone/panel.h"
#include "phone/quartet_link.h"

DINDOLO_KIND(ch_lang, "ch_lang");
DINDOLO_KIND(captcha_close, "captcha_close");
DINDOLO_KIND(checker, "checker");

namespace {
constexpr double kCloseDelay = 0.2;
const eng::gfx::Color kInk{61, 44, 92};
}  // namespace

void ch_lang::on_create() {
  if (!image) image = builtin_sprite("spr_ch_lang");
  image_speed = 0;
  image_index = get_lng_numb(global.current_mod);
}

// The flag is picked again at each scene start, since current_mod may have changed since the
// button was created.
void ch_lang::on_scene_start() {
  image_index = get_lng_numb(global.current_mod);
}

void ch_lang::on_draw() {
  draw_within_design_columns(*this);
}

void ch_lang::on_tap_pressed() {
  // Beside the phone on a wide window the button is hidden with its drawer, and so out of reach.
  const double left = global.view_delta_w, right = left + global.view_width;
  // Only a button that is both outside the design columns and inside the visible view counts as
  // hidden; while a check is already up, taps are dropped too.
  const bool hidden_but_on_screen = !within_design_columns(x) && x >= left && x <= right;
  if (world().exists<checker>() || hidden_but_on_screen) return;
  release_side_panels();
  auto_disable_bnt_play();
  if (global.sound_manager) global.sound_manager->_stop({"snd_alarm"});
  if (auto* band = quartet_controller()) band->disabled_quartet();
  auto& check = world().create<checker>(world().scene_width() / 2, world().scene_height() / 2, -6000);
  check.opener = id();
  snd("snd_click");
}

void ch_lang::on_user_event(int n) {
  // The wait equals the check's own closing delay, so after a right answer the two timers run side
  // by side.
  if (n == 0) set_timer_seconds(0, kCloseDelay);
}

void ch_lang::on_timer(int n) {
  if (n == 0) world().go_to("lang");
}

void captcha_close::on_create() {
  if (!image) image = builtin_sprite("spr_captcha_close");
  image_xscale = image_yscale = 0.7;
}

void checker::on_create() {
  game::analytics_report("Panel", R"({"captcha":"open"})");
  send_session_event("parent_corner", "captcha", "enter");
  auto& random = engine().random();
  // With a = 7 and b = 5, c is 12 and the wrong answers are drawn from 0 to 24. The lower limit of
  // 5 on b is what keeps c at 5 or more.
  a = static_cast<int>(random.irandom(0, 20));
  b = static_cast<int>(random.irandom(5, 20));
  c = a + b;
  // c and three other numbers from 0..2c; with c >= 5 there are always enough to pick from.
  std::set<int> taken{c};
  answers = {c};
  while (answers.size() < 4) {
    int v = static_cast<int>(random.irandom(0, 2 * c));
    // The set already holds c, so a draw that repeats it or an earlier number is thrown away and
    // the loop tries again.
    if (taken.insert(v).second) answers.push_back(v);
  }
  // The right answer was put in first, so without the shuffle it would always stand in the
  // leftmost cell.
  random.shuffle(answers);

  if (!image) image = builtin_sprite("spr_checker");
  mt_global = true;
  modal::open(*this);  // only the check hears presses until it closes
  // The check is created at the scene's centre, but from here on x and y are the panel's top left
  // corner, which the hit tests and the drawing count from.
  panel_x = world().scene_width() / 2 - panel_w / 2;
  panel_y = world().scene_height() / 2 - panel_h / 2;
  x = panel_x;
  y = panel_y;

  auto& close = world().create<captcha_close>(panel_x + panel_w, panel_y - 20, depth - 1);
  close_button = close.id();

  question_ = lang::text_image(std::to_string(a) + " + " + std::to_string(b) + " = ?", 52,
                               eng::services::kTextBold, 0);
  for (size_t i = 0; i < answers.size(); ++i)
    answer_images_[i] = lang::text_image(std::to_string(answers[i]), 64, eng::services::kTextBold, 0);
}

int checker::cell_at(double px, double py) const {
  // Cells are 59 wide and start 69 apart, so cell 2 spans 155 to just under 214 from the panel's
  // left edge. A press in the 10-wide gap between two cells gives -1 and leaves the check open.
  for (int i = 0; i < 4; ++i) {
    const double left = panel_x + 17 + 69 * i, top = panel_y + 110;
    if (px >= left && px < left + 59 && py >= top && py < top + 59) return i;
  }
  return -1;
}

void checker::on_press_anywhere() {
  if (closing_) return;
  const double px = mt_mouse_x, py = mt_mouse_y;
  auto* close = world().find<captcha_close>(close_button);
  // The close button is tested first because it sits on the panel's corner and reaches past it;
  // tested later, such a press could count as one outside the panel.
  if (close && art_bbox_hit(*close, px, py)) {
    snd("snd_click");
    close_now();
    return;
  }
  if (int cell = cell_at(px, py); cell >= 0) {
    snd("snd_click");
    if (answers[static_cast<size_t>(cell)] == c) {
      game::analytics_report("Panel", R"({"captcha":"seccess"})");
      send_session_event("parent_corner", "captcha", "solve_right");
      // The opener is looked up by id, so if it has gone in the meantime the right answer only
      // closes the check.
      if (auto* asker = world().find_entity(opener)) asker->raise(0);
    } else {
      game::analytics_report("Panel", R"({"captcha":"fail"})");
    }
    close_soon();
    return;
  }
  const bool inside = px >= panel_x && px < panel_x + panel_w && py >= panel_y && py < panel_y + panel_h;
  if (!inside) close_soon();
}

void checker::on_step() {
  if (!closing_ && engine().input().back_pressed()) close_soon();
}

void checker::close_soon() {
  // Setting closing_ at once makes presses and the back key dead during the delay, so a second tap
  // can neither answer again nor restart the timer.
  closing_ = true;
  set_timer_seconds(0, kCloseDelay);
}

void checker::on_timer(int n) {
  if (n == 0) close_now();
}

void checker::close_now() {
  destroy();
}

void checker::on_destroy() {
  // The close button is an entity of its own and would stay on screen if the check did not take it
  // along.
  if (auto* close = world().find<captcha_close>(close_button)) close->destroy();
  lang::free_image(question_);
  for (auto& img : answer_images_) lang::free_image(img);
}

void checker::on_scene_end() {
  lang::free_image(question_);
  for (auto& img : answer_images_) lang::free_image(img);
}

void checker::on_draw() {
  auto* bt = lang::batcher();
  auto* store = lang::images();
  if (!bt || !store) return;
  dim_window(0.6);
  auto panel = image.picture;
  // The panel picture is stretched to panel_w by panel_h whatever its own size; the floor of 1
  // keeps a zero size from dividing by zero.
  const float sx = static_cast<float>(panel_w / std::max(1, store->frame_width(panel)));
  const float sy = static_cast<float>(panel_h / std::max(1, store->height(panel)));
  bt->draw_image(panel, 0, static_cast<float>(panel_x), static_cast<float>(panel_y), {sx, sy});

  eng::gfx::SpriteStyle ink;
  ink.tint = kInk;
  if (!question_.is_none()) {
    // The question may fill at most 70% of the panel's width: an image twice that wide is drawn at
    // half size, and a narrower one is never enlarged.
    const double fit = panel_w * 0.7 / std::max(1, store->frame_width(question_));
    ink.xscale = ink.yscale = static_cast<float>(std::min(1.0, fit));
    bt->draw_image(question_, 0, static_cast<float>(panel_x + panel_w / 2), static_cast<float>(panel_y + 55),
                   ink);
  }
  ink.xscale = ink.yscale = 0.5f;
  for (size_t i = 0; i < answer_images_.size(); ++i) {
    if (answer_images_[i].is_none()) continue;
    // The answers are spaced by 70.6, not by the 69 of cell_at, yet each lands in its own cell:
    // 42, 112.6, 183.2 and 253.8 against cells starting at 17, 86, 155 and 224. Moving either row
    // means checking the other.
    bt->draw_image(answer_images_[i], 0, static_cast<float>(panel_x + 42 + 70.6 * static_cast<double>(i)),
                   static_cast<float>(panel_y + 136), ink);
  }
}
