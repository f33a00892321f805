/*
 * Turns a tap on a keypad key into a sound, a digit for the dialer and a shake. A tap raises event
 * 0, which goes to press_action, or to guided_press while a song plays; in the word modes
 * press_action fills sn and raises event 3 to play it. The guided song runs through global.numb,
 * the digit awaited, and global.cnt, its place in the number, both shared with the song button.
 */
#include "phone/btn.h"

#include <cmath>
#include <numbers>

#include "audio/playback.h"
#include "audio/songs.h"
#include "audio/sound_manager.h"
#include "core/analytics.h"
#include "core/art.h"
#include "core/buttons.h"
#include "core/files.h"
#include "core/game.h"
#include "core/helpers.h"
#include "engine/app/engine.h"
#include "engine/app/kinds.h"
#include "phone/art_draw.h"
#include "phone/btn_play.h"
#include "phone/dialer.h"
#include "phone/panel_link.h"
#include "phone/quartet_link.h"
#include "phone/sound_modes.h"

DINDOLO_KIND(btn, "btn");

namespace {
int mode() {
  return static_cast<int>(global.snd_mode);
}

bool same_music(const CurMusic& a, const CurMusic& b) {
  return a.playback == b.playback && a.builtin == b.builtin;
}

}  // namespace

btn* key_with_digit(int digit) {
  btn* found = nullptr;
  game::world().each<btn>([&](btn& b) {
    if (!found && b.digit() == digit) found = &b;
  });
  return found;
}

int btn::digit() const {
  return key_digit(numb);
}

void btn::on_create() {
  image_speed = 0;
  ang = 0;
  sn_prev = {};
}

void btn::on_scene_start() {
  load_art();
}

void btn::load_art(bool fresh) {
  auto name = key_art_name(mode(), numb);
  // Every mode has its own ten pictures; a wheel turned all round would otherwise keep seventy.
  if (fresh && !art_name_.empty() && art_name_ != name) release_sprite(art_name_);
  // Stored even when empty, so a later fresh load does not release the same picture twice.
  art_name_ = name;
  if (name.empty()) {
    image = eng::Art::none();
    return;
  }
  image = load_sprite(name, "asets/dialer/" + name + ".png", fresh);
  if (mode() == kModeQuartet) {
    auto idx = std::to_string(numb);
    auto instrument = "asets/dialer/instrument_" + idx + ".png";
    if (game::files::exists(instrument)) {
      spr_instrument = load_sprite("spr_instrument_" + idx, instrument);
      spr_off_button = load_sprite("spr_off_btn", "asets/dialer/spr_grey.png");
    }
  }
}

void btn::on_step() {
  // numb is not yet set when on_create runs, so the layout raises this flag once the keys are
  // numbered.
  if (init) {
    load_art();
    init = false;
  }
  fxscale = key_base_scale(mode());
  if (mode() == kModeQuartet && numb == 7)
    if (auto* q = quartet_controller())
      if (auto art = q->key8_instrument()) spr_instrument = art;

  wobble_angle_ = 0;
  double scale = fxscale;
  if (song_is_playing() && global.cnt <= 3 && std::to_string(digit()) == global.numb) {
    wobble_angle_ = wobble_step(step);
    // The key grows with the tilt to either side: an angle of 6 or -6 adds 0.15, an angle of 0
    // adds nothing.
    scale = fxscale + 0.15 * std::fabs(wobble_angle_) / 6;
  }
  image_xscale = image_yscale = scale;
  image_angle = wobble_angle_;
}

void btn::on_draw() {
  if (!image) return;
  // The parity of ang gives the side: 10, -9, 8 and so on down to 2, then an upright last frame.
  // The angle set here replaces the one on_step left.
  if (ang > 0) {
    image_angle = ang % 2 == 1 ? -ang : ang;
    --ang;
    if (ang == 0) image_angle = 0;
  }
  ArtStyle style{image_xscale, image_yscale, image_angle, image_alpha, image_blend};
  int frame = static_cast<int>(image_index);
  bool quartet = mode() == kModeQuartet;
  if (quartet && numb != 9 && !is_quartet_btn_active && spr_off_button) {
    draw_art(spr_off_button, 0, x, y, style);
  } else {
    draw_art(image, frame, x, y, style);
  }
  if (quartet && numb != 9 && spr_instrument) {
    style.alpha = 1;
    draw_art(spr_instrument, 0, x, y, style);
  }
}

