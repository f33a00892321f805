/*
 * Keeps the current sound mode in global.snd_mode and shows it as a ring of icons. on_create picks
 * the mode and sets the ring to match; event 0 advances the mode, stores it, reloads every key and
 * creates or removes the quartet controller. on_end_step then moves the icons over 20 frames,
 * during which further presses are ignored. The mode has to change before the keys and the
 * controller are refreshed, because both read it from global.
 */
#include "phone/btn_mode.h"

#include <string>

#include "audio/playback.h"
#include "audio/songs.h"
#include "audio/sound_manager.h"
#include "core/analytics.h"
#include "core/art.h"
#include "core/game.h"
#include "core/global.h"
#include "core/helpers.h"
#include "core/platform.h"
#include "core/rand.h"
#include "core/settings.h"
#include "engine/app/engine.h"
#include "engine/app/kinds.h"
#include "phone/art_draw.h"
#include "phone/btn.h"
#include "phone/quartet_link.h"
#include "phone/sound_modes.h"

DINDOLO_KIND(btn_mode, "btn_mode");

namespace {
const char* kModeFile = "fix_mod_quartet.ini";

// A fresh installation plays its whole first run in the band mode. Later runs start in the stored mode,
// or, with the remote value 2, in a mode drawn at random once a run and kept whenever the child comes
// back to the phone (after a call, a message, the phone book).
void choose_start_mode() {
  if (global.snd_mode_chosen) return;
  // An empty string means that no mode was ever stored, which marks the first run.
  if (game::ini::read_string(kModeFile, "main", "mode_shapes", "").empty()) {
    global.snd_mode = kModeQuartet;
    game::ini::write_real(kModeFile, "main", "mode_shapes", global.snd_mode);
    global.snd_mode_chosen = true;
  } else if (global.random_mode == 2) {
    global.snd_mode = game::irandom(0, 6);
    send_event("first_mod", num_text(global.snd_mode));
    global.snd_mode_chosen = true;
  } else {
    // The chosen flag stays unset here, so each new wheel reads the file again; that gives the
    // current mode, because every switch is written at once.
    global.snd_mode = game::ini::read_real(kModeFile, "main", "mode_shapes", 6);
  }
}

}  // namespace

quartet_link* quartet_controller() {
  return game::world().first<quartet_link>();
}

const IconRing& icon_places() {
  // The drawn ring: base places moved right 25 and lifted 62.
  static const IconRing places = [] {
    constexpr std::array<double, 7> x{29, 34, 72.5, 110.5, 150, 148, 89};
    constexpr std::array<double, 7> y{875, 929, 939, 939, 924, 875, 865};
    constexpr std::array<double, 7> s{0.55, 0.47, 0.36, 0.36, 0.47, 0.55, 0.7};
    IconRing r{};
    // The lift of 62 is written as 8 - 70. Place 6, for example, ends at x 114, y 803 with scale
    // 0.7.
    for (size_t i = 0; i < 7; ++i) r[i] = {x[i] + 25, y[i] + 8 - 70, s[i]};
    return r;
  }();
  return places;
}

IconRing ring_after_turns(int turns) {
  IconRing r{};
  // Brings any count into 0..6, negative ones too: -1 becomes 6, and 8 becomes 1. After one turn
  // icon 0 stands at place 1 and icon 6 at place 0.
  int t = ((turns % 7) + 7) % 7;
  for (size_t i = 0; i < 7; ++i) r[i] = icon_places()[(i + static_cast<size_t>(t)) % 7];
  return r;
}

IconRing ring_between(const IconRing& from, double t) {
  IconRing r{};
  for (size_t i = 0; i < 7; ++i) {
    const auto& a = from[i];
    // The neighbour's start is this icon's goal, so t = 1 gives exactly the ring one turn further.
    // Halfway from place 0 to place 1, x goes from 54 to 56.5.
    const auto& b = from[(i + 1) % 7];
    r[i] = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.scale + (b.scale - a.scale) * t};
  }
  return r;
}

