#pragma once
// The part of a drawing board that its cloud and star buttons work on: the board colours, and user
// event 0, which washes the board.
#include <cstdint>
#include <vector>

#include "core/touch.h"

class board_renderer : public mtObj {
 public:
  std::vector<uint32_t> canvas_bg_colors;
  int canvas_bg_color_index = 0;
  bool drawing = false;

  uint32_t board_colour() const;
  void next_board_colour();
};
