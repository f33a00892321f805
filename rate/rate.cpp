/*
 * Runs the rate prompt from its stored countdown to its closing. check_rate() advances the number
 * in "rate.dat" and may create the window, which dims a captured picture of the screen, puts the
 * other entities to rest and creates its three buttons. The store and letter buttons first open
 * the grown-up check, get its answer back as user event 0, and act when a timer runs out. All
 * three buttons close through rate_switch(), whose destroyed window takes its buttons along, and
 * then wake the scene again.
 */
#include "rate/rate.h"

#include <charconv>

#include "audio/playback.h"
#include "core/analytics.h"
#include "core/art.h"
#include "core/files.h"
#include "core/game.h"
#include "core/global.h"
#include "core/helpers.h"
#include "core/modal.h"
#include "core/platform.h"
#include "core/view.h"
#include "engine/app/engine.h"
#include "engine/app/kinds.h"
#include "engine/io/log.h"
#include "engine/services/services.h"
#include "languages/checker.h"

DINDOLO_KIND(rateusWindow, "rateusWindow");
DINDOLO_KIND(rate_butt1, "rate_butt1");
DINDOLO_KIND(rate_butt2, "rate_butt2");
DINDOLO_KIND(rate_cross, "rate_cross");
DINDOLO_KIND(rate_restart, "rate_restart");
DINDOLO_KIND(ex, "ex");

namespace {
constexpr const char* kRateFile = "rate.dat";
constexpr int kStoreDelay = 5;
constexpr int kLetterDelay = 20;
constexpr int kCloseDelay = 5;

eng::services::Device* device() {
  auto* s = game::services();
  return s ? s->device.get() : nullptr;
}

// Without services or a device the answer is false, so the buttons then show frame 0.
bool device_speaks_russian() {
  auto* d = device();
  return d && d->language() == "ru";
}

// The visible part of the scene through view 0, in scene units.
eng::Rect visible_view() { return game::world().view(0).camera; }


void wake_everything() { game::world().wake_all(); }

// Opens the grown-up check; it raises user event 0 of `asker` when the right answer is tapped.
void ask_grown_up(eng::Entity& asker) {
  auto& w = game::world();
  // A check already open keeps its opener, so a second tap cannot redirect its answer.
  if (w.exists<checker>()) return;
  auto& check = w.create<checker>(w.scene_width() / 2, w.scene_height() / 2, asker.depth - 10);
  check.opener = asker.id();
}

}  // namespace

// The whole trimmed text must be one number that fits a long: " 12\n" gives 12, while "12x", blank
// text and an overflowing number give nothing. from_chars takes a minus but no plus sign, so a
// leading plus is stepped over first.
std::optional<long> read_rate_countdown(const std::string& text) {
  size_t a = text.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return std::nullopt;
  size_t b = text.find_last_not_of(" \t\r\n");
  const char* first = text.data() + a;
  const char* last = text.data() + b + 1;
  if (*first == '+') ++first;
  long value = 0;
  auto [end, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || end != last) return std::nullopt;
  return value;
}

bool check_rate() {
  long c = 2;
  if (auto text = game::files::read_text(kRateFile)) {
    if (auto v = read_rate_countdown(*text)) {
      c = *v;
    } else {
      eng::log_line("rate: \"rate.dat\" holds no whole number; counting from the start");
    }
  }
  // A missing or unreadable countdown starts at 2. The stored value then runs 1, 3, 2, 1, as a
  // result of 0 is written as 3. The -1 of disable_rate() becomes -2 here and returns before the
  // write, so it stays in the file for good.
  c -= 1;
  auto* d = device();
  if (c < 0 || (d && d->build_config() == "China")) return false;
  if (c == 0) c = 3;
  game::files::write_text(kRateFile, std::to_string(c));
  // Counts of 0, 3 and 6 are a turn; the countdown has been saved by now, even when no window
  // opens.
  const bool turn = static_cast<long>(global.count_rateus) % 3 == 0;
  if (global.promo_show || !turn || game::platform() == game::Platform::ios || game::world().scene_name() != "main")
    return false;
  const auto view = visible_view();
  game::world().create<rateusWindow>(view.x + view.w / 2, view.y + view.h / 2, -15000);
  return true;
}

void disable_rate() { game::files::write_text(kRateFile, "-1"); }

void rate_switch() {
  game::world().each<rateusWindow>([](rateusWindow& w) { w.destroy(); });
}

// ---- The window ---------------------------------------------------------------------------------------

