/*
 * Carries a stroke from press to release. A press in the allowed area starts it, each step adds
 * points to cur_line or stamps figures into the canvas, and a release or leaving the board ends
 * it. Drawing shows the board colour, then the canvas, then the live line, so points moving from
 * cur_line to saved_sprite stay visible. Without a batcher there is no canvas, and the methods
 * that need one return early.
 */
#include "drawing/neon/draw_neon_renderer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "audio/sound_manager.h"
#include "core/art.h"
#include "core/game.h"
#include "core/global.h"
#include "core/rand.h"
#include "drawing/neon/draw_neon_ctrl.h"
#include "drawing/neon/hands.h"
#include "drawing/neon/tool_buttons.h"
#include "engine/app/engine.h"
#include "engine/app/kinds.h"
#include "engine/app/world.h"
#include "engine/io/log.h"

DINDOLO_KIND(draw_neon_renderer, "draw_neon_renderer");

namespace gfx = eng::gfx;

namespace {
gfx::Batcher* batcher() {
  return game::has_engine() ? game::engine().batcher() : nullptr;
}

void stop_loops() {
  if (global.sound_manager) global.sound_manager->_stop({"snd_spray_long", "snd_eraser_sound"});
}

}  // namespace

void draw_neon_renderer::on_create() {
  mt_global = true;
  game::randomize();
  canvas_bg_colors = {rgb(0, 0, 0), rgb(5, 31, 16), rgb(45, 7, 18), rgb(43, 10, 57), rgb(10, 13, 57)};
  sprite_brush = load_sprite("spr_draw_neon_brush1", "asets/draw_neon/brushes/brush1.png");
  // Loaded in table order, because active_figure is used directly as the index here.
  figure_art.reserve(6);
  for (int i = 0; i < 6; ++i) figure_art.push_back(load_figure_art(i));
}

void draw_neon_renderer::setup(const BoardLayout& board, GlowCanvas::Maker make_canvas) {
  layout = board;
  canvas_yoffset = layout.plate_up_y;
  auto* b = batcher();
  if (!b) return;
  saved_sprite = std::make_unique<GlowCanvas>(*b, static_cast<int>(layout.up_w) - 4,
                                              static_cast<int>(global.view_height), std::move(make_canvas));
  if (!saved_sprite->ready())
    eng::log_line("exception in draw neon renderer step: no canvas for the drawing");
}

bool draw_neon_renderer::pencil_tool() const {
  auto* bt = world().first<draw_neon_pencil_bt>();
  // With no pencil button in the world the tool counts as the pencil.
  return !bt || bt->is_active;
}

void draw_neon_renderer::on_press_anywhere() {
  // Clearing the history makes the new stroke begin with a single dab; otherwise a line would join
  // it to an older position.
  cur_mouse_x = cur_mouse_y = prev_mouse_x = prev_mouse_y = -1;
  const double px = mt_mouse_x, py = mt_mouse_y;
  bool on_tool = false;
  // A press on a tool button never starts a stroke, even inside the press area.
  world().each<neon_tool_bt>([&](neon_tool_bt& bt) { on_tool = on_tool || bt.mt_hit(px, py); });
  if (on_tool || !layout.in_press(px, py)) return;
  drawing = true;
  if (!voices.star_tutor) set_timer_seconds(0, 5);
  if (pencil_tool() && global.sound_manager) {
    auto* ctrl = neon_ctrl();
    const bool eraser = ctrl && ctrl->active_pencil_color == 0;
    global.sound_manager->play_file_snd(eraser ? "snd_eraser_sound" : "snd_spray_long", false, true);
  }
}

void draw_neon_renderer::board_step() {
  follow_finger();
  if (!drawing) return;
  // Only a new press sets drawing again, so a finger that slides off the board and back does not
  // resume its stroke.
  if (!layout.in_board(cur_mouse_x, cur_mouse_y)) {
    end_stroke();
    return;
  }
  auto* ctrl = neon_ctrl();
  if (!ctrl) return;
  if (pencil_tool()) {
    uint32_t colour = static_cast<uint32_t>(ctrl->active_pencil_color);
    if (ctrl->active_pencil_color == -1) {
      // The hue moves on by one each step, even while the finger rests, and repeats after 256
      // steps. The counter carries over from stroke to stroke.
      colour = gfx::color_from_hsv(rainbow_counter % 256, 255, 255).to_int();
      ++rainbow_counter;
    }
    add_segment_points(colour);
    // At 1,500 points the oldest 250 go and 1,250 stay live, so one step commits at most one
    // chunk.
    if (cur_line.size() >= kLiveLimit) process_draw_pencil(kLiveChunk);
  } else {
    process_draw_figure();
  }
}

