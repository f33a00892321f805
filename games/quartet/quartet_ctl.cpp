/*
 * Runs the band: it builds the stage, mixes nine sound layers and switches the animals along with
 * them. A key press reaches key_pressed, which starts the sound group when nothing is playing, and
 * then switch_lvl_sound, which flips one layer's gain, key light and animal parts together. Key 0
 * either silences the band or starts a build-up, which on_step carries on key by key. Stage
 * objects are kept as ids and looked up at use, as they may be gone. leave_stage takes the stage
 * down and gives back the widgets, keys and press hook.
 */
#include "games/quartet/quartet_ctl.h"

#include <string>

#include "audio/playback.h"
#include "audio/sound_manager.h"
#include "core/art.h"
#include "core/game.h"
#include "core/global.h"
#include "core/rand.h"
#include "core/seams.h"
#include "core/touch.h"
#include "core/view.h"
#include "engine/app/engine.h"
#include "engine/app/kinds.h"
#include "engine/app/particle_art.h"
#include "engine/app/world.h"
#include "engine/io/log.h"
#include "games/quartet/quartet_animal.h"
#include "games/quartet/quartet_band.h"
#include "games/quartet/quartet_buttons.h"
#include "games/quartet/quartet_help.h"
#include "games/quartet/quartet_stage.h"
#include "phone/btn.h"
#include "phone/panel_link.h"

DINDOLO_KIND(quartet_ctl, "quartet_ctl");

namespace {
// The stage stays behind the side panels (-200) and in front of the phone; each layer in front of
// the one before: background, animals, frame, fireworks, confetti, curtain.
constexpr double kStageDepth = -150;
// The four animals take -151 to -154, one apart, so they stay behind the frame at -156.
constexpr double kAnimalDepth = -151;
constexpr double kFrameDepth = -156;
constexpr double kFireworkDepth = -157;
constexpr double kConfettiDepth = -158;
constexpr double kCurtainDepth = -159;
constexpr double kButtonDepth = -5;
constexpr double kStageInset = 17;
constexpr int kConfettiPerFrame = 10;
constexpr const char* kConfettiSound = "snd_quartet_confetti";
constexpr const char* kFireworksSound = "snd_quartet_fireworks";

template <class T>
T* find(eng::World& world, eng::EntityId id) {
  return id ? world.find<T>(id) : nullptr;
}

void remove(eng::World& world, eng::EntityId id) {
  if (auto* e = find<eng::Entity>(world, id); e && e->alive()) e->destroy();
}
}  // namespace

quartet_ctl* quartet_band() {
  return game::world().first<quartet_ctl>();
}

bool quartet_ctl::any_growth_play() const {
  for (int k = 1; k <= kBandLayers; ++k)
    if (ar_id_sound[k].on) return true;
  return false;
}

bool quartet_ctl::curtain_exists() const {
  return world().exists<quartet_curtain>();
}

eng::Art quartet_ctl::key8_instrument() const {
  return spr_instrument8_;
}

void quartet_ctl::on_create() {
  depth = kStageDepth;
  if (global.sound_manager) global.sound_manager->_stop_all();
  if (game::has_audio()) game::audio().stop_all();
  // An open games menu goes; the menu button gives touch back to everything a frame later.
  for (const char* kind : {"frame_btn", "game_btn", "neon_frame_btn"})
    for (auto* e : world().by_kind(kind)) e->destroy();
  for (auto* e : world().by_kind("btn_ham")) e->set_timer(1, 1);

  spr_background_ = load_sprite("spr_background_quartet", "asets/quartet/bg.png");
  spr_dark_bg_ = load_sprite("spr_dark_bg_quartet", "asets/quartet/bg_dark.png");
  prompt_help_timer = default_prompt;
  is_dark_bg = false;
  block_deblock_obj(false);
  create_stage();

  // The flag lives in global, so it outlasts this controller and the welcome is not repeated when
  // the band is entered again.
  if (!global.is_entry_qurtet) {
    global.is_entry_qurtet = true;
    if (global.sound_manager) global.sound_manager->play_file_snd("qt_welcome", true);
  }
  // The hook looks the band up at each press instead of capturing this, and leave_stage clears it.
  // A press starts the wait for help over and takes away any help on screen.
  seams().main_press = [] {
    if (auto* band = quartet_band()) {
      band->prompt_help_timer = band->default_prompt;
      remove_quartet_help(band->world());
    }
  };
}

