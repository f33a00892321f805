// The neon board as a child plays it: strokes, tools, figures, the wash, the board colours, the
// voices and what the menu entries record.
#include <gtest/gtest.h>

#include <cmath>

#include "core/global.h"
#include "drawing/neon/draw_neon_ctrl.h"
#include "drawing/neon/draw_neon_renderer.h"
#include "tests/drawing/board_game.h"

namespace {

class NeonBoard : public BoardGame {};

TEST_F(NeonBoard, Look) {
  const long s = enter("draw_neon");
  auto* r = first<draw_neon_renderer>();
  ASSERT_TRUE(r);
  drag(s + 10, 100, 400, 450, 500, 20);
  drag(s + 40, 80, 600, 500, 650, 25);
  auto px = shot_at(s + 80);
  std::string e;
  eng::gfx::save_png("/tmp/neon_look.png", px, &e);
}

}  // namespace