void btn::on_tap_pressed() {
  if (right_panel_overlaps(*this)) return;
  auto* quartet = quartet_controller();
  if (mode() == kModeQuartet && quartet && quartet->curtain_exists()) return;
  // A tap made while the side panel is dragged types and plays nothing, yet its event below is
  // still sent.
  if (!right_panel_dragged()) raise(0);

  auto d = std::to_string(digit());
  switch (mode()) {
    case kModeNotes:
      send_session_event("numbers_tap", d, "music");
      break;
    case kModeAnimals:
      send_session_event("numbers_tap ", d, "animals");
      break;
    case kModeNumbers:
      send_session_event("numbers_tap", d, "numbers");
      break;
    case kModeColors:
      send_session_event("numbers_tap", d, "colors");
      break;
    case kModeShapes:
      send_session_event("numbers_tap", d, "shapes");
      break;
    default:
      break;
  }
}

void btn::on_user_event(int n) {
  switch (n) {
    case 0:
      if (song_is_playing()) {
        guided_press();
      } else {
        press_action();
      }
      break;
    case 1:
      if (global.sound_manager)
        global.sound_manager->play_file_snd("pt_" + std::to_string(digit()), false, false, true);
      break;
    case 2: {
      auto name = "snd_" + std::to_string(digit());
      if (!builtin_playing(name)) snd(name);
      break;
    }
    case 3:
      word_step();
      break;
    default:
      break;
  }
}

void btn::press_action() {
  send_telephone(R"({"Mode":{"key_pressed":")" + mode_report_name(mode()) + R"("}})");
  // The band mode types nothing. Elsewhere the digit is only appended; the dialer's own step
  // notices the change, trims it and looks it up.
  if (mode() != kModeQuartet)
    if (auto* d = world().first<dialer>()) d->str += std::to_string(digit());
  ang = 10;
  switch (mode()) {
    case kModeNotes:
      raise(1);
      break;
    case kModeAnimals:
      raise(2);
      break;
    case kModeNumbers:
      // sn must be set before event 3, since word_step plays whatever it holds.
      sn = current_number(numb);
      raise(3);
      break;
    case kModeColors:
      sn = current_colors(numb);
      raise(3);
      break;
    case kModeShapes:
      sn = current_shape(numb);
      raise(3);
      break;
    case kModeDiffSounds:
      if (global.sound_manager)
        global.sound_manager->play_file_snd(current_diff_snd(numb), false, false, false);
      break;
    case kModeQuartet:
      if (global.sound_manager) global.sound_manager->_stop({"qt_welcome"}, true);
      // Every press reaches the band: a second layer, switching one off and the 0 key all need it.
      if (auto* q = quartet_controller()) q->key_pressed(*this);
      break;
    default:
      break;
  }
}

void btn::guided_press() {
  // Only the awaited digit counts. For the number 352, cnt starts at 1 with numb 3; pressing 3
  // gives cnt 2 and numb 5, pressing 5 gives cnt 3 and numb 2, and the last 2 gives cnt 4 and numb
  // -1, which no key matches.
  if (std::to_string(digit()) != global.numb || global.cnt > 3) return;
  // For 30 steps a timer that fires in btn_play picks no new animal, so the number does not change
  // halfway through.
  if (auto* play = world().first<btn_play>()) play->start = 30;
  if (auto* d = world().first<dialer>()) {
    d->block_step = false;
    d->str += std::to_string(digit());
  }
  ang = 10;
  global.cnt += 1;
  // With no animal picked the id becomes the list's size, which fails the range test below and
  // ends the guidance.
  auto id = global.animal ? static_cast<size_t>(*global.animal) : global.phonesnew.size();
  if (global.cnt < 4 && id < global.phonesnew.size()) {
    auto number = num_text(global.phonesnew[id]);
    auto at = static_cast<size_t>(global.cnt) - 1;
    global.numb = at < number.size() ? std::string(1, number[at]) : "-1";
  } else {
    global.numb = "-1";
  }
}

void btn::word_step() {
  // If other music has taken over, everything stops and the word starts; if this key's word has
  // ended, it starts again; if it is still sounding, the tap changes nothing.
  if (!same_music(sn_prev, global.cur_music)) {
    game::audio().stop_all();
    audio_play_soun(sn, 1, false);
    sn_prev = global.cur_music;
  } else if (!cur_music_playing()) {
    audio_play_soun(sn, 1, false);
    sn_prev = global.cur_music;
  }
}
