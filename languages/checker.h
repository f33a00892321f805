#pragma once
// The grown-up check in front of the language screen: a sum and four answers, one of them right. The
// language button `ch_lang` rides on the side panel and opens it.
#include <array>
#include <vector>

#include "core/touch.h"
#include "engine/app/entity.h"
#include "engine/gfx/image.h"

class ch_lang : public mtObj {
 public:
  void on_create() override;
  void on_scene_start() override;
  void on_tap_pressed() override;
  void on_timer(int n) override;
  void on_user_event(int n) override;  // 0: the check was passed
  void on_draw() override;
};

class captcha_close : public eng::Entity {
 public:
  void on_create() override;
};

class checker : public mtObj {
 public:
  int a = 0, b = 0, c = 0;
  std::vector<int> answers;
  double panel_x = 0, panel_y = 0, panel_w = 300, panel_h = 190;
  eng::EntityId opener;  // who opened it (the language button, a rate button): user event 0 on the right answer
  eng::EntityId close_button;

  void on_create() override;
  void on_press_anywhere() override;
  void on_step() override;
  void on_timer(int n) override;
  void on_draw() override;
  void on_destroy() override;
  void on_scene_end() override;

  // The answer cell under a point, or -1.
  int cell_at(double px, double py) const;

 private:
  void close_now();
  void close_soon();
  bool closing_ = false;
  eng::gfx::ImageId question_;
  std::array<eng::gfx::ImageId, 4> answer_images_{};
};
