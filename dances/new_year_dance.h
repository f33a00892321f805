#pragma once
// The new-year dance: five animals dance under falling snow, waving sparklers that burn between the
// skeleton's "sparkler_alive" and death events. The music starts 3 s in; the first dancer to finish
// takes everyone home 40 frames later.
#include <memory>
#include <vector>

#include "dances/anim_sync.h"
#include "dances/dance_life.h"
#include "engine/fx/particles.h"

class dance_ny_ctr : public dance_entity {
 public:
  bool ending = false;
  eng::EntityId snow;
  eng::fx::EmitterId snowfall;
  std::shared_ptr<eng::fx::ParticleType> flake;
  int frames = 0;

  void on_create() override;
  void on_step() override;
  void on_scene_end() override;
  void on_draw() override;
  // A dancer finished: the first one decides when the dance ends.
  bool claim_ending();
};

class dance_ny_animal : public dance_entity {
 public:
  bool sparks_on = false;
  double spark_amount = 0;
  eng::EntityId sparks;
  std::shared_ptr<eng::fx::ParticleType> spark;

  void on_create() override;
  void on_timer(int n) override;
  void on_step() override;
  void on_animation_event(std::string_view name) override;
  void on_animation_end(int track) override;
  void on_scene_end() override;
  void on_destroy() override;
  void on_draw() override;
};