void try_create_quartet() {
  auto& world = game::world();
  auto* existing = quartet_controller();
  if (global.snd_mode == kModeQuartet && !existing) {
    if (eng::kinds::known("quartet_ctl"))
      world.create("quartet_ctl", world.scene_width() / 2, world.scene_height() / 2 - 350, -200);
    // Also reached when the kind is not registered; the mode then simply runs without a
    // controller.
    return;
  }
  if (existing && global.snd_mode != kModeQuartet) {
    // The controller is switched off before it is removed.
    existing->disabled_quartet();
    existing->destroy();
  }
}

void btn_mode::on_create() {
  image = builtin_sprite("spr_btn_mode");
  image_speed = 0;
  keeps_scale = true;
  push_button::on_create();
  game::randomize();

  choose_start_mode();

  // Needs the mode chosen above. Mode 6 makes no turn and has icon 6 on the large place; mode 0
  // makes one turn and has icon 5 there, so the icons run against the order of the modes.
  int turns = (static_cast<int>(global.snd_mode) + 1) % 7;
  icons_position = ring_after_turns(turns);
  icons_position_old = icons_position;
  eval = 1;
}

void btn_mode::on_scene_start() {
  try_create_quartet();
}

void btn_mode::on_scene_end() {
  if (auto* q = quartet_controller()) q->destroy();
}

void btn_mode::on_user_event(int n) {
  // A press during a turn is dropped, since icons_position_old only moves on when the turn ends.
  if (n != 0 || eval < 1) return;
  eval = 0;
  global.change_round_mode = true;
  game::ini::write_real("setting.ini", "setting_session", "change_round_mode", 1);

  global.snd_mode += 1;
  if (global.snd_mode > 6) global.snd_mode = 0;
  game::ini::write_real(kModeFile, "main", "mode_shapes", global.snd_mode);

  if (global.sound_manager) global.sound_manager->_stop({"qt_welcome"});
  // A fresh load lets each key release its picture of the mode just left.
  world().each<btn>([](btn& key) { key.load_art(true); });
  try_create_quartet();
  // A sample of the new mode is played only when it would not sound over a song; the band mode has
  // none.
  if (!song_is_playing()) play_first_sound();

  int mode = static_cast<int>(global.snd_mode);
  send_telephone(R"({"Mode":{"switched":")" + mode_report_name(mode) + R"("}})");
  send_session_event("mode_choose", mode_session_name(mode));
}

void btn_mode::play_first_sound() {
  switch (static_cast<int>(global.snd_mode)) {
    case kModeNotes:
      if (global.sound_manager) global.sound_manager->play_file_snd("pt_1", false, false, true);
      break;
    case kModeAnimals:
      snd("snd_1");
      break;
    case kModeNumbers:
      audio_play_soun("en_one", 1, false);
      break;
    case kModeColors:
    case kModeShapes: {
      auto name = global.snd_mode == kModeColors ? "en_gc_blue" : "en_shapes_circle";
      if (!builtin_playing(name)) audio_play_soun(name, 1, false);
      break;
    }
    case kModeDiffSounds:
      if (global.sound_manager) global.sound_manager->play_file_snd("snd_bursting", false, false, false);
      break;
    default:
      break;
  }
}

void btn_mode::on_step() {
  push_button::on_step();
  // A development key of the desktop build: R builds the phone screen again.
  if (game::development_keys() && engine().input().key_pressed(eng::key_char('r'))) world().restart_scene();
}

void btn_mode::on_end_step() {
  // The ring turns with the frames drawn: 20 frames a turn.
  image_xscale = image_xscale_;
  image_yscale = image_yscale_;
  if (eval >= 1) return;
  eval += 0.05;
  // Twenty additions of 0.05 may end a hair below 1. The tolerance ends the turn on the twentieth
  // frame, and setting eval to exactly 1 lets presses through again.
  if (eval >= 1 - 1e-9) {
    eval = 1;
    icons_position = ring_between(icons_position_old, 1);
    // The finished ring becomes the start of the next turn.
    icons_position_old = icons_position;
    return;
  }
  icons_position = ring_between(icons_position_old, eval);
}

void btn_mode::on_draw() {
  draw_self();
  auto icons = builtin_sprite("spr_mode");
  for (size_t i = 0; i < 7; ++i) {
    const auto& p = icons_position[i];
    draw_art(icons, static_cast<int>(i), p.x, p.y, {p.scale, p.scale});
  }
}
