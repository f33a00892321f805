/*
 * Finds the notification, recorder and language services for the calls, and brings delivered
 * notifications back to the entities. The start-up services come first where they exist; otherwise
 * a shared Link holds desktop versions that work on the save area. link_platform must run before a
 * reminder is scheduled without start-up services, whereas the voice recorder is made on demand.
 */
#include "calls/platform_link.h"

#include <memory>
#include <stdexcept>

#include "core/game.h"
#include "engine/app/engine.h"
#include "engine/services/device.h"
#include "engine/services/events.h"
#include "engine/services/notifications.h"
#include "engine/services/services.h"

namespace {
struct Link {
  // Declared before the notifications that are built on it, so the queue is destroyed after them.
  eng::services::EventQueue events;
  std::unique_ptr<eng::services::Notifications> notifications;
  std::unique_ptr<eng::services::VoiceRecorder> recorder;
};

// One link per run; hooks of earlier runs hold it weakly and fall silent when it is replaced.
std::shared_ptr<Link> current;
// Not owned: whoever binds a recorder must keep it alive until another, or null, is bound.
eng::services::VoiceRecorder* bound_recorder = nullptr;

eng::services::LocalTime to_local(const eng::DateTime& t) {
  return {t.year, t.month, t.day, t.hour, t.minute, t.second};
}
}  // namespace

void link_platform(eng::Engine& engine) {
  // The start-up wiring's services already bring delivered notifications to the entities.
  if (game::services()) {
    // Dropping the link also silences any hooks an earlier call left behind.
    current.reset();
    return;
  }
  auto link = std::make_shared<Link>();
  const auto& save = engine.files().save_dir();
  link->notifications = std::make_unique<eng::services::DesktopNotifications>(save, link->events,
                                                                             !engine.options().headless);
  link->recorder = std::make_unique<eng::services::DesktopVoiceRecorder>(save);
  current = link;

  // The engine keeps these hooks, so a shared pointer in them would hold an old link alive after
  // its replacement.
  std::weak_ptr<Link> weak = link;
  engine.on_script_notification([weak](const nlohmann::json& map) {
    if (auto l = weak.lock()) l->notifications->deliver(map);
  });
  engine.add_async_poller([weak, &engine] {
    auto l = weak.lock();
    if (!l) return;
    // Polling comes before draining, so a notification that falls due is posted in the same pass.
    // Events of other kinds are not passed on.
    l->notifications->poll(to_local(engine.clock().local()));
    for (auto& ev : l->events.drain())
      if (ev.kind == eng::services::AsyncKind::Notification) engine.post_async({"notification", ev.map});
  });
}

namespace {
eng::services::Notifications& notifications() {
  if (auto* services = game::services(); services && services->notifications) return *services->notifications;
  // The second test is needed because a link made by voice_recorder() has a recorder but no
  // notifications.
  if (current && current->notifications) return *current->notifications;
  throw std::runtime_error("no notification service to schedule with");
}
}  // namespace

void schedule_reminder(const eng::services::LocalTime& time, const std::string& title,
                       const std::string& body, const std::string& data) {
  notifications().schedule(time, title, body, data);
}

void cancel_reminders() {
  notifications().cancel_all();
}

void bind_voice_recorder(eng::services::VoiceRecorder* recorder) {
  bound_recorder = recorder;
}

eng::services::VoiceRecorder& voice_recorder() {
  // A bound recorder overrides both the services and the desktop one. Callers should ask again
  // rather than keep the reference, which a new link can leave dangling.
  if (bound_recorder) return *bound_recorder;
  if (auto* services = game::services(); services && services->recorder) return *services->recorder;
  // Both places that make a link fill in its recorder, so an existing link needs no further test.
  if (!current) {
    current = std::make_shared<Link>();
    current->recorder =
        std::make_unique<eng::services::DesktopVoiceRecorder>(game::engine().files().save_dir());
  }
  return *current->recorder;
}

std::string device_language() {
  if (auto* services = game::services(); services && services->device) return services->device->language();
  const auto& given = game::engine().options().device_language;
  // An empty option means no language was given, and the environment decides.
  return given.empty() ? eng::services::environment_language() : given;
}

eng::services::LocalTime local_now() {
  return to_local(game::engine().clock().local());
}
