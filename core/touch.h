#pragma once
// Touch: every tappable entity is an mtObj, fed once per frame by the poller `multy`, which finds the
// frontmost entity under each new touch and tracks which of the five devices holds which entity.
#include <array>
#include <vector>

#include "engine/app/entity.h"

class mtObj : public eng::Entity {
 public:
  bool mt_enable = true;
  bool mt_global = false;        // also gets press-anywhere and release-anywhere for every device
  bool mt_prec = false;          // hit test against the exact shape, not the bounding box
  bool mt_beside_modal = false;  // hears touches even while a modal layer is open (core/modal.h)
  int mt_devId_p = -1;           // the device holding this entity
  int mt_devId_r = -1;           // the device of the last release-anywhere
  double mt_mouse_x = 0, mt_mouse_y = 0, mt_mouse_xprev = 0, mt_mouse_yprev = 0;
  double mt_gui_x = 0, mt_gui_y = 0;
  bool mt_over = false;

  // Does the point (scene units) lie on this entity? Bounding box, or exact shape with mt_prec.
  virtual bool mt_hit(double x, double y) const;
};

class multitouchable : public mtObj {};

class multy : public eng::Entity {
 public:
  // Lives for the whole run.
  multy() { persistent = true; }
  bool enable = true;
  bool mt_singleMode = true;
  long clk_cnt = 0;
  std::array<bool, 5> pressed{}, released{};
  // The open modal layers, innermost last; core/modal.h keeps them.
  struct ModalLayer {
    eng::EntityId owner;
    std::vector<eng::EntityId> members;
  };
  std::vector<ModalLayer> modal_layers;

  // Runs before every other begin-step of the frame.
  void poll();
  // The poller of the run, if there is one.
  static multy* current();
};

// Where touch device n is now, in scene units.
double mdx(int device);
double mdy(int device);
