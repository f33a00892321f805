/*
 * Holds what a board keeps between frames: the background colour index and the finger's last two
 * positions. It also turns a std::exception from a step or draw into a log line and a jump to
 * scene "main".
 */
#include "drawing/neon/board_renderer.h"

#include <exception>
#include <string>

#include "core/game.h"
#include "engine/app/world.h"
#include "engine/io/log.h"

uint32_t board_renderer::board_colour() const {
  if (canvas_bg_colors.empty()) return 0;
  return canvas_bg_colors[static_cast<size_t>(canvas_bg_color_index) % canvas_bg_colors.size()];
}

void board_renderer::next_board_colour() {
  if (canvas_bg_colors.empty()) return;
  canvas_bg_color_index = (canvas_bg_color_index + 1) % static_cast<int>(canvas_bg_colors.size());
}

void board_renderer::follow_finger() {
  // The previous position is copied first; the other way round both would be equal and no movement
  // would show.
  prev_mouse_x = cur_mouse_x;
  prev_mouse_y = cur_mouse_y;
  cur_mouse_x = mt_mouse_x;
  cur_mouse_y = mt_mouse_y;
}

void board_renderer::forget_finger() {
  mt_mouse_x = mt_mouse_y = -1;
  cur_mouse_x = cur_mouse_y = prev_mouse_x = prev_mouse_y = -1;
}

void board_renderer::guarded(const char* where, const std::function<void()>& body) {
  try {
    body();
  } catch (const std::exception& e) {
    eng::log_line(std::string("exception in draw ") + board_name() + " renderer " + where + ": " + e.what());
    world().go_to("main");
  }
}
