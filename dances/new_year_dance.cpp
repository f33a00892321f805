/*
 * Stages five animals dancing to one shared piece of music under falling snow. The controller
 * starts the music, hands its voice and length to the dancers and feeds the snow; it does no
 * syncing itself. Each dancer follows the music with its own sync fields and runs a sparkler
 * switched by events in its animation. The first dancer to finish claims the ending and takes the
 * scene home after 40 frames. Particle hosts are separate entities, held by id and destroyed by
 * their owners.
 */
#include "dances/new_year_dance.h"

#include <array>
#include <cmath>

#include "audio/playback.h"
#include "core/art.h"
#include "core/game.h"
#include "core/view.h"
#include "engine/app/kinds.h"
#include "engine/app/particle_art.h"
#include "engine/app/skeleton_art.h"
#include "engine/app/world.h"
#include "engine/audio/audio.h"

DINDOLO_KIND(dance_ny_ctr, "dance_ny_ctr");
DINDOLO_KIND(dance_ny_animal, "dance_ny_animal");

namespace {
constexpr const char* kMusic = "snd_snowball_bg_dance";
// Used for the starting position and again for the sync offset; the two must agree, or the dancers
// jump at the first correction.
constexpr double kMusicFrom = 3;  // seconds into the music at the start
constexpr int kSnowBurst = 20;
constexpr double kSparksMax = 5;
constexpr int kHomeAfter = 40;

struct Dancer {
  const char* name;
  double scale, y_of_height, depth;
};
// The names also form the skeleton paths, as in "cat/cat.json", and the row order sets the places
// from left to right: x is 90, 185, 280, 375 and 470.
constexpr std::array<Dancer, 5> kDancers{{
    {"cat", 1, 0.75, -100},
    {"frog", 0.8, 0.82, -104},
    {"lady_bug", 1, 0.89, -105},
    {"lemur", 1.1, 0.82, -104},
    {"mouse", 1, 0.75, -100},
}};

std::shared_ptr<eng::fx::ParticleType> snowflake() {
  auto t = std::make_shared<eng::fx::ParticleType>();
  t->shape = eng::fx::Shape::snowflake;
  t->size_min = 0.12f;
  t->size_max = 0.4f;
  t->alphas[0] = 0.8f;
  t->speed_min = 1;
  t->speed_max = 2;
  // The range spreads to both sides of the gravity direction 270, so flakes drift sideways while
  // gravity bends them to one course.
  t->direction_min = 235;
  t->direction_max = 320;
  t->gravity = 0.02f;
  t->gravity_direction = 270;
  t->orientation_increment = 1.5f;
  t->orientation_relative = true;
  t->life_min = 120;
  t->life_max = 600;
  return t;
}

std::shared_ptr<eng::fx::ParticleType> sparkle() {
  auto t = std::make_shared<eng::fx::ParticleType>();
  t->shape = eng::fx::Shape::line;
  t->size_min = 0.1f;
  t->size_max = 0.2f;
  t->colour_count = 3;
  t->colours[0] = eng::gfx::kWhite;
  t->colours[1] = eng::gfx::Color{255, 255, 0};
  t->colours[2] = eng::gfx::Color{255, 0, 0};
  // Three alphas go with the three colours: the spark stays opaque from white to yellow and fades
  // out as it turns red.
  t->alpha_count = 3;
  t->alphas[0] = 1;
  t->alphas[1] = 1;
  t->alphas[2] = 0;
  t->speed_min = 1;
  t->speed_max = 10;
  t->direction_min = 0;
  t->direction_max = 359;
  t->gravity = 3;
  t->gravity_direction = 270;
  t->life_min = 3;
  t->life_max = 6;
  return t;
}
}  // namespace

void dance_ny_ctr::on_create() {
  image = asset_add_includes("spr_dance_ny_bg.png");
  image_speed = 0;
  dance_sound = n_stack_sound(kMusic);
  sound_len = sound_length(dance_sound);
  auto& w = world();
  for (int i = 0; i < static_cast<int>(kDancers.size()); ++i) {
    const auto& d = kDancers[static_cast<size_t>(i)];
    auto& a = w.create<dance_ny_animal>(i * 95 + 90, w.scene_height() * d.y_of_height, d.depth);
    a.image = asset_add_includes(std::string(d.name) + "/" + d.name + ".json");
    a.image_speed = 1;
    a.image_xscale = a.image_yscale = d.scale;
    a.skin = "";
    // Sharing one voice makes the dancers read the same position, so their corrections agree
    // without the controller passing frames on.
    a.dance_sound = dance_sound;
    a.sound_len = sound_len;
    a.set_anim("dance");
  }
  if (dance_sound && game::has_audio()) game::audio().set_position(dance_sound, kMusicFrom);

  auto& host = eng::create_particles(w, depth - 5);
  snow = host.id();
  flake = snowflake();
  snowfall = host.system.add_emitter();
  host.system.set_emitter_region(snowfall, -569, 1591, -175, 0, eng::fx::EmitterShape::line,
                                 eng::fx::Distribution::even);
  // A short-lived emitter scatters 20 flakes over a deeper area, down to 390, so the scene does
  // not open without snow. It is removed after its burst, and snowfall alone supplies the later
  // flakes.
  auto opening = host.system.add_emitter();
  host.system.set_emitter_region(opening, -569, 1591, -175, 390, eng::fx::EmitterShape::rectangle,
                                 eng::fx::Distribution::even);
  host.system.burst(opening, flake, kSnowBurst);
  host.system.remove_emitter(opening);
}

