#pragma once
// What the game did, as the headless runner reports it: sounds played and stopped, analytics reports,
// scheduled notifications, scene entries and asset misses. Any room may record; the runner decides
// where each channel goes (a JSON-lines file per option). Every record carries the current frame.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace eng::records {

enum class Channel { Events, Sounds, Scenes, Log, Notifications, Misses };

// The frame loop sets this at the start of every frame; records are stamped with it.
void set_frame(long frame);
long frame();

// A sink receives each record of its channel as a JSON object that already holds "frame".
using Sink = std::function<void(const nlohmann::json&)>;
void set_sink(Channel channel, Sink sink);
void clear_sinks();

void sound_played(std::string_view name, bool loop);
void sound_stopped(std::string_view name);
void event(std::string_view name, const std::optional<std::string>& params = std::nullopt);
void scene_entered(std::string_view scene);
void notification(std::string_view time, std::string_view title, std::string_view body, std::string_view data);
// kind is "image", "sound", "skeleton", "font" or "file".
void asset_miss(std::string_view kind, std::string_view name);

}  // namespace eng::records
