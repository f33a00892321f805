#pragma once
// The reporter of scene discovery, the scene funnel and the one-off activity milestone.
#include <set>
#include <string>

#include "engine/app/entity.h"

class log_reporter : public eng::Entity {
 public:
  // Lives for the whole run.
  log_reporter() { persistent = true; }
  long g = 0;  // frames of play in this run
  std::set<std::string> discovered;
  int countdown = 0;

  void on_create() override;
  void on_scene_start() override;
  void on_scene_end() override;
  void on_step() override;

  long play_minutes() const;
};

// The set of scene names already reported, kept in the protected map store.
std::set<std::string> load_discovered();
void save_discovered(const std::set<std::string>& names);
