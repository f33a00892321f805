#include "drawing/neon/neon_btn.h"

#include "audio/playback.h"
#include "audio/sound_manager.h"
#include "core/analytics.h"
#include "core/global.h"
#include "core/settings.h"
#include "engine/app/kinds.h"
#include "engine/app/world.h"

DINDOLO_KIND(neon_btn, "neon_btn");

namespace {
struct Board {
  const char* scene;
  const char* report;
  const char* key;
};
constexpr Board kBoards[2] = {{"draw_neon", "rm_draw_neon", "neon"},
                              {"draw_bengal", "rm_draw_bengal", "bengal"}};

const Board& board_of(int index) {
  return kBoards[index == 1 ? 1 : 0];
}
}  // namespace

bool neon_visited(int btn_index) {
  return game::ini::read_real("draw_neon.ini", "visited", board_of(btn_index).key, 0) > 0.5;
}

void neon_btn::on_tap_pressed() {
  snd("snd_click");
  if (global.sound_manager) global.sound_manager->_stop({"nd_tutorial_1", "nd_tutorial_hint"}, true);
  set_timer(0, 5);
}

void neon_btn::on_timer(int n) {
  if (n == 0) raise(0);
}

void neon_btn::on_user_event(int n) {
  if (n != 0) return;
  const Board& b = board_of(btn_index);
  world().go_to(b.scene);
  world().each<mtObj>([](mtObj& e) { e.mt_enable = true; });
  send_event(b.report, "enter", "main_menu");
  game::ini::write_real("draw_neon.ini", "visited", b.key, 1);
}