void quartet_ctl::create_stage() {
  auto& w = world();
  const double width = w.scene_width(), height = w.scene_height();
  auto& curtain = w.create<quartet_curtain>(x, y, kCurtainDepth);
  curtain.start(false);
  curtain_ = curtain.id();

  const double row4 = height / 2 - 170 - global.up_offset + kvo(55) + 3 * kvo(110);
  firework_btn_ = w.create<quartet_firework_btn>(width / 6, row4, kButtonDepth).id();
  change_song_btn_ = w.create<quartet_change_song>(5 * width / 6, row4, kButtonDepth).id();

  if (global.mode_index < 0) global.mode_index = 0;
  song_ = static_cast<int>(global.mode_index);
  // Ten entries: 0 for the silent track and 1 to 9 for the keys. Without audio the sounds stay
  // empty, and the keys still move the animals.
  for (int i = 0; i <= kBandLayers; ++i) {
    arr_stream[static_cast<size_t>(i)] =
        game::has_audio() ? game::audio().load_builtin(band_track_sound(song_, i)) : eng::audio::Sound{};
    ar_id_sound[static_cast<size_t>(i)] = {};
  }
  release_group();
  is_sequnce_on = false;
  time_sequnce = def_time_sequnce;
  last_sequnce = -1;

  spr_key0_on_ = load_sprite("spr_btn_quartet_9_1", "asets/dialer/spr_btn_quartet_9_1.png");
  spr_key0_off_ = load_sprite("spr_btn_quartet_9", "asets/dialer/spr_btn_quartet_9.png");
  auto& frame = w.create<quartet_frame>(x, y, kFrameDepth);
  frame_ = frame.id();
  const ArtSize size = art_exists(frame.image) ? art_size(frame) : ArtSize{680, 260};
  const double half_w = size.w * kStageScale / 2, half_h = size.h * kStageScale / 2;
  // The rectangle inside the frame's border, as left, top, width and height. At scale 1 a frame of
  // 680 by 260 would give 646 by 226. It must be ready before the animals and fireworks below,
  // which are set up with it.
  v_rect = {static_cast<float>(x - half_w + kStageInset), static_cast<float>(y - half_h + kStageInset),
            static_cast<float>(2 * (half_w - kStageInset)), static_cast<float>(2 * (half_h - kStageInset))};
  spr_instrument8_ = song_ == 0 ? load_sprite("spr_instrument_7", "asets/dialer/instrument_7.png")
                                : load_sprite("spr_instrument_guitar", "asets/dialer/10.png");
  show_zero_key();

  int i = 0;
  for (const auto& plan : get_anim_animal(song_)) {
    auto& animal = w.create<quartet_animal>(width / 2, height / 2 - 340, kAnimalDepth - i++);
    animal.setup(song_, plan, v_rect);
    animals_.push_back(animal.id());
  }
  for (const char* colour : {"blue", "pink", "yellow"}) {
    const double fy = std::string(colour) == "pink" ? y + 35 : y;
    auto& firework = w.create<quartet_firework>(x, fy, kFireworkDepth);
    firework.setup(colour, v_rect);
    fireworks_.push_back(firework.id());
  }
  make_confetti();
}

