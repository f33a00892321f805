/*
 * Passes what the game reports to one optional sink per channel. Each reporting function builds a
 * small JSON object and hands it to emit(), which adds the current frame and calls the sink. Frame
 * and sinks are plain globals without a lock.
 */
#include "engine/io/records.h"

#include <array>

namespace eng::records {
namespace {
long g_frame = 0;
// Indexed by the value of Channel, so the size must grow with that enum.
std::array<Sink, 6> g_sinks;

void emit(Channel channel, nlohmann::json record) {
  auto& sink = g_sinks[static_cast<size_t>(channel)];
  // A channel without a sink drops its records; nothing is kept for a sink set later.
  if (!sink) return;
  record["frame"] = g_frame;
  sink(record);
}
}  // namespace

void set_frame(long frame) { g_frame = frame; }
long frame() { return g_frame; }

void set_sink(Channel channel, Sink sink) { g_sinks[static_cast<size_t>(channel)] = std::move(sink); }
void clear_sinks() {
  for (auto& s : g_sinks) s = nullptr;
}

void sound_played(std::string_view name, bool loop) {
  emit(Channel::Sounds, {{"op", "play"}, {"name", name}, {"loop", loop}});
}
void sound_stopped(std::string_view name) { emit(Channel::Sounds, {{"op", "stop"}, {"name", name}}); }

void event(std::string_view name, const std::optional<std::string>& params) {
  nlohmann::json r{{"name", name}};
  if (params) r["params"] = *params;
  emit(Channel::Events, std::move(r));
}

void scene_entered(std::string_view scene) { emit(Channel::Scenes, {{"scene", scene}}); }

void notification(std::string_view time, std::string_view title, std::string_view body, std::string_view data) {
  emit(Channel::Notifications, {{"time", time}, {"title", title}, {"body", body}, {"data", data}});
}

void asset_miss(std::string_view kind, std::string_view name) {
  emit(Channel::Misses, {{"kind", kind}, {"name", name}});
}

}  // namespace eng::records
