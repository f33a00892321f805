/*
 * Sets up the state of a run and reacts to scene changes. Creation fills the globals that other
 * code reads, such as fsq for session reports; each scene's end then records the name that the
 * language screen's back button returns to.
 */
#include "core/app_controller.h"

#include "core/analytics.h"
#include "core/files.h"
#include "core/game.h"
#include "core/global.h"
#include "core/helpers.h"
#include "core/platform.h"
#include "core/remote_config.h"
#include "core/seams.h"
#include "core/view.h"
#include "engine/app/engine.h"
#include "engine/audio/audio.h"

DINDOLO_KIND(app_controller, "app_controller");

void app_controller::on_create() {
  setup_view();
  global.scale = 1;
  game::set_power_saving(false);
  global.counter_test_anr = 0;
  global.cur_music = {};

  // A missing file reads as "0", so the first run counts as 1.
  global.gruns = f_real(f_read_file("gruns.dat", "0")) + 1;
  f_write_file("gruns.dat", global.gruns);

  // The file's presence is the mark: it is tested before being written, or no run would count as
  // the first.
  global.fsq = !game::files::exists("fs.txt");
  if (global.fsq) f_write_file("fs.txt", "+");

  global.show = true;
  // The check keeps a second remote_config from being made when one already exists.
  if (!world().exists<remote_config>()) world().create<remote_config>(0, 0);
}

void app_controller::on_timer(int n) {
  if (n != 11) return;
  // Captured now, before the rate window can open over it.
  if (auto path = engine().files().save_path("scr_fone.png")) engine().capture(path->string());
  bool rate = false;
  switch (game::platform()) {
    case game::Platform::android:
      rate = global.show;
      break;
    case game::Platform::desktop:
      rate = global.show && !(seams().menu_frame_open && seams().menu_frame_open());
      break;
    case game::Platform::ios:
      break;
  }
  // On iOS rate stays false, so only the screenshot is taken.
  if (rate && seams().rate_check) seams().rate_check();
}

void app_controller::on_scene_start() {
  if (world().scene_name() == "main") send_session_event("main_menu", "enter");
}

void app_controller::on_scene_end() {
  global.prev_scene = world().scene_name();
  if (game::has_audio()) game::audio().stop_all();
}

void app_controller::on_step() {
  if (game::development_keys() && engine().input().key_pressed(eng::Key::space)) world().restart_app();
}
