#include "engine/services/services.h"

#include "engine/io/durable.h"
#include "engine/io/log.h"

namespace eng::services {

std::string default_pack_source() {
  return std::string("file://") + DINDOLO_PACKS_DIR;
}

void Services::poll(const LocalTime& now) {
  if (http) http->poll();
  if (voice_packs) voice_packs->poll();
  if (remote_config) remote_config->poll();
  if (notifications) notifications->poll(now);
}

std::unique_ptr<RecordingServices> make_recording_services(Device::Settings device) {
  auto s = std::make_unique<RecordingServices>();
  s->http = std::make_unique<RecordingHttp>(s->events);
  s->voice_packs = std::make_unique<RecordingVoicePacks>(s->events);
  s->remote_config = std::make_unique<RecordingRemoteConfig>(s->events);
  s->analytics = std::make_unique<RecordingAnalytics>();
  s->notifications = std::make_unique<RecordingNotifications>(s->events);
  s->recorder = std::make_unique<RecordingVoiceRecorder>();
  s->device = std::make_unique<RecordingDevice>(std::move(device));
  s->text = std::make_unique<RecordingTextRenderer>();
  return s;
}

}  // namespace eng::services
