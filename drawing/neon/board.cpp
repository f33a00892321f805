/*
 * Sets up what surrounds a neon drawing board and runs its effects and spoken hints.
 * make_board_layout comes first, because the back button, the rails and BoardFx::create take their
 * places from the layout it returns. BoardFx keeps the ids of its particle hosts and looks them up
 * for each burst, so create has to precede rain and stars, and release ends their use. BoardVoices
 * speaks through the shared sound manager and stays silent when there is none.
 */
#include "drawing/neon/board.h"

#include "audio/sound_manager.h"
#include "core/art.h"
#include "core/back.h"
#include "core/game.h"
#include "core/global.h"
#include "core/rand.h"
#include "drawing/neon/hands.h"
#include "engine/app/engine.h"
#include "engine/app/kinds.h"
#include "engine/app/particle_art.h"
#include "engine/app/world.h"

BoardLayout make_board_layout(const std::string& bottom_path, double inset) {
  BoardLayout l;
  l.plate_up = load_sprite("spr_draw_neon_plate_up", "asets/draw_neon/plate_up.png");
  l.plate_down = load_sprite("spr_draw_neon_plate_down", bottom_path);
  const ArtSize up = art_size(l.plate_up), down = art_size(l.plate_down);
  l.up_w = up.w;
  l.up_h = up.h;
  l.down_w = down.w;
  l.down_h = down.h;
  // The middle of the widened view: a width of 800 with 100 extra on each side gives 500, while
  // presses count from 100 to 900.
  l.plate_up_x = (global.view_width + 2 * global.view_delta_w) / 2;
  l.plate_up_y = global.view_delta_h + l.up_h / 2 + 80;
  l.plate_down_x = l.plate_up_x;
  l.plate_down_y = global.view_height + global.view_delta_h - l.down_h / 2;
  l.board_l = l.plate_up_x - l.up_w / 2 + inset;
  l.board_r = l.plate_down_x + l.down_w / 2 - inset;
  // The board runs from the upper plate's lower edge to the lower plate's upper edge.
  l.board_t = l.plate_up_y + l.up_h / 2;
  l.board_b = l.plate_down_y - l.down_h / 2;
  l.press_l = global.view_delta_w;
  l.press_r = global.view_delta_w + global.view_width;
  return l;
}

void place_back_button(const BoardLayout& layout) {
  auto& b = game::world().create<back>(0, 0, -3000);
  // Half the scaled width is added so that the button's left edge lines up with the plate's. The
  // start position is set too, since the button was created at (0, 0).
  b.x = b.xstart = layout.plate_up_x - layout.up_w / 2 + art_size(b).w * b.image_xscale / 2;
  b.y = b.ystart = layout.plate_up_y;
}

DINDOLO_KIND(board_sides, "board_sides");

void place_board_sides(const BoardLayout& layout) {
  // Under the plates (-51), so their rounded ends cover the rails' ends, and over the board.
  auto& sides = game::world().create<board_sides>(layout.plate_up_x, layout.plate_up_y, -50.5);
  sides.rail = load_sprite("spr_draw_neon_plate_side", "asets/draw_neon/plate_side.png");
  sides.left = layout.plate_up_x - layout.up_w / 2;
  sides.right = layout.plate_up_x + layout.up_w / 2;
  sides.top = layout.plate_up_y;
  sides.bottom = layout.plate_down_y;
}

void board_sides::on_draw() {
  const ArtSize s = art_size(rail);
  if (s.w <= 0 || s.h <= 0 || bottom <= top) return;
  // One rail image is stretched over the whole span: 200 high between 100 and 900, it is drawn at
  // scale 4 around 500. The test above keeps the divisor from being zero.
  const double stretch = (bottom - top) / s.h, mid = (top + bottom) / 2;
  draw_sprite_mode(rail, 0, left + s.w / 2, mid, 1, stretch, 0, 0xFFFFFF, 1);
  // The horizontal scale of -1 mirrors the left rail's art for the right side.
  draw_sprite_mode(rail, 0, right - s.w / 2, mid, -1, stretch, 0, 0xFFFFFF, 1);
}

namespace {
void fade_in_and_out(eng::fx::ParticleType& t) {
  t.alpha_count = 3;
  t.alphas[0] = 0;
  t.alphas[1] = 1;
  t.alphas[2] = 0;
}
}  // namespace

