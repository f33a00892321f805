#pragma once
// What both drawing boards' renderers are: a global touch entity that follows the finger of the latest
// press, with the board's layout, colours (cycled by the star button; user event 0 washes the board)
// and spoken tutorial. Their step and draw run guarded: an error is logged and the child goes home.
#include <cstdint>
#include <functional>
#include <vector>

#include "core/touch.h"
#include "drawing/neon/board.h"

class board_renderer : public mtObj {
 public:
  std::vector<uint32_t> canvas_bg_colors;
  int canvas_bg_color_index = 0;
  bool drawing = false;
  double cur_mouse_x = -1, cur_mouse_y = -1, prev_mouse_x = -1, prev_mouse_y = -1;
  BoardLayout layout;
  BoardVoices voices;

  uint32_t board_colour() const;
  void next_board_colour();

  void on_step() final {
    guarded("step", [this] { board_step(); });
  }
  void on_draw() final {
    guarded("draw", [this] { board_draw(); });
  }

 protected:
  // "neon" or "bengal", for the log line.
  virtual const char* board_name() const = 0;
  virtual void board_step() = 0;
  virtual void board_draw() = 0;
  // The last position becomes the previous one and the touch position the current one.
  void follow_finger();
  // No position at all: the touch position and the four fields become -1.
  void forget_finger();

 private:
  void guarded(const char* where, const std::function<void()>& body);
};
