#pragma once
// The pop-it game: a 10 x 10 board of bubbles hiding a pixel picture. The first finger down pops every
// bubble it passes over; a full board shows the picture's drawing with fireworks and moves on to the
// next picture, taken from the record of pictures not yet shown.
#include <string>

#include "core/touch.h"
#include "games/pop_it/pictures.h"

class pop_it_item;

// The board takes pops: scene pop_it, no reward drawing up and the pause after a completion over.
bool pop_it_accepts_pops();

class pop_it_ctrl : public mtObj {
 public:
  static constexpr int items_cnt = 10;
  static constexpr double item_scale = 0.8;
  static constexpr double image_size = 64 * item_scale;
  static constexpr double board_scale = 1.1;

  int picture_idx = 1;
  bool check = true;
  bool restart = false;
  int drag_by = -1;
  long pops = 0;  // this visit, across pictures

  void on_create() override;
  void on_step() override;
  void on_draw() override;
  void on_timer(int n) override;
  void on_user_event(int n) override;
  void on_press_anywhere() override;
  void on_release_anywhere() override;
  void on_scene_end() override;
  bool mt_hit(double, double) const override { return false; }

  void change_popit();
  void clear_bursts();
  // Loads the drawing of the picture on the board ahead of its completion, when nothing else is
  // happening, so the reward's first frame does not wait for the decoding.
  void preload_drawing() const;

 private:
  double board_left() const;
  double board_top() const;
  int cell_colour(const PopitPictures& pictures, int row, int col, std::string* why) const;
  void pop_bubble(pop_it_item& b);
  void show_hint();

  eng::Art board_, raised_, popped_;
  eng::EntityId bursts_;
  double last_x_ = 0, last_y_ = 0;  // the followed finger at the previous frame's pass
  bool have_last_ = false;
};
