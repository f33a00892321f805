#pragma once
// The small "no internet" banner of the language screen: the message in the language asked for, drawn
// with the system fonts so every script shows. It closes itself after three seconds, 8 frames after a
// tap outside it, or 2 frames after the back key; touch elsewhere is off while it is up.
#include <string>

#include "core/touch.h"
#include "engine/gfx/image.h"

namespace eng {
class World;
}

// The message for a language code; codes without a row get the English one. "" means current_mod.
std::string t_conn_error(const std::string& code = "");

class banner_no : public mtObj {
 public:
  bool init = false;
  bool draw = false;
  std::string lang;  // "" = current_mod
  eng::gfx::ImageId text_error;
  int destr = 0;

  void on_create() override;
  void on_step() override;
  void on_timer(int n) override;
  void on_press_anywhere() override;
  void on_draw() override;
  void on_destroy() override;
  void on_scene_end() override;

 private:
  void tidy();
  bool tidied_ = false;
};

// What the language screen does when a pack cannot be had: the banner at the centre of the visible view
// (unless one is up), every sound-manager sound stopped and the spoken message of that language.
void open_connection_banner(eng::World& world, const std::string& code);
