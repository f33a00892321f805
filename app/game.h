#pragma once
// The game on the engine: the audio engine, the platform services and the start-up wired into the
// engine's seams. One Game per engine; it is made after the engine and gone before it.
#include <memory>

namespace eng {
class Engine;
namespace audio {
class Audio;
}
namespace services {
struct Services;
}
}  // namespace eng

class Game {
 public:
  // The desktop backends, made from the engine's options.
  explicit Game(eng::Engine& engine);
  // Given backends (the recording ones of a test).
  Game(eng::Engine& engine, std::unique_ptr<eng::services::Services> services);
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  eng::audio::Audio& audio() { return *audio_; }
  eng::services::Services& services() { return *services_; }

 private:
  eng::Engine& engine_;
  std::unique_ptr<eng::audio::Audio> audio_;
  std::unique_ptr<eng::services::Services> services_;
};
