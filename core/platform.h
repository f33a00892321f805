#pragma once
// What the game needs from the platform it runs on: which build this is and where reports go.
#include <optional>
#include <string>

namespace game {

enum class Platform { desktop, android, ios };

Platform platform();
void set_platform(Platform p);

// One analytics report: an event name, with a JSON parameter text or none. Fire-and-forget.
void analytics_report(const std::string& name, const std::optional<std::string>& params);

}  // namespace game