// Points every 3 px from 1 px past the previous position up to the current one; a stroke's first
// frame is a single dab.
void draw_neon_renderer::add_segment_points(uint32_t colour) {
  const bool moved = cur_mouse_x != prev_mouse_x || cur_mouse_y != prev_mouse_y;
  if (!moved) return;
  // -1 marks a missing previous position, as after a press or forget_finger().
  if (prev_mouse_x == -1 || prev_mouse_y == -1) {
    cur_line.push_back({cur_mouse_x, cur_mouse_y, colour});
    return;
  }
  const double dx = cur_mouse_x - prev_mouse_x, dy = cur_mouse_y - prev_mouse_y;
  const double len = std::hypot(dx, dy);
  // Moving from x 10 to x 18 gives points at 11, 14 and 17; the end itself may be missed by less
  // than 3 px. A move shorter than 1 px adds nothing. len cannot be 0 here, because an unmoved
  // finger has already returned.
  for (double d = 1; d <= len; d += 3)
    cur_line.push_back({prev_mouse_x + dx * d / len, prev_mouse_y + dy * d / len, colour});
}

void draw_neon_renderer::process_draw_pencil(size_t count) {
  if (cur_line.empty() || !saved_sprite) return;
  const auto end = cur_line.begin() + static_cast<long>(std::min(count, cur_line.size()));
  // The drawing callback owns a shared copy of the points, so it does not depend on cur_line,
  // whose front is erased below.
  auto points = std::make_shared<const std::vector<StrokePoint>>(cur_line.begin(), end);
  const gfx::ImageId brush = sprite_brush.picture;
  const auto dy = static_cast<float>(canvas_yoffset);
  const bool in = saved_sprite->add(
      [points, brush, dy](gfx::Batcher& b) { draw_glow(b, brush, *points, dy, gfx::kBlack); },
      points->size());
  if (!in) {
    eng::log_line("exception in draw neon renderer step: no canvas for the drawing; the stroke stays live");
    return;
  }
  // Erased only once the canvas has taken the points, so a refused commit loses nothing and can be
  // tried again.
  cur_line.erase(cur_line.begin(), end);
}

void draw_neon_renderer::process_draw_figure() {
  auto* ctrl = neon_ctrl();
  if (!ctrl || !saved_sprite) return;
  const int index = ctrl->active_figure;
  const FigureArt& art = figure_art[static_cast<size_t>(index)];
  const double spacing = figure_spacing(index, art);
  // Distance is measured from the last stamp, not from the finger's last position. That stamp is
  // remembered across strokes, so a new press close to it leaves no figure until the finger is
  // farther away than the spacing.
  auto far = [&](double x, double y) { return std::hypot(x - prev_figure_x, y - prev_figure_y) > spacing; };

  std::vector<std::pair<double, double>> stamps;
  auto stamp = [&](double x, double y) {
    stamps.emplace_back(x, y);
    prev_figure_x = x;
    prev_figure_y = y;
  };
  if (prev_mouse_x != -1 && prev_mouse_y != -1) {
    if (far(cur_mouse_x, cur_mouse_y)) {
      const double dx = cur_mouse_x - prev_mouse_x, dy = cur_mouse_y - prev_mouse_y;
      const double len = std::hypot(dx, dy);
      for (double d = 1; d <= len; d += 3) {
        const double x = prev_mouse_x + dx * d / len, y = prev_mouse_y + dy * d / len;
        // Each stamp moves the reference point at once, so one fast movement can leave several.
        // With spacing 50, the last stamp at x 0 and a move from 0 to 160, the stamps fall at 52,
        // 103 and 154.
        if (far(x, y)) stamp(x, y);
      }
    }
  } else if (far(cur_mouse_x, cur_mouse_y)) {
    stamp(cur_mouse_x, cur_mouse_y);
  }
  if (stamps.empty()) return;

  const auto dy = static_cast<float>(canvas_yoffset);
  const bool in = saved_sprite->add(
      [stamps, index, art, dy](gfx::Batcher& b) {
        // Stamps are kept in scene coordinates and shifted here: with an offset of 40, y 100
        // becomes row 60, and board_draw adds the 40 back by drawing the canvas at that height.
        for (auto [x, y] : stamps)
          stamp_figure(b, index, art, static_cast<float>(x), static_cast<float>(y) - dy);
      },
      stamps.size() * 20);
  if (!in) eng::log_line("exception in draw neon renderer step: no canvas for the figures");
  for (size_t i = 0; i < stamps.size(); ++i) {
    if (global.sound_manager)
      global.sound_manager->play_file_snd("snd_sticker_form_swoosh_" + std::to_string(game::irandom(1, 5)),
                                          false, false, true);
  }
}

