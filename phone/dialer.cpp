/*
 * Shows the typed digits and looks up the animal they form. Keys append to str; on_step compares
 * it with pre_str, finds the animal and starts timer 0, which begins the fade that clears the
 * display. Timer 1 runs apart from this and brings a call or a message when nobody has touched the
 * phone for a while. Platform notifications can open an incoming call as well.
 */
#include "phone/dialer.h"

#include "audio/songs.h"
#include "calls/calls.h"
#include "calls/platform_link.h"
#include "calls/sms.h"
#include "core/analytics.h"
#include "core/animals.h"
#include "core/art.h"
#include "core/game.h"
#include "core/global.h"
#include "core/helpers.h"
#include "core/platform.h"
#include "core/rand.h"
#include "core/view.h"
#include "engine/app/engine.h"
#include "engine/app/kinds.h"
#include "phone/art_draw.h"
#include "phone/btn_play.h"
#include "phone/panel_link.h"
#include "phone/quartet_link.h"

DINDOLO_KIND(dialer, "dialer");

namespace {
// Platform maps are outside input: a field of an unexpected type reads as absent.
std::string text_field(const nlohmann::json& map, const char* key) {
  auto it = map.find(key);
  if (it == map.end()) return "";
  if (it->is_string()) return it->get<std::string>();
  // A number becomes its text, so callers can treat 5 and "5" alike.
  if (it->is_number()) return it->dump();
  return "";
}

constexpr double kMatchSeconds = 7;
constexpr double kNoMatchSeconds = 2.5;
}  // namespace

double idle_first_seconds() {
  return global.gruns == 1 ? 15 : 20;
}
double idle_touch_seconds() {
  return global.gruns == 1 ? 10 : 15;
}

void dialer::on_create() {
  mt_global = true;
  image = builtin_sprite("spr_dialer");
  image_speed = 0;
  set_timer_seconds(1, 40);
  push_to = 30;
}

void dialer::on_app_start() {
  set_timer_seconds(1, idle_first_seconds());
  push_to = 30;
  link_platform(engine());
}

void dialer::on_press_anywhere() {
  set_timer_seconds(1, idle_touch_seconds());
}

void dialer::on_step() {
  // push_to stays at 30 while the app is paused and runs out after it resumes; on_async uses it to
  // tell a notification that arrives around a return to the app.
  if (engine().input().paused()) {
    push_to = 30;
  } else if (push_to > 0) {
    --push_to;
  }

  if (al >= 0) {
    // From 1 the fade takes about 20 steps; -1 means that none is running.
    al -= 0.05;
    if (al <= 0) fade_out();
  }

  if (str != pre_str) {
    // The oldest digit falls out: 1234567 becomes 234567.
    if (str.size() > 6) str = str.substr(1, 6);
    pre_str = str;
    // A new digit cancels a running fade and, below, restarts the wait before the next one.
    al = -1;
    auto found = str.empty() ? std::nullopt : animal_by_number(f_real(str));
    img = found ? *found : -1;
    set_timer_seconds(0, found ? kMatchSeconds : kNoMatchSeconds);
  }

  if (game::development_keys() && engine().input().key_held(eng::Key::ctrl)) go_call();
}

void dialer::fade_out() {
  str.clear();
  // Cleared together with str, or on_step would take the empty display for new input and start
  // another wait.
  pre_str.clear();
  img = -1;
  al = -1;
  if (song_is_playing() && !block_step) {
    // During a guided song the cleared display leads on to the next animal, unless no right key
    // has been pressed since the song began.
    global.cnt = 1;
    if (auto* play = world().first<btn_play>()) play->set_timer(0, 20);
  }
}

void dialer::on_timer(int n) {
  if (n == 0) al = 1;
  if (n == 1) idle_call();
}

void dialer::idle_call() {
  // Set again before the checks, so an idle call held back by a song, a menu or the panel gets
  // another chance 40 seconds later.
  set_timer_seconds(1, 40);
  if (song_is_playing() || world().scene_name() != "main" || menu_frame_open() || right_panel_open()) return;
  if (auto* q = quartet_controller(); q && q->any_growth_play()) return;
  if (game::irandom(0, 10) < 5) {
    go_sms();
  } else {
    go_call();
  }
}

void dialer::on_draw() {
  draw_self();
  double alpha = al >= 0 ? al : 1;
  // The digit font is drawn in the digits' own orange: an orange tint on top would darken it. The row
  // stands on the window's middle line, level with the animal's face.
  draw_text(digit_font(), str, x - art_width(image) / 3.4, y, eng::gfx::HAlign::Left,
            eng::gfx::VAlign::Middle, 0.7, eng::gfx::kWhite, alpha);
  if (img > -1) {
    ArtStyle face{0.8, 0.8, 0, alpha};
    draw_art(builtin_sprite("spr_small_face"), img, x + ko(160), y, face);
  }
}

void dialer::on_async(const eng::AsyncEvent& ev) {
  if (ev.type != "notification") return;
  if (!engine().input().paused() && push_to == 0) return;
  const auto& map = ev.data;
  auto status = text_field(map, "status");
  // A notification without a status goes on; only an explicit 0 counts as a failure.
  if (!status.empty() && f_real(status) == 0) {
    dlog("error=" + text_field(map, "error"));
    return;
  }
  auto type = text_field(map, "type");
  bool ios = game::platform() == game::Platform::ios;
  if (type == "register" || (ios && type == "send_notification")) return;
  // On iOS only get_notification opens the call, on Android every type but register, and on other
  // platforms none.
  bool opens = ios ? type == "get_notification" : game::platform() == game::Platform::android;
  if (!opens) return;
  global.call_id = f_real(text_field(map, "data"));
  world().go_to("incoming");
}