// Prepares the confetti but lets none fall: the emitter's rate is 0 until start_fireworks raises
// it.
void quartet_ctl::make_confetti() {
  auto* store = engine().images();
  auto& host = eng::create_particles(world(), kConfettiDepth);
  confetti_ = host.id();
  auto type = std::make_shared<eng::fx::ParticleType>();
  eng::Art c1 = load_sprite("spr_confetti", "asets/quartet/confetti/c_1.png");
  // Only a real first picture is used; without it the confetti falls as plain squares. A missing
  // second or third picture is just left out.
  if (store && c1.kind == eng::Art::Kind::image && !store->is_fallback(c1.picture)) {
    std::vector<eng::gfx::ImageId> frames{c1.picture};
    for (int n : {2, 3}) {
      const std::string k = std::to_string(n);
      eng::Art extra = load_sprite("spr_confetti_" + k, "asets/quartet/confetti/c_" + k + ".png");
      if (extra.kind == eng::Art::Kind::image && !store->is_fallback(extra.picture))
        frames.push_back(extra.picture);
    }
    type->image = frames.size() > 1 ? store->merge_frames(frames, "spr_confetti_frames") : c1.picture;
    // Only a merged image belongs to the band and is removed in leave_stage. For a single picture
    // the id stays none, so the loaded c_1 image is not removed there.
    confetti_image_ = frames.size() > 1 ? type->image : eng::gfx::ImageId::none();
    type->random_frame = true;
  } else {
    type->shape = eng::fx::Shape::square;
  }
  type->size_min = 0.1f;
  type->size_max = 0.6f;
  type->orientation_increment = 5;
  type->life_min = type->life_max = 100;
  type->speed_min = 7;
  type->speed_max = 15;
  type->direction_min = 204;
  type->direction_max = 325;
  type->gravity = 0.2f;
  type->gravity_direction = 267;
  confetti_type_ = type;
  const float left = static_cast<float>(global.view_delta_w), top = static_cast<float>(global.view_delta_h);
  const float right =
      left + static_cast<float>(global.view_width > 0 ? global.view_width : world().scene_width());
  confetti_emitter_ = host.system.add_emitter();
  host.system.set_emitter_region(confetti_emitter_, left, right, top - 20, top,
                                 eng::fx::EmitterShape::rectangle, eng::fx::Distribution::gaussian);
  host.system.set_emitter_stream(confetti_emitter_, confetti_type_, 0);
}

void quartet_ctl::block_deblock_obj(bool on) {
  for (const char* kind : {"bat", "btn_dance", "btn_play"}) {
    for (auto* e : world().by_kind(kind)) {
      e->visible = on;
      if (auto* t = dynamic_cast<mtObj*>(e)) t->mt_enable = on;
    }
  }
}

void quartet_ctl::release_group() {
  if (snc_group && game::has_audio()) game::audio().destroy_group(snc_group);
  snc_group = {};
}

// Starts the tracks together, all muted. Switching a layer later changes only its gain, so it
// comes in at the current point of the music instead of at its beginning.
void quartet_ctl::start_sound_mode() {
  release_group();
  if (!game::has_audio()) return;
  auto& audio = game::audio();
  snc_group = audio.create_group(true);
  if (!snc_group) eng::log_line("quartet: no group for the band");
  for (size_t i = 0; i < arr_stream.size(); ++i) {
    // The group's own track number is kept, as it may differ from i once a sound was not added.
    // With -1 the layer still switches its key and animals, without sound.
    const int track = snc_group && arr_stream[i] ? audio.group_add(snc_group, arr_stream[i]) : -1;
    if (track < 0) eng::log_line("sound_not_add in group");
    ar_id_sound[i] = {false, track};
  }
  // Muted before group_play, or the layers would be heard at once.
  for (const auto& layer : ar_id_sound)
    if (layer.track >= 0) audio.group_set_gain(snc_group, layer.track, 0);
  if (snc_group) audio.group_play(snc_group);
}

void quartet_ctl::key_pressed(btn& key) {
  // Nothing playing means a new start from the beginning, also after the last layer was switched
  // off by hand. It comes before switch_lvl_sound because that needs the group, for key 0 as well.
  if (!any_growth_play()) start_sound_mode();
  stop_sequnce();
  switch_lvl_sound(key.digit(), &key);
}

