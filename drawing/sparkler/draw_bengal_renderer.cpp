/*
 * Turns finger strokes into fuses and fuses into firework pictures. A press opens a stroke,
 * board_step gathers its points in cur_line, and end_stroke moves them to lines_list with the
 * selected colour; a press that never moved yields a firework straight away. In each step burn
 * shortens the waiting fuses and animate_fireworks advances the pictures, while board_draw paints
 * what the lists hold. The controller found through bengal_ctrl supplies the colour and holds
 * prompt_active, which goes off at a press and comes back once the board is quiet.
 */
#include "drawing/sparkler/draw_bengal_renderer.h"

#include <cmath>
#include <string>

#include "audio/sound_manager.h"
#include "core/art.h"
#include "core/game.h"
#include "core/global.h"
#include "core/rand.h"
#include "drawing/neon/glow_canvas.h"
#include "drawing/neon/hands.h"
#include "drawing/sparkler/draw_bengal_ctrl.h"
#include "engine/app/engine.h"
#include "engine/app/kinds.h"
#include "engine/app/world.h"
#include "engine/fx/curve.h"
#include "engine/io/log.h"

DINDOLO_KIND(draw_bengal_renderer, "draw_bengal_renderer");

namespace gfx = eng::gfx;

namespace {
// 20 frames of +0.05 take a firework from nothing to its full picture.
constexpr int kFireworkSteps = 20;

// Parsed once and kept in a static, so the returned pointer stays valid. Callers read channel 0 as
// scale and channel 1 as alpha, so the order of the channels in the text matters.
const eng::fx::Curve* firework_curve() {
  static const auto library = eng::fx::CurveLibrary::parse(R"({"curves": [{"name": "firework", "channels": [
      {"name": "scale", "interpolation": "smooth", "points": [[0, 0], [0.35, 1.15], [1, 1]]},
      {"name": "alpha", "points": [[0, 0], [0.15, 1], [0.7, 1], [1, 0]]}]}]})",
                                                           nullptr);
  return library ? library->get("firework") : nullptr;
}

gfx::Batcher* batcher() {
  return game::has_engine() ? game::engine().batcher() : nullptr;
}

SoundManager* sounds() {
  return global.sound_manager.get();
}

}  // namespace

void draw_bengal_renderer::on_create() {
  mt_global = true;
  canvas_bg_colors = {rgb(0, 0, 0),    rgb(31, 10, 5),  rgb(5, 31, 16), rgb(45, 7, 18),
                      rgb(43, 10, 57), rgb(24, 10, 57), rgb(10, 13, 57)};
  sprite_brush = load_sprite("spr_draw_neon_brush1", "asets/draw_neon/brushes/brush1.png");
  for (const char* n : {"heard", "cake", "ice", "candy", "pie"})
    firework_sprites.push_back(load_sprite(std::string("spr_draw_bengal_firework_") + n,
                                           std::string("asets/draw_neon/bengal/fireworks/") + n + ".png"));

  // The seed mixes in the entity id, so boards with different ids get different seeds.
  sparks_.set_seed(0x5EED5A2Cull ^ id().value);
  sparks_.set_depth(-50);
  spark_type_ = std::make_shared<eng::fx::ParticleType>();
  auto& t = *spark_type_;
  t.shape = eng::fx::Shape::spark;
  t.size_min = 0.5f;
  t.size_max = 0.6f;
  t.colour_count = 3;
  t.colours[0] = gfx::kWhite;
  t.colours[1] = gfx::Color{255, 255, 0};
  t.colours[2] = gfx::Color{255, 128, 0};
  t.alpha_count = 3;
  t.alphas[0] = 1;
  t.alphas[1] = 1;
  t.alphas[2] = 0;
  t.life_min = 1;
  t.life_max = 15;
  t.speed_min = 5;
  t.speed_max = 10;
  t.direction_min = 0;
  t.direction_max = 360;
  spark_emitter_ = sparks_.add_emitter();
}

void draw_bengal_renderer::setup(const BoardLayout& board) {
  layout = board;
}

// A press outside the layout's press area changes nothing. Clearing is_moved is what lets
// end_stroke tell a tap from a line. While star_tutor is false, each accepted press sets timer 0
// to five seconds again.
void draw_bengal_renderer::on_press_anywhere() {
  if (!layout.in_press(mt_mouse_x, mt_mouse_y)) return;
  if (!voices.star_tutor) set_timer_seconds(0, 5);
  drawing = true;
  is_moved = false;
  if (auto* c = bengal_ctrl()) c->prompt_active = false;
}