void draw_neon_renderer::end_stroke() {
  auto* ctrl = neon_ctrl();
  // This test and the commit below read drawing, so both must come before it is cleared. A release
  // without a stroke only forgets the finger and stops the loops.
  if (drawing && !BoardVoices::playing({"nd_tutorial_2", "nd_tutorial_3", "nd_tutorial_4"})) {
    const eng::EntityId hand = ctrl ? ctrl->help_prompt : eng::EntityId{};
    prompt_reset(hand);
    // The cloud tutorial has priority; encouragement comes only on later strokes, and not while
    // the eraser is selected.
    if (!voices.cloud_tutor && !prompt_showing(hand)) {
      auto* cloud = ctrl ? world().find<eng::Entity>(ctrl->cloud_bt) : nullptr;
      voices.cloud_tutorial(cloud ? cloud->x : 0, cloud ? cloud->y : 0);
    } else if (voices.do_inspiration && !BoardVoices::playing({"inspiration_1", "inspiration_2"}) && ctrl &&
               ctrl->active_pencil_color != 0) {
      voices.inspire(*this);
    }
  }
  // Commits all that is still live, including what the chunks during the stroke left behind.
  if (drawing && pencil_tool()) process_draw_pencil();
  drawing = false;
  forget_finger();
  stop_loops();
}

void draw_neon_renderer::board_draw() {
  auto* b = batcher();
  if (!b) return;
  const gfx::Color board = gfx::Color::from_int(board_colour());
  const auto top = static_cast<float>(canvas_yoffset);
  b->fill_rect(gfx::RectF{0, top, static_cast<float>(global.view_width + 2 * global.view_delta_w),
                          static_cast<float>(layout.plate_down_y) - top},
               board);
  if (saved_sprite) saved_sprite->draw(0, top);
  draw_glow(*b, sprite_brush.picture, cur_line, 0, board);
}

void draw_neon_renderer::on_user_event(int n) {
  if (n != 0) return;
  // Both stores are emptied, or the live points would be committed after the wash. drawing is
  // untouched, so a stroke under way goes on with new points.
  cur_line.clear();
  if (saved_sprite) saved_sprite->clear();
}

void draw_neon_renderer::on_timer(int n) {
  if (n == 0) {
    // If another line is being spoken the star tutorial is put off, not lost: the next stroke sets
    // timer 0 again while star_tutor is false.
    if (BoardVoices::playing({"nd_tutorial_2", "nd_tutorial_3", "inspiration_1", "inspiration_2"})) return;
    auto* ctrl = neon_ctrl();
    if (ctrl && prompt_showing(ctrl->help_prompt)) return;
    auto* star = ctrl ? world().find<eng::Entity>(ctrl->star_bt) : nullptr;
    voices.star_tutorial(star ? star->x : 0, star ? star->y : 0);
  } else if (n == 1) {
    voices.do_inspiration = true;
  }
}

// Runs at scene end and again on destruction; resetting an empty pointer does nothing.
void draw_neon_renderer::free_canvas() {
  saved_sprite.reset();
}

void draw_neon_renderer::on_scene_end() {
  free_canvas();
}

void draw_neon_renderer::on_destroy() {
  free_canvas();
}
