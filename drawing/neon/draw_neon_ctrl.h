#pragma once
// Scene draw_neon: the controller that lays the board out and creates everything on it, and the two
// plates above and below the board.
#include <array>

#include "drawing/neon/board.h"
#include "drawing/neon/figures.h"
#include "engine/app/entity.h"

class draw_neon_ctrl : public eng::Entity {
 public:
  BoardLayout layout;
  // The selected pencil's value: a colour, 0 for the eraser, -1 for the rainbow pencil.
  int active_pencil_color = 0;
  int active_figure = 0;
  std::array<int, 8> pencil_colors{};
  const std::array<NeonFigure, 6>* figures = nullptr;
  eng::EntityId help_prompt;
  eng::EntityId renderer, pencil_bt, figure_bt, cloud_bt, star_bt;
  BoardFx fx;

  void on_create() override;
  void on_scene_end() override;
};

class draw_neon_plates : public eng::Entity {
 public:
  bool down = false;
  void on_draw() override;
};

// The running scene's controller, if any.
draw_neon_ctrl* neon_ctrl();