void dance_ny_ctr::on_step() {
  // One flake on every third step makes 20 a second at 60 steps a second.
  if (++frames % 3 != 0) return;
  if (auto* system = eng::find_particles(world(), snow)) system->burst(snowfall, flake, 1);
}

// Dancers can finish together; only the first gets true and arms the timer home. This dance does
// not use complete_dance, so this flag is what keeps its ending single.
bool dance_ny_ctr::claim_ending() {
  if (ending) return false;
  ending = true;
  return true;
}

void dance_ny_ctr::on_scene_end() {
  stop_dance_sounds();
  eng::destroy_particles(world(), snow);
  destroy();
}

void dance_ny_ctr::on_draw() {
  draw_filling_view(*this);
}

void dance_ny_animal::on_create() {
  auto& host = eng::create_particles(world(), depth - 1);
  sparks = host.id();
  spark = sparkle();
  // The controller assigns image and sound_len after creating the dancer, so measuring the
  // animation has to wait for this timer.
  set_timer(1, 10);
}

void dance_ny_animal::on_timer(int n) {
  if (n == 1) {
    max_frames = frames_of("dance");
    // Several dancers may report this, but leave_dance_later keeps a single exit entity.
    if (max_frames <= 0) leave_dance_later("a new-year dancer has no skeleton or no animation \"dance\"");
    sync_anim_with_sound_len();
    is_start_sync = true;
  }
  if (n == 0) {
    // dance_creation_steps hid the strip for this dance; it is shown again before the scene
    // changes.
    if (auto* cover_strip = world().first<cover>()) cover_strip->visible = true;
    world().go_to("main");
  }
}

// The sync offset is -180 frames: 5 s of music gives 300 - 180 = frame 120, and positions up to 3
// s give frame 0.
void dance_ny_animal::on_step() {
  if (sparks_on) {
    n_stack_sound("bengal_fire");
    if (auto* system = eng::find_particles(world(), sparks)) system->set_depth(static_cast<float>(depth - 1));
    // The sparkler takes about 50 steps to grow to 5 and, once put out, about 5 steps to fade.
    spark_amount = std::min(kSparksMax, spark_amount + 0.1);
  } else if (spark_amount > 0) {
    spark_amount -= 1;
  }
  // Frame 0 of the dance lies at 3 s of the music.
  sync_anim_with_sound(*this, -kMusicFrom * 60);
}

void dance_ny_animal::on_animation_event(std::string_view name) {
  if (name == "sparkler_alive") sparks_on = true;
  // Both spellings come from the dancers' files.
  if (name == "sparler_death" || name == "sparkler_death") sparks_on = false;
}

void dance_ny_animal::on_animation_end(int /*track*/) {
  auto* ctrl = world().first<dance_ny_ctr>();
  if (ctrl && ctrl->claim_ending()) set_timer(0, kHomeAfter);
}

void dance_ny_animal::on_scene_end() {
  // The spark host is released in on_destroy, so it goes with the dancer however the dancer is
  // removed.
  destroy();
}

void dance_ny_animal::on_destroy() {
  eng::destroy_particles(world(), sparks);
}

void dance_ny_animal::on_draw() {
  // Below 1 nothing is emitted; an amount of 2.7 gives 2 sparks at the "target" bone. Without that
  // bone or the particle host the dancer is still drawn.
  if (spark_amount >= 1) {
    auto at = eng::bone_position(*this, "target");
    auto* system = eng::find_particles(world(), sparks);
    if (at && system) system->create(spark, at->x, at->y, static_cast<int>(std::floor(spark_amount)));
  }
  // Drawn after the sparks are created, as creating them only adds particles to their own host,
  // which lies one depth step from the dancer.
  draw_self();
}
