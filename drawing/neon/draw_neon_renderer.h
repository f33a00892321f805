#pragma once
// The neon board itself: the finger's glowing line while it is drawn, the committed drawing on one
// canvas, figure stamps along the finger's path, the wash, and the spoken tutorial of the visit.
#include <cstdint>
#include <memory>
#include <vector>

#include "drawing/neon/board.h"
#include "drawing/neon/board_renderer.h"
#include "drawing/neon/figures.h"
#include "drawing/neon/glow_canvas.h"

class draw_neon_renderer : public board_renderer {
 public:
  // A live stroke this long goes into the canvas while the finger stays down, so a long scribble
  // never costs more per frame than this many dabs. Its oldest 250 points go at a time: a whole
  // 1,500-point commit takes the driver over a millisecond, a sixth of it well under one.
  static constexpr size_t kLiveLimit = 1500;
  static constexpr size_t kLiveChunk = kLiveLimit / 6;

  double prev_figure_x = -1, prev_figure_y = -1;
  std::vector<StrokePoint> cur_line;
  double canvas_yoffset = 0;
  int rainbow_counter = 100;
  eng::Art sprite_brush;
  std::unique_ptr<GlowCanvas> saved_sprite;
  std::vector<FigureArt> figure_art;

  // After creation: the layout decides the canvas (top plate width - 4 by the view's height).
  void setup(const BoardLayout& board, GlowCanvas::Maker make_canvas = {});

  void on_create() override;
  void on_press_anywhere() override;
  void on_release_anywhere() override { end_stroke(); }
  void on_user_event(int n) override;
  void on_timer(int n) override;
  void on_scene_end() override;
  void on_destroy() override;

  // The release: the voices that follow a finished stroke, its commit, and silence.
  void end_stroke();
  // Commits the live stroke (or its first `count` points) into the canvas; points that cannot go in
  // stay live.
  void process_draw_pencil(size_t count = SIZE_MAX);
  // Stamps the selected figure along the finger's last movement.
  void process_draw_figure();

  bool pencil_tool() const;

 protected:
  const char* board_name() const override { return "neon"; }
  void board_step() override;
  void board_draw() override;

 private:
  void add_segment_points(uint32_t colour);
  void free_canvas();
};
