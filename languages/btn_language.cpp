/*
 * Draws one language flag with its state marks and acts on a tap. The tap handler only clicks and
 * calls press; user event 15 does the work, choosing between taking an installed language, asking
 * the controller to load a missing one, and showing the offline banner. Both that choice and the
 * drawing read ready_to_use and the controller's network flag, so a flag's look matches what its
 * tap will do.
 */
#include "languages/btn_language.h"

#include "audio/playback.h"
#include "core/art.h"
#include "core/global.h"
#include "engine/app/kinds.h"
#include "engine/app/world.h"
#include "languages/banner_no.h"
#include "languages/controller_language.h"
#include "languages/lang_art.h"
#include "languages/languages.h"

DINDOLO_KIND(btn_language, "btn_language");

void btn_language::on_create() {
  if (!image) image = builtin_sprite("spr_flags");
  image_speed = 0;
  image_xscale *= 0.87;
  image_yscale *= 0.87;
  controller_button::on_create();
  // These are resting values; whoever creates the flag has to set language and ready_to_use
  // afterwards, or it counts as a missing "xx".
  ready_to_use = false;
  language = "xx";
  blink_set = false;
  blink_alfa = 1;
  blink_state = 1;
}

void btn_language::on_step() {
  controller_button::on_step();
  // The fade turns only after passing its limit: at 0.07 a step it goes from 1 to about -0.05 in
  // 15 steps and then climbs again. That overshoot is why on_draw clamps the value.
  if (blink_state == 1) {
    blink_alfa -= blink_speed;
    if (blink_alfa <= 0) blink_state = 0;
  } else {
    blink_alfa += blink_speed;
    if (blink_alfa >= 1) blink_state = 1;
  }
}

void btn_language::on_tap_pressed() {
  if (world().exists<banner_no>()) return;
  snd("snd_click");
  press();
}

void btn_language::on_user_event(int n) {
  if (n != 15) return;
  auto* controller = world().first<controller_language>();
  // Without a controller the flag counts as offline, so an installed language can still be taken
  // but a missing one brings up the banner.
  const bool online = controller ? controller->is_network_connected : false;
  if (ready_to_use) {
    lang::report_language("langauge_tap", language);
    lang::take_language(language);
    world().go_to("main");
  } else if (online) {
    lang::report_language("langauge_tap", language);
    // The language is stored before event 1 is raised, so the controller can already read which
    // one to load.
    lang::language_to_load() = language;
    if (controller) controller->raise(1);
  } else {
    open_connection_banner(world(), language);
  }
}

void btn_language::on_draw() {
  auto* b = lang::batcher();
  if (!b) return;
  auto picture = image.picture;
  const int frame = static_cast<int>(image_index);
  eng::gfx::SpriteStyle style{static_cast<float>(image_xscale), static_cast<float>(image_yscale), 0,
                              eng::gfx::kWhite, static_cast<float>(image_alpha)};
  auto* controller = world().first<controller_language>();
  const bool online = controller ? controller->is_network_connected : false;
  if (!online && !ready_to_use) {
    lang::draw_grey(picture, frame, static_cast<float>(x), static_cast<float>(y), style);
    // A small badge on the flag's lower corner: the flag still tells which language it is, and the
    // language's own name stays readable.
    const double badge_x = x - 28 * image_xscale, badge_y = y + 18 * image_yscale;
    b->draw_image(lang::sprite("spr_no_wifi"), 0, static_cast<float>(badge_x), static_cast<float>(badge_y),
                  {static_cast<float>(0.26 * image_xscale), static_cast<float>(0.26 * image_xscale)});
  } else {
    draw_self();
  }
  // The ring pulses only while current_mod is "xx", and only on flags that have blink_set.
  if (blink_set && global.current_mod == "xx") {
    auto ring = style;
    ring.alpha = static_cast<float>(std::clamp(blink_alfa, 0.0, 1.0));
    b->draw_image(lang::sprite("spr_outline"), 0, static_cast<float>(x), static_cast<float>(y), ring);
  }
  auto size = art_size(*this);
  // The corner is worked out from x and y as the picture's centre: a flag 100 wide at scale 0.87
  // has its right edge at x + 43.5, and the mark stands at x + 28.5.
  const double right = x + size.w * image_xscale / 2, top = y - size.h * image_yscale / 2;
  // The download mark goes before the selection mark, so online a current language that is not
  // ready shows only the download mark.
  if (!ready_to_use && online) {
    b->draw_image(lang::sprite("spr_dl"), 0, static_cast<float>(right - 15), static_cast<float>(top + 15),
                  {0.8f, 0.8f});
  } else if (language == global.current_mod) {
    // On the cell's corner, where the download mark stands, clear of the name.
    b->draw_image(lang::sprite("spr_sel"), 0, static_cast<float>(right - 15), static_cast<float>(top + 15),
                  {0.8f, 0.8f});
  }
}
