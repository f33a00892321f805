#pragma once
// The two tool buttons of the neon board: pencils or figures. Exactly one is active; the other one
// is what the prompt hand points at when the child is idle.
#include <string>

#include "core/touch.h"

class draw_neon_ctrl;

class neon_tool_bt : public mtObj {
 public:
  bool is_active = false;
  eng::Art on_image, off_image;

  // Places the button on the bottom plate and registers its prompt.
  void setup(const draw_neon_ctrl& ctrl);
  void on_tap_pressed() override;
  void set_active(bool active);

 protected:
  virtual bool pencils() const = 0;
};

class draw_neon_pencil_bt : public neon_tool_bt {
 public:
  void on_create() override;

 protected:
  bool pencils() const override { return true; }
};

class draw_neon_figure_bt : public neon_tool_bt {
 public:
  void on_create() override;

 protected:
  bool pencils() const override { return false; }
};
