#pragma once
// Scene draw_bengal: the controller that lays the sparkler board out, and the six sparkler selectors
// on its bottom plate.
#include <array>
#include <cstdint>

#include "core/touch.h"
#include "drawing/neon/board.h"
#include "engine/app/entity.h"

class draw_bengal_ctrl : public eng::Entity {
 public:
  BoardLayout layout;
  std::array<uint32_t, 6> bengal_colors{};
  uint32_t active_bengal_color = 0;
  // The idle prompt may show.
  bool prompt_active = true;
  eng::EntityId help_prompt, renderer, cloud_bt, star_bt;
  BoardFx fx;

  void on_create() override;
  void on_scene_end() override;
};

class draw_bengal_bengal : public mtObj {
 public:
  uint32_t bengal_color = 0;
  double glow_scale = 0;
  eng::Art icon, face, glow;

  void setup(uint32_t colour);
  void on_step() override;
  void on_draw() override;
  void on_tap_pressed() override;
  bool selected() const;
};

draw_bengal_ctrl* bengal_ctrl();

// A plain picture placed by a controller (the sparkler board's plates).
class decor : public eng::Entity {};
