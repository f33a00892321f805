#pragma once
// What the phone screen asks of the quartet controller of mode 6. The controller kind derives from
// this and registers itself as "quartet_ctl"; until it exists the keypad stays silent in mode 6.
#include "engine/app/entity.h"

class btn;

class quartet_link : public eng::Entity {
 public:
  // Some layer of the band plays: idle calls wait until it falls silent.
  virtual bool any_growth_play() const { return false; }
  // The stage curtain is closing or opening: keys ignore presses.
  virtual bool curtain_exists() const { return false; }
  // A key press in mode 6: start the sound mode, stop the build-up, switch this key's layer.
  virtual void key_pressed(btn& /*key*/) {}
  // The band goes quiet (and its build-up stops) before the controller is removed or a menu covers it.
  virtual void disabled_quartet() {}
  // The instrument icon key 8 shows for the current song, loaded by the controller.
  virtual eng::Art key8_instrument() const { return eng::Art::none(); }
};

// The controller of this scene, if there is one.
quartet_link* quartet_controller();
