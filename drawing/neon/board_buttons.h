#pragma once
// The cloud button (rain washes the board) and the star button (stars, the next board colour) on the
// top plate of both drawing boards.
#include "core/touch.h"
#include "drawing/neon/board.h"

class board_button : public mtObj {
 public:
  BoardFx* fx = nullptr;
  eng::EntityId renderer;
};

class board_cloud_bt : public board_button {
 public:
  void on_create() override;
  void on_tap_pressed() override;
};

class board_star_bt : public board_button {
 public:
  void on_create() override;
  void on_tap_pressed() override;
};

class draw_neon_cloud_bt : public board_cloud_bt {};
class draw_neon_star_bt : public board_star_bt {};
class draw_bengal_cloud_bt : public board_cloud_bt {};
class draw_bengal_star_bt : public board_star_bt {};
