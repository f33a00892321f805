/*
 * Keeps three borrowed pointers that attach() sets together and the accessors hand out. engine()
 * and audio() log and abort when theirs is null, whereas services() returns the null for its
 * caller to check. world() and input() go through engine() and so share its check.
 */
#include "core/game.h"

#include <cstdlib>

#include "engine/app/engine.h"
#include "engine/audio/audio.h"
#include "engine/io/log.h"

namespace game {
namespace {
eng::Engine* g_engine = nullptr;
eng::audio::Audio* g_audio = nullptr;
eng::services::Services* g_services = nullptr;

[[noreturn]] void missing(const char* what) {
  eng::log_line(std::string("the game was used before its ") + what + " was attached");
  std::abort();
}
}  // namespace

void attach(eng::Engine* engine, eng::audio::Audio* audio, eng::services::Services* services) {
  // Each call replaces all three, so attaching again without services clears the earlier ones.
  g_engine = engine;
  g_audio = audio;
  g_services = services;
}

eng::services::Services* services() {
  return g_services;
}

bool has_engine() {
  return g_engine != nullptr;
}
bool has_audio() {
  return g_audio != nullptr;
}

eng::Engine& engine() {
  if (!g_engine) missing("engine");
  return *g_engine;
}
eng::World& world() {
  return engine().world();
}
eng::Input& input() {
  return engine().input();
}
eng::audio::Audio& audio() {
  if (!g_audio) missing("audio");
  return *g_audio;
}

}  // namespace game
