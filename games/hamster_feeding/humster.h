#pragma once
// The feeding game: a hungry hamster in a kitchen. A table rides in with three foods; a tapped food is
// named and flies to the hamster's mouth, the hamster eats it with an animation and a sound of that
// food, says whether it was tasty, and the table comes back with three new foods.
#include <string>

#include "audio/playback.h"
#include "engine/app/entity.h"

class humster_food;

// The point flying foods aim at, placed by the scene (the hamster's mouth, a little above it).
class humster_center : public eng::Entity {
 public:
  void on_draw() override {}
};

class humster : public eng::Entity {
 public:
  int food_id = -1;   // the food being eaten
  bool eyes = false;  // the pupils follow the flying food
  int feedings = 0;   // this visit
  int progress = 0;   // feedings since the foods were laid out

  void on_create() override;
  void on_destroy() override;
  void on_scene_end() override;
  void on_step() override;
  void on_timer(int n) override;
  void on_user_event(int n) override;
  void on_animation_end(int track) override;

  // A tapped food has started flying; the hamster looks up at it.
  void food_chosen();
  // A food has reached the mouth.
  void food_arrived(humster_food& food);

 private:
  void play_own(const std::string& sound, bool loop = false);
  void follow_with_eyes();

  std::string anim_;  // the animation asked for last, whether or not the skeleton has it
  Playback current_;  // the hamster's own sound started last
  Playback music_;
  eng::EntityId table_;
};

// The verdict voice for a food: not tasty, spoiled, or one of three tasty ones.
std::string switch_food_tasty(int food_id);
// The food's name voice.
std::string switch_food(int food_id);
