#pragma once
// The band on the phone screen in the test's process: mode 6 started, with verbs that press what a
// child presses and waits for what the band does.
#include <string>
#include <vector>

#include "engine/app/skeleton_art.h"
#include "engine/app/world.h"
#include "games/quartet/quartet_buttons.h"
#include "games/quartet/quartet_ctl.h"
#include "games/quartet/quartet_help.h"
#include "games/quartet/quartet_stage.h"
#include "phone/btn.h"
#include "tests/support/game_test.h"
#include "tests/support/live_game.h"

class Band : public LiveGameTest {
 public:
  // Mode 6 on the phone screen, the curtain open and the side panels back at rest off the keys.
  void start_band() {
    boot_phone(6);
    run_until_panels_rest();
    wait_for([this] { return band() && !band()->curtain_exists(); }, 400);
  }
  quartet_ctl* band() { return engine->world().first<quartet_ctl>(); }
  btn* key(int digit) { return key_with_digit(digit); }
  // Presses at the start of the next frame and lifts two frames later; returns the frame of the press.
  long press(double x, double y) {
    const long f = frame() + 1;
    tap(f, x, y);
    run_before(f + 1);
    return f;
  }
  long press_key(int digit) {
    auto* k = key(digit);
    return press(k->x, k->y);
  }
  template <class Fn>
  bool wait_for(Fn done, int limit) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      frames(1);
    }
    return done();
  }
  bool layer_on(int k) { return band() && band()->ar_id_sound[static_cast<size_t>(k)].on; }
  std::vector<int> layers_on() {
    std::vector<int> on;
    for (int k = 1; k <= 9; ++k)
      if (layer_on(k)) on.push_back(k);
    return on;
  }
  std::vector<std::string> plays_since(long from) const {
    std::vector<std::string> out;
    for (auto& s : sounds)
      if (s["op"] == "play" && s["frame"].get<long>() >= from) out.push_back(s["name"]);
    return out;
  }
  std::string animal_track(int animal, int track) {
    std::vector<eng::Entity*> animals = engine->world().by_kind("quartet_animal");
    return eng::animation(*animals.at(static_cast<size_t>(animal)), track);
  }
};
