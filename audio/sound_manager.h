#pragma once
// The sound manager: plays sound files by name from the sound tree, one open stream per name in two
// caches (voices and effects), and stops them by name or all at once.
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/global.h"

class SoundManager {
 public:
  SoundManager();
  ~SoundManager();
  SoundManager(const SoundManager&) = delete;
  SoundManager& operator=(const SoundManager&) = delete;

  void _init();
};