void BoardFx::create(const BoardLayout& layout, bool separate_systems) {
  auto& world = game::world();
  auto& rain_host = eng::create_particles(world, -50);
  // Without separate systems both ids name the same host, which then holds two emitters.
  auto& star_host = separate_systems ? eng::create_particles(world, -50) : rain_host;
  rain_host_ = rain_host.id();
  star_host_ = star_host.id();

  rain_type_ = std::make_shared<eng::fx::ParticleType>();
  auto drop = load_sprite("spr_draw_neon_water_drop", "asets/draw_neon/water_drop.png");
  rain_type_->image = drop.picture;
  rain_type_->size_min = 0.2f;
  rain_type_->size_max = 0.4f;
  rain_type_->scale_x = rain_type_->scale_y = 2;
  rain_type_->orientation_min = rain_type_->orientation_max = 90;
  rain_type_->orientation_relative = true;
  fade_in_and_out(*rain_type_);
  rain_type_->life_min = 30;
  rain_type_->life_max = 40;
  rain_type_->speed_min = rain_type_->speed_max = 5;
  rain_type_->direction_min = rain_type_->direction_max = 270;

  star_type_ = std::make_shared<eng::fx::ParticleType>();
  star_type_->shape = eng::fx::Shape::star;
  star_type_->size_min = 0.2f;
  star_type_->size_max = 0.4f;
  star_type_->colours[0] = eng::gfx::Color{255, 255, 128};
  fade_in_and_out(*star_type_);
  star_type_->life_min = 10;
  star_type_->life_max = 30;
  star_type_->direction_min = star_type_->direction_max = 270;

  // Bursts are spread over the upper plate's full width and from one plate's centre to the
  // other's, so the area is larger than the board itself.
  const auto l = static_cast<float>(layout.plate_up_x - layout.up_w / 2),
             r = static_cast<float>(layout.plate_up_x + layout.up_w / 2);
  const auto t = static_cast<float>(layout.plate_up_y), b = static_cast<float>(layout.plate_down_y);
  auto region = [&](eng::fx::ParticleSystem& sys) {
    auto e = sys.add_emitter();
    sys.set_emitter_region(e, l, r, t, b, eng::fx::EmitterShape::rectangle, eng::fx::Distribution::even);
    return e;
  };
  rain_emitter_ = region(rain_host.system);
  star_emitter_ = region(star_host.system);
}

void BoardFx::rain(int count) {
  // If the host is gone, the lookup finds nothing and the burst is skipped.
  if (auto* sys = eng::find_particles(game::world(), rain_host_))
    sys->burst(rain_emitter_, rain_type_, count);
}

void BoardFx::stars(int count) {
  if (auto* sys = eng::find_particles(game::world(), star_host_))
    sys->burst(star_emitter_, star_type_, count);
}

void BoardFx::release() {
  if (auto* sys = eng::find_particles(game::world(), rain_host_)) sys->remove_emitter(rain_emitter_);
  if (auto* sys = eng::find_particles(game::world(), star_host_)) sys->remove_emitter(star_emitter_);
  rain_emitter_ = star_emitter_ = {};
}

bool BoardVoices::playing(std::initializer_list<const char*> names) {
  if (!global.sound_manager) return false;
  for (const char* n : names)
    if (global.sound_manager->_is_playing(n)) return true;
  return false;
}

void BoardVoices::say(const char* name) {
  if (global.sound_manager) global.sound_manager->play_file_snd(name, true);
}

void BoardVoices::get_ready() {
  if (!global.sound_manager) return;
  // Loads the lines that the two tutorials and inspire speak; a name changed there has to be
  // changed here too.
  for (const char* n : {"nd_tutorial_3", "nd_tutorial_4", "inspiration_1", "inspiration_2"})
    global.sound_manager->load_file_snd(n, true);
}

void BoardVoices::cloud_tutorial(double cloud_x, double cloud_y) {
  say("nd_tutorial_3");
  cloud_tutor = true;
  show_pointing_hand(cloud_x, cloud_y, false, -2500);
}

void BoardVoices::star_tutorial(double star_x, double star_y) {
  say("nd_tutorial_4");
  star_tutor = true;
  show_pointing_hand(star_x, star_y, true, -2500);
}

void BoardVoices::inspire(eng::Entity& owner) {
  do_inspiration = false;
  owner.set_timer_seconds(1, 5);
  // Draws until the number differs from the last one, so after the first call the two lines
  // alternate: after 1 comes 2. The range has to keep at least two numbers, or the loop could run
  // forever.
  int n = prev_inspiration_idx;
  while (n == prev_inspiration_idx) n = game::irandom(1, 2);
  say(n == 1 ? "inspiration_1" : "inspiration_2");
  prev_inspiration_idx = n;
}