void quartet_ctl::switch_lvl_sound(int n, btn* key) {
  if (n == 0) {
    if (any_growth_play()) {
      stop_sequnce();
      disabled_quartet();
    } else {
      time_sequnce = def_time_sequnce;
      last_sequnce = last_sequnce + 1 >= static_cast<int>(all_sequnces.size()) ? 0 : last_sequnce + 1;
      current_sequnce = all_sequnces[static_cast<size_t>(last_sequnce)];
      index_sequnce = -1;
      // on_step skips this frame, so the wait for the second key starts with the next one.
      sequnce_started_ = world().frame();
      play_with_sequnce();
      is_sequnce_on = true;
    }
  } else if (n >= 1 && n <= kBandLayers) {
    auto& layer = ar_id_sound[static_cast<size_t>(n)];
    // A toggle: a key listed twice in a sequence goes on and then off again.
    layer.on = !layer.on;
    if (snc_group && layer.track >= 0 && game::has_audio())
      game::audio().group_set_gain(snc_group, layer.track, layer.on ? 1.0f : 0.0f);
    if (key) key->is_quartet_btn_active = layer.on;
    // Read after the toggle, so key 6 itself passes its new state. With 6 on, pressing 5 moves the
    // frog's body and left hand but leaves its head on the violin.
    const bool violin = ar_id_sound[6].on;
    for (auto id : animals_)
      if (auto* animal = find<quartet_animal>(world(), id)) animal->change_state(n, layer.on, violin);
  }
  show_zero_key();
}

void quartet_ctl::show_zero_key() {
  if (auto* zero = key_with_digit(0)) {
    const eng::Art& art = any_growth_play() ? spr_key0_on_ : spr_key0_off_;
    if (art) zero->image = art;
  }
}

// Goes through the keys, so that gain, light and animals change together. Only layers that are on
// are touched, since switch_lvl_sound would turn the others on.
void quartet_ctl::silence_all_sound() {
  world().each<btn>([this](btn& key) {
    const int d = key.digit();
    if (d >= 1 && d <= kBandLayers && ar_id_sound[static_cast<size_t>(d)].on) switch_lvl_sound(d, &key);
  });
}

void quartet_ctl::disabled_quartet() {
  // Whoever switches the band off also ends its build-up, or it would switch layers back on.
  stop_sequnce();
  silence_all_sound();
  if (global.sound_manager) global.sound_manager->_stop({kConfettiSound, kFireworksSound});
  for (auto id : animals_)
    if (auto* animal = find<quartet_animal>(world(), id)) animal->set_idle();
}

// Plays the next entry; past the last one it ends the build-up and leaves the layers on. A key
// that is not found is logged and its turn passes.
void quartet_ctl::play_with_sequnce() {
  ++index_sequnce;
  if (index_sequnce >= static_cast<int>(current_sequnce.size())) {
    is_sequnce_on = false;
    return;
  }
  const int goal = current_sequnce[static_cast<size_t>(index_sequnce)];
  if (btn* key = get_id_btn(goal)) {
    switch_lvl_sound(goal, key);
  } else {
    eng::log_line("clicked btn not found, goal " + std::to_string(goal));
  }
}

btn* quartet_ctl::get_id_btn(int n) {
  return key_with_digit(n);
}

// In silence key 0 is picked half the time. Otherwise the choice is even among the keys whose
// layer is off and the two stage buttons, so with nine layers on the buttons can still be shown.
eng::Entity* quartet_ctl::find_rnd_free_btn() {
  btn* zero = key_with_digit(0);
  if (zero && !any_growth_play() && game::irandom(0, 1) == 0) return zero;
  std::vector<eng::Entity*> free;
  world().each<btn>([&](btn& key) {
    const int d = key.digit();
    if (d >= 1 && d <= kBandLayers && !ar_id_sound[static_cast<size_t>(d)].on) free.push_back(&key);
  });
  for (auto id : {change_song_btn_, firework_btn_})
    if (auto* b = find<eng::Entity>(world(), id)) free.push_back(b);
  if (free.empty()) return nullptr;
  return free[static_cast<size_t>(game::irandom(0, static_cast<int>(free.size()) - 1))];
}

