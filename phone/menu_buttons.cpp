#include "phone/menu_buttons.h"

#include "core/analytics.h"
#include "core/art.h"
#include "engine/app/kinds.h"

DINDOLO_KIND(btn_ham, "btn_ham");
DINDOLO_KIND(btn_dance, "btn_dance");

void btn_ham::on_create() {
  image = asset_add_includes("spr_hamster_menu_btn.png");
  image_speed = 0;
  image_xscale = image_yscale = 0.8;
  push_button::on_create();
  image_xscale_ = image_yscale_ = 0.8;
}

void btn_ham::on_scene_start() {
  image = asset_add_includes("spr_hamster_menu_btn.png");
}

void btn_ham::on_step() {
  push_button::on_step();
  image_xscale = image_xscale_;
  image_yscale = image_yscale_;
}

void btn_ham::on_user_event(int n) {
  if (n == 0) dlog("btn_ham: the games menu is not in this build yet");
}

void btn_dance::on_create() {
  image = builtin_sprite("spr_btn_dance");
  image_speed = 0;
  push_button::on_create();
  image_xscale_ = image_yscale_ = 1;
}

void btn_dance::on_step() {
  push_button::on_step();
  image_xscale = image_xscale_;
  image_yscale = image_yscale_;
}

void btn_dance::on_user_event(int n) {
  if (n == 0) dlog("btn_dance: the dance menu is not in this build yet");
}
