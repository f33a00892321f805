#pragma once
// The engine objects the game's free functions reach: set once by the start-up wiring (or a test).
namespace eng {
class Engine;
class World;
class Input;
namespace audio {
class Audio;
}
namespace services {
struct Services;
}
}  // namespace eng

namespace game {

eng::Engine& engine();
eng::World& world();
eng::Input& input();
eng::audio::Audio& audio();
bool has_engine();
bool has_audio();
// The platform services (voice packs, notifications, device, ...); null in tests that run without them.
eng::services::Services* services();

void attach(eng::Engine* engine, eng::audio::Audio* audio, eng::services::Services* services = nullptr);

}  // namespace game