void rateusWindow::on_create() {
  game::analytics_report("Vote", R"({"open":"open"})");
  global.show = false;
  shot_ = load_sprite("spr_scr_fone", "scr_fone.png", true);
  image = builtin_sprite("spr_rate_window");
  image_speed = 0;
  image_index = (global.current_mod == "ru" || global.current_mod == "uk") ? 1 : 0;
  mt_global = true;
  // Only the window and its buttons hear presses, and the phone behind it stands still.
  modal::open(*this);
  // Done before the buttons are created, so that they are not among the entities put to rest.
  world().rest_others(*this);

  const auto view = visible_view();
  const double bottom = view.y + view.h, right = view.x + view.w, top = view.y;
  butt1 = world().create<rate_butt1>(x, bottom - 207, depth - 1).id();
  butt2 = world().create<rate_butt2>(x, bottom - 107, depth - 1).id();
  cross = world().create<rate_cross>(right - 55, top + 50, depth - 1).id();
  for (auto id : {butt1, butt2, cross})
    if (auto* b = world().find_entity(id)) modal::admit(*this, *b);
}

bool rateusWindow::inside(double px, double py) const {
  auto box = art_drawn_box(*this);
  return box && px >= box->l && px < box->r && py >= box->t && py < box->b;
}

void rateusWindow::on_press_anywhere() {
  // The grown-up check has the screen while it is open; the buttons answer their own presses.
  if (world().exists<checker>()) return;
  // A press that hits neither the window's picture nor a button acts as the cross. The buttons are
  // tested first because one may reach beyond the picture's box and would otherwise close the
  // window.
  for (auto id : {butt1, butt2, cross})
    if (auto* b = world().find<mtObj>(id); b && b->mt_hit(mt_mouse_x, mt_mouse_y)) return;
  if (inside(mt_mouse_x, mt_mouse_y)) return;
  if (auto* c = world().find<rate_cross>(cross)) c->on_tap_pressed();
}

void rateusWindow::on_draw() {
  // The capture is of the whole window, so it is laid over the whole window again.
  draw_over_window(shot_);
  dim_window(0.6);
  draw_self();
}

void rateusWindow::on_destroy() {
  for (auto id : {butt1, butt2, cross})
    if (auto* b = world().find_entity(id)) b->destroy();
  // The captured screen is as large as the display and nothing else shows it.
  release_sprite("spr_scr_fone");
}

void rateusWindow::on_scene_end() {
  world().wake_all();
  release_sprite("spr_scr_fone");
}

// ---- The buttons --------------------------------------------------------------------------------------

void rate_butt1::on_create() {
  image = builtin_sprite("spr_rate_butt1");
  image_speed = 0;
  image_index = device_speaks_russian() ? 1 : 0;
}

void rate_butt1::on_tap_pressed() {
  snd("snd_click");
  ask_grown_up(*this);
}

void rate_butt1::on_user_event(int n) {
  if (n != 0) return;
  // The prompt is switched off as soon as the check is passed, five timer steps before the store
  // page opens.
  disable_rate();
  snd("snd_click");
  set_timer(0, kStoreDelay);
}

void rate_butt1::on_timer(int n) {
  if (n != 0) return;
  if (auto* d = device()) d->open_store_page();
  rate_switch();
  wake_everything();
}

void rate_butt2::on_create() {
  image = builtin_sprite("spr_rate_butt2");
  image_speed = 0;
  image_index = device_speaks_russian() ? 1 : 0;
}

void rate_butt2::on_tap_pressed() {
  game::analytics_report("Vote", R"({"send_letter":"click"})");
  snd("snd_click");
  ask_grown_up(*this);
}

void rate_butt2::on_user_event(int n) {
  if (n == 0) set_timer(0, kLetterDelay);
}

void rate_butt2::on_timer(int n) {
  if (n != 0) return;
  // Here -1 is written when the timer runs out, together with opening the letter, not when the
  // check is passed.
  disable_rate();
  if (auto* d = device()) d->open_email();
  rate_switch();
  wake_everything();
}

void rate_cross::on_create() { image = builtin_sprite("spr_rate_cross"); }

void rate_cross::on_tap_pressed() {
  if (pressed) return;
  pressed = true;
  snd("snd_click");
  set_timer(0, kCloseDelay);
}

void rate_cross::on_timer(int n) {
  if (n != 0) return;
  // The restart is left to a separate entity because rate_switch() destroys this cross along with
  // the window.
  world().create<rate_restart>(0, 0);
  rate_switch();
  wake_everything();
}

void rate_restart::on_timer(int n) {
  if (n != 0) return;
  world().restart_scene();
  destroy();
}

// ---- The exit watch -----------------------------------------------------------------------------------

void ex::on_create() { set_timer(0, 3); }

void ex::on_timer(int n) {
  if (n == 0 && game::platform() == game::Platform::ios) check_rate();
}

void ex::on_step() {
  if (engine().input().back_pressed()) send_event("exited_by_back");
}
