#pragma once
// Places where the application core asks rooms that come later (the menus, the quartet, the rate
// check). Each room sets what it owns at start-up (app/game.cpp calls the rooms' installers); an unset
// seam means the room is not there. A seam goes once its room has landed: the core then calls it.
#include <functional>
#include <string>

#include "engine/app/entity.h"

struct CoreSeams {
  // A press landed in scene main: the quartet resets its help timer and removes its help hand.
  std::function<void()> main_press;
  // A game menu frame is open (the rate check waits for it to close on the desktop build).
  std::function<bool()> menu_frame_open;
  // The rate check that follows the screenshot.
  std::function<void()> rate_check;
  // Call reminders for the coming days; may throw, the caller logs and goes on.
  std::function<void()> schedule_reminders;
  // The language controller is downloading a pack, and cancelling it.
  std::function<bool()> language_downloading;
  std::function<void()> cancel_language_download;
  // A language button exists on the language screen; the language controller's own cancel handling.
  std::function<bool()> language_button_exists;
  std::function<void()> language_cancelled;
  // Skeletons in the art registry, loaded from their JSON file names by the skeleton runtime.
  std::function<eng::Art(const std::string& name, const std::string& path)> load_skeleton;
  std::function<bool(const eng::Art&)> skeleton_exists;
  std::function<void(const eng::Art&)> free_skeleton;
  // The feeding and gym games line their tables up with the back button's height.
  std::function<void(double back_y)> anchor_to_back;
};

CoreSeams& seams();