void draw_bengal_renderer::board_step() {
  follow_finger();
  if (drawing) {
    if (layout.in_board(cur_mouse_x, cur_mouse_y)) {
      const bool had_previous = prev_mouse_x != -1 && prev_mouse_y != -1;
      const bool moved = cur_mouse_x != prev_mouse_x || cur_mouse_y != prev_mouse_y;
      if (had_previous && moved && layout.in_board(prev_mouse_x, prev_mouse_y)) {
        const double dx = cur_mouse_x - prev_mouse_x, dy = cur_mouse_y - prev_mouse_y;
        const double len = std::hypot(dx, dy);
        // Fills the gap since the last position with points 3 units apart, so fuse length follows
        // distance and not finger speed: a move of 10 units adds points at 1, 4, 7 and 10. A move
        // shorter than 1 unit adds none.
        for (double d = 1; d <= len; d += 3) {
          cur_line.push_back({prev_mouse_x + dx * d / len, prev_mouse_y + dy * d / len});
          if (!is_moved) {
            is_moved = true;
            if (auto* s = sounds()) s->play_file_snd("snd_spray_long", false, true);
          }
        }
      }
    } else {
      end_stroke();
    }
  }
  burn();
  animate_fireworks();
  sparks_.update();
}

// A fuse longer than bengal_speed throws sparks from its first point, then loses seven points. A
// line of 20 points goes to 13, then 6, and becomes a firework in the third frame, at the first
// point still left. Entries with no points are passed over.
void draw_bengal_renderer::burn() {
  for (size_t i = 0; i < lines_list.size(); ++i) {
    auto& line = lines_list[i].line;
    if (line.size() > static_cast<size_t>(bengal_speed)) {
      const auto x = static_cast<float>(line.front().xpos), y = static_cast<float>(line.front().ypos);
      sparks_.set_emitter_region(spark_emitter_, x, x, y, y, eng::fx::EmitterShape::rectangle,
                                 eng::fx::Distribution::even);
      sparks_.burst(spark_emitter_, spark_type_, 10);
      line.erase(line.begin(), line.begin() + bengal_speed);
    } else if (!line.empty()) {
      add_firework(line.front().xpos, line.front().ypos);
      // The fuse after this one moves into its place and waits for the next frame.
      lines_list.erase(lines_list.begin() + static_cast<long>(i));
      // One voice is added per drawn line, so one is stopped per burst. It is the oldest voice,
      // not necessarily the one started for this fuse, as a short line can burn out before an
      // earlier long one.
      if (!fuse_snd_list.empty()) {
        game::audio().stop(fuse_snd_list.front());
        fuse_snd_list.erase(fuse_snd_list.begin());
      }
    }
  }
}

void draw_bengal_renderer::add_firework(double x, double y) {
  Firework f;
  // The range 0 to 4 matches the five pictures on_create loads; change both together.
  f.sprite = firework_sprites[static_cast<size_t>(game::irandom(0, 4))];
  f.xpos = x;
  f.ypos = y;
  firework_list.push_back(f);
}

void draw_bengal_renderer::animate_fireworks() {
  const auto* curve = firework_curve();
  for (size_t i = 0; i < firework_list.size(); ++i) {
    auto& f = firework_list[i];
    if (f.counter == 0 && sounds()) sounds()->play_file_snd("snd_firework_explosion", false, false, true);
    if (f.counter < 1) {
      // Working from a whole step count lets the counter land on exactly 1 without rounding drift:
      // 0.05 gives step 2 and 0.1, 0.95 gives step 20 and 1. The picture is removed in a later
      // step, once the counter is found at 1.
      const int step = static_cast<int>(std::lround(f.counter * kFireworkSteps)) + 1;
      f.counter = static_cast<double>(step) / kFireworkSteps;
      f.scale = curve ? curve->evaluate(0, static_cast<float>(f.counter)) : f.counter;
      f.alpha = curve ? curve->evaluate(1, static_cast<float>(f.counter)) : 1 - f.counter;
    } else {
      firework_list.erase(firework_list.begin() + static_cast<long>(i));
      if (firework_list.empty() && !drawing) {
        if (auto* c = bengal_ctrl()) {
          c->prompt_active = true;
          prompt_reset(c->help_prompt);
        }
      }
    }
  }
}

