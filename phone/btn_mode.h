#pragma once
// The mode wheel: each tap turns a ring of seven mode icons one place and moves the keypad to the next
// sound mode, which is kept across runs.
#include <array>

#include "core/buttons.h"

struct IconPlace {
  double x = 0, y = 0, scale = 1;
  bool operator==(const IconPlace&) const = default;
};
using IconRing = std::array<IconPlace, 7>;

// The seven places of the ring in scene units; place 6 is the large one on top.
const IconRing& icon_places();
// Where each icon stands after `turns` turns from icon i at place i.
IconRing ring_after_turns(int turns);
// One step of a turn: icon i between its start and the start of icon i + 1, at progress t.
IconRing ring_between(const IconRing& from, double t);

class btn_mode : public push_button {
 public:
  IconRing icons_position{}, icons_position_old{};
  double eval = 1;  // turn progress; 1 at rest
  eng::EntityId btn_quartet_play_stop;

  void on_create() override;
  void on_scene_start() override;
  void on_scene_end() override;
  void on_step() override;
  void on_end_step() override;
  void on_draw() override;
  void on_release_anywhere() override {}
  void on_user_event(int n) override;

 private:
  void play_first_sound();
};

// In mode 6 with no controller, creates the quartet controller; otherwise switches an existing one off
// and removes it. Nothing is created while no controller kind is registered.
void try_create_quartet();
