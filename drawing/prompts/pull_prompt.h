#pragma once
// The tap-prompt hand: after a while without a press on anything touchable it mimes a tap on one of the
// places its owner registered. Records name a place (fixed, or an entity's position when the hand
// comes) and a condition; the hand takes the first usable one, in turn or from a random start.
#include <functional>
#include <memory>
#include <vector>

#include "engine/app/entity.h"

class pull_prompt;

// A place the hand may tap. The plain record is never usable.
class base_prompt {
 public:
  base_prompt(pull_prompt& hand, double x, double y) : pos_x(x), pos_y(y), hand_(&hand) {}
  virtual ~base_prompt() = default;
  virtual bool check_func() const { return false; }
  virtual void use() {}

  double pos_x, pos_y;

 protected:
  // Shows the hand's tap at (x, y), mirrored or not.
  void tap_at(double x, double y, bool mirrored) const;
  pull_prompt* hand_;  // the hand owns its records, so it outlives them
};

// A fixed point with a condition of its own.
class tap_prompt_coord : public base_prompt {
 public:
  tap_prompt_coord(pull_prompt& hand, std::function<bool()> condition, double x, double y)
      : base_prompt(hand, x, y), condition_(std::move(condition)) {}
  bool check_func() const override { return condition_ && condition_(); }
  void use() override { tap_at(pos_x, pos_y, mirrored()); }

 protected:
  virtual bool mirrored() const { return false; }

 private:
  std::function<bool()> condition_;
};

class tap_prompt_coord_inverse : public tap_prompt_coord {
 public:
  using tap_prompt_coord::tap_prompt_coord;

 protected:
  bool mirrored() const override { return true; }
};

// An entity, wherever it stands when the hand comes; its condition reads the entity's own fields. A
// record whose entity has gone is never usable.
class tap_prompt_obj : public base_prompt {
 public:
  tap_prompt_obj(pull_prompt& hand, eng::Entity& target, std::function<bool(eng::Entity&)> condition);
  bool check_func() const override;
  void use() override;

 protected:
  virtual bool mirrored() const { return false; }

 private:
  eng::Entity* target() const;
  eng::EntityId target_;
  std::function<bool(eng::Entity&)> condition_;
};

class tap_prompt_obj_inverse : public tap_prompt_obj {
 public:
  using tap_prompt_obj::tap_prompt_obj;

 protected:
  bool mirrored() const override { return true; }
};

class pull_prompt : public eng::Entity {
 public:
  bool is_start = false;
  int init_timer_prompt = 5 * 60;
  int timer_prompt = 0;
  std::vector<std::unique_ptr<base_prompt>> pull_structure;
  int index_pull = 0;
  bool is_random = true;
  bool is_reset_timer_no_hint = true;

  void on_create() override;
  void on_step() override;
  void on_timer(int n) override;
  void on_animation_end(int track) override;

  template <class Record, class... A>
  Record& add_pull(A&&... args) {
    auto record = std::make_unique<Record>(*this, std::forward<A>(args)...);
    Record& r = *record;
    pull_structure.push_back(std::move(record));
    return r;
  }
  void reset_timer() { timer_prompt = init_timer_prompt; }
  // Plays the tap at (x, y); the records call it.
  void show_at(double x, double y, bool mirrored);
  void end_prompt();

 private:
  void search();
  bool cancelled_by_a_press() const;
  void hide();
};