// Runs on release and also when the finger leaves the board, so one stroke can reach it twice. The
// drawing flag keeps the second call from adding another fuse, and is_moved keeps it from bursting
// another firework.
void draw_bengal_renderer::end_stroke() {
  if (auto* s = sounds()) s->_stop({"snd_spray_long"});
  if (drawing) {
    auto* ctrl = bengal_ctrl();
    // The fuse keeps the colour selected at this moment, or white without a controller; a later
    // choice does not recolour it.
    lines_list.push_back({cur_line, ctrl ? ctrl->active_bengal_color : 0xFFFFFFu});
    cur_line.clear();
    if (is_moved) {
      if (auto* s = sounds()) fuse_snd_list.push_back(s->play_file_snd("snd_fuse", false, true, true));
      if (!BoardVoices::playing({"nd_tutorial_3", "nd_tutorial_4", "nd_tutorial_5"})) {
        auto* c = bengal_ctrl();
        if (!voices.cloud_tutor) {
          auto* cloud = c ? world().find<eng::Entity>(c->cloud_bt) : nullptr;
          voices.cloud_tutorial(cloud ? cloud->x : 0, cloud ? cloud->y : 0);
        } else if (voices.do_inspiration && !BoardVoices::playing({"inspiration_1", "inspiration_2"})) {
          voices.inspire(*this);
        }
      }
    }
  }
  if (!is_moved && layout.in_board(mt_mouse_x, mt_mouse_y)) {
    add_firework(mt_mouse_x, mt_mouse_y);
    is_moved = true;
  }
  drawing = false;
  forget_finger();
  // Has to follow the clearing of drawing, since it returns at once while a stroke is open.
  rearm_prompt_when_quiet();
}

// Entries without points, which a tap leaves in lines_list, do not count as waiting fuses.
void draw_bengal_renderer::rearm_prompt_when_quiet() {
  if (drawing || !firework_list.empty()) return;
  for (const auto& f : lines_list)
    if (!f.line.empty()) return;
  auto* c = bengal_ctrl();
  if (!c || c->prompt_active) return;
  c->prompt_active = true;
  prompt_reset(c->help_prompt);
}

// The voices go with the fuses because burn stops one only when a fuse bursts. The open stroke and
// fireworks already showing are left alone, and either one keeps the prompt from coming back here.
void draw_bengal_renderer::wash() {
  lines_list.clear();
  for (auto& v : fuse_snd_list) game::audio().stop(v);
  fuse_snd_list.clear();
  rearm_prompt_when_quiet();
}

void draw_bengal_renderer::on_user_event(int n) {
  if (n == 0) wash();
}

void draw_bengal_renderer::on_timer(int n) {
  if (n == 0) {
    // The timer is not set again here; the next accepted press does that while star_tutor is still
    // false.
    if (BoardVoices::playing({"nd_tutorial_5", "nd_tutorial_3", "inspiration_1", "inspiration_2"})) return;
    auto* c = bengal_ctrl();
    auto* star = c ? world().find<eng::Entity>(c->star_bt) : nullptr;
    voices.star_tutorial(star ? star->x : 0, star ? star->y : 0);
  } else if (n == 1) {
    voices.do_inspiration = true;
  }
}

void draw_bengal_renderer::board_draw() {
  auto* b = batcher();
  if (!b) return;
  // The clip runs from the upper plate's left edge to the lower plate's right edge. Plate x is a
  // centre: an upper plate at 400 and 800 wide puts the left edge at 0.
  const auto l = static_cast<float>(layout.plate_up_x - layout.up_w / 2),
             r = static_cast<float>(layout.plate_down_x + layout.down_w / 2);
  const auto t = static_cast<float>(layout.plate_up_y), bottom = static_cast<float>(layout.plate_down_y);
  const gfx::RectF clip{l, t, r - l, bottom - t};
  b->set_clip(clip);
  b->fill_rect(clip, gfx::Color::from_int(board_colour()));
  gfx::SpriteStyle dab{.xscale = kCoreScale, .yscale = kCoreScale};
  for (const auto& fuse : lines_list) {
    dab.tint = gfx::Color::from_int(fuse.color);
    for (const auto& p : fuse.line)
      b->draw_image(sprite_brush.picture, 0, static_cast<float>(p.xpos), static_cast<float>(p.ypos), dab);
  }
  if (drawing) {
    auto* c = bengal_ctrl();
    dab.tint = gfx::Color::from_int(c ? c->active_bengal_color : 0xFFFFFF);
    for (const auto& p : cur_line)
      b->draw_image(sprite_brush.picture, 0, static_cast<float>(p.xpos), static_cast<float>(p.ypos), dab);
  }
  for (const auto& f : firework_list) {
    b->draw_image(f.sprite.picture, 0, static_cast<float>(f.xpos), static_cast<float>(f.ypos),
                  {.xscale = static_cast<float>(f.scale),
                   .yscale = static_cast<float>(f.scale),
                   .alpha = static_cast<float>(f.alpha)});
  }
  // The engine needs no check of its own here: a batcher that is not null already proves there is
  // one.
  if (const auto* shapes = game::engine().particle_shapes()) sparks_.draw(*b, *shapes);
  b->clear_clip();
}

void draw_bengal_renderer::on_scene_end() {
  sparks_.remove_emitter(spark_emitter_);
  sparks_.clear();
  spark_type_.reset();
  for (auto& v : fuse_snd_list) game::audio().stop(v);
  fuse_snd_list.clear();
}
