#pragma once
// The winter skin: while it is on, the phone's main pictures show their "hw_" versions and the song
// button plays the skin song. Desktop and iOS builds carry the pictures; Android downloads them as a
// bundle that is re-applied at every start. It goes only by deleting its files and closing the game.
#include <string>
#include <vector>

#include "core/touch.h"

inline constexpr const char* kSkinPrefix = "hw_";

// Run start: on Android a downloaded bundle is applied again (pictures only: no entity, no scene switch).
void apply_skin_at_start();
// The built-in skin: every built-in "<prefix><name>" picture takes over the picture <name>.
void apply_local_skin(const std::string& prefix);
// The downloaded skin from "spr/": all of its pictures or none. True when the skin is on.
bool apply_sprites(const std::string& prefix);
// The pictures a downloaded bundle must bring, each as "spr/<prefix><name>_0.png".
const std::vector<std::string>& skin_bundle_pictures();
// Where the bundle is downloaded from: the pack source's "skin_hw.zip" unless a setting says otherwise.
std::string skin_bundle_url();

class btn_get_skin : public mtObj {
 public:
  double need_size = -1;  // the announced length of the running download, -1 until it is known
  bool got_packet = false;
  int tries = 0;  // downloads started for this press

  void on_create() override;
  void on_scene_start() override;
  void on_step() override;
  void on_draw_overlay() override;
  void on_tap_released() override;
  void on_async(const eng::AsyncEvent& e) override;

 private:
  void request_bundle();
  void give_up();
};

// The notice that a skin is on, over a picture of the phone; its button takes the skin off.
class warning : public mtObj {
 public:
  eng::EntityId confirm;
  void on_create() override;
  void on_draw() override;
  void on_scene_end() override;
  void on_destroy() override;

 private:
  eng::Art shot_;
};

class close_game : public mtObj {
 public:
  eng::EntityId notice;
  void on_create() override;
  void on_press_anywhere() override;

 private:
  void close_both();
};