void quartet_ctl::on_step() {
  if (is_sequnce_on && world().frame() != sequnce_started_) {
    // The test is for below zero, so a wait of 3 counts 3, 2, 1, 0 and plays on the fifth frame.
    if (time_sequnce < 0) {
      time_sequnce = def_time_sequnce;
      play_with_sequnce();
    } else {
      --time_sequnce;
    }
  }
  const bool held = !world().by_kind("pull_prompt").empty() || right_panel_dragged() || is_sequnce_on ||
                    menu_frame_open() || world().exists<quartet_help>();
  // The countdown is paused here, not reset, and goes on where it stopped.
  if (held) return;
  if (prompt_help_timer < 0) {
    prompt_help_timer = default_prompt;
    if (auto* target = find_rnd_free_btn()) show_quartet_help(world(), target->x, target->y);
  } else {
    --prompt_help_timer;
  }
}

void quartet_ctl::on_end_step() {
  // The widgets show themselves again at scene start and whenever the side panel closes; while the
  // band is on they stay hidden and deaf, ready for the next frame's touches.
  block_deblock_obj(false);
}

void quartet_ctl::on_timer(int n) {
  if (n == 1) is_dark_bg = false;
}

void quartet_ctl::on_draw() {
  const eng::Art& art = is_dark_bg ? spr_dark_bg_ : spr_background_;
  if (art) draw_sprite_mode(art, 0, x, y, kStageScale, kStageScale, 0, 0xFFFFFF, 1);
}

void quartet_ctl::start_fireworks() {
  if (auto* system = eng::find_particles(world(), confetti_))
    system->set_emitter_stream(confetti_emitter_, confetti_type_, kConfettiPerFrame);
  for (auto id : fireworks_)
    if (auto* f = find<quartet_firework>(world(), id)) f->start_show();
  if (global.sound_manager) {
    global.sound_manager->play_file_snd(kConfettiSound);
    global.sound_manager->play_file_snd(kFireworksSound);
  }
  // A timer left from an earlier show would turn the background light again in the middle of this
  // one.
  cancel_timer(1);
  is_dark_bg = true;
}

// Stops new confetti only; pieces in the air live out their 100 frames. Clearing active lets the
// firework button be pressed again.
void quartet_ctl::firework_show_ended() {
  if (auto* system = eng::find_particles(world(), confetti_))
    system->set_emitter_stream(confetti_emitter_, confetti_type_, 0);
  if (auto* b = find<quartet_firework_btn>(world(), firework_btn_)) b->active = false;
}

void quartet_ctl::change_song() {
  // Runs 0, 1, 2 and back to 0. The new index takes effect when create_stage next reads it; until
  // then this band keeps song_.
  global.mode_index =
      static_cast<int>(global.mode_index) + 1 > 2 ? 0 : static_cast<int>(global.mode_index) + 1;
  snd("snd_click");
  stop_sequnce();
  disabled_quartet();
  auto& curtain = world().create<quartet_curtain>(x, y, kCurtainDepth);
  curtain.start(true);
  remove(world(), curtain_);
  curtain_ = curtain.id();
}

void quartet_ctl::on_destroy() {
  leave_stage();
}

void quartet_ctl::on_scene_end() {
  leave_stage();
}

// Reached from both on_destroy and on_scene_end, and the flag lets just the first call do the
// work.
void quartet_ctl::leave_stage() {
  if (left_) return;
  left_ = true;
  block_deblock_obj(true);
  release_group();
  auto& w = world();
  eng::destroy_particles(w, confetti_);
  confetti_type_.reset();
  if (auto* store = engine().images(); store && !confetti_image_.is_none()) store->remove(confetti_image_);
  remove_quartet_help(w);
  for (auto id : animals_) remove(w, id);
  for (auto id : fireworks_) remove(w, id);
  for (auto id : {curtain_, firework_btn_, change_song_btn_, frame_}) remove(w, id);
  if (global.sound_manager) global.sound_manager->_stop({kConfettiSound, kFireworksSound});
  // The keys are not removed with the stage, so their lights are put out here.
  w.each<btn>([](btn& key) { key.is_quartet_btn_active = false; });
  seams().main_press = nullptr;
}
