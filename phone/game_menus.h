#pragma once
// The menus that open over the phone screen: the games menu and the dance menu (a dimmed frame of
// entries) and the drawing-games menu with its two animated entries. An open menu is a modal layer
// (core/modal.h): only it and its entries hear touches, and a choice, a press outside, the 12-s
// time-out or the end of the scene closes it.
#include <string>

#include "core/buttons.h"
#include "core/touch.h"

class pull_prompt;

// The games menu's frame, and the dance menu's ("games" or "dance").
class frame_btn : public mtObj {
 public:
  std::string btn_type = "games";
  bool init = true;
  // An entry has been chosen and acts in a few frames: nothing else may be chosen or close the menu.
  bool choice_pending = false;

  void on_create() override;
  void on_step() override;
  void on_press_anywhere() override;
  void on_timer(int n) override;
  void on_scene_end() override;
  void on_draw() override;

 private:
  void build_entries();
};

// One entry of a menu frame: clicks and shrinks on a press near it and acts five frames later,
// wherever the finger went meanwhile.
class game_btn : public push_button {
 public:
  std::string btn_type = "games";
  int game_idx = 0;
  int drag_by = -1;

  void on_create() override;
  void on_tap_pressed() override {}
  void on_tap_released() override {}
  void on_press_anywhere() override;
  void on_release_anywhere() override;
  void on_step() override;
  void on_user_event(int n) override;
  void on_scene_end() override;
  void on_draw() override;

 private:
  void choose_game();
  void choose_dance();
};

// The drawing-games menu: neon drawing and sparkler drawing, with the prompt hand showing both.
class neon_frame_btn : public mtObj {
 public:
  eng::EntityId prompt;
  bool choice_pending = false;

  void on_create() override;
  void on_press_anywhere() override;
  void on_timer(int n) override;
  void on_destroy() override;
  void on_scene_end() override;
  void on_draw() override;
};

// A menu is open or choosing: the games and dance buttons, the side panels and the idle call wait.
bool game_menu_open();
// Whether both drawing games have been opened once; read at every phone scene start, not per frame.
bool drawing_games_new();
void refresh_drawing_games_new();
// The "new" badge of the games button and the drawing-games entry.
void draw_new_flag(double x, double y, double xscale, double yscale);
