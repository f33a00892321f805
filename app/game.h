#pragma once
// The game on the engine: the audio engine, the platform services and the start-up wired into the
// engine's seams. One Game per process; it outlives nothing it hands out.
#include <memory>

namespace eng {
class Engine;
namespace audio {
class Audio;
}
}  // namespace eng

class Game {
 public:
  explicit Game(eng::Engine& engine);
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  eng::audio::Audio& audio() { return *audio_; }

 private:
  eng::Engine& engine_;
  std::unique_ptr<eng::audio::Audio> audio_;
};
