/*
 * Builds the set of services and drives it each frame. assemble_services creates the shared state
 * first, then the downloader through the platform's maker, then the backends that borrow the
 * downloader, the event queue and the network switch by reference. poll forwards to the four
 * services that need regular calls. make_recording_services fills the same slots with recording
 * backends.
 */
#include "engine/services/services.h"

#include "engine/io/durable.h"
#include "engine/io/log.h"

namespace eng::services {

std::string default_pack_source() {
  return std::string("file://") + DINDOLO_PACKS_DIR;
}

void Services::poll(const LocalTime& now) {
  // An empty slot is skipped, so a partly filled set can be polled too.
  if (http) http->poll();
  if (voice_packs) voice_packs->poll();
  if (remote_config) remote_config->poll();
  if (notifications) notifications->poll(now);
}

std::unique_ptr<Services> assemble_services(const ServiceOptions& options, const DownloaderMaker& make_http,
                                            std::unique_ptr<TextRenderer> text) {
  if (int n = durable::remove_stale_temporaries(options.save_root); n > 0)
    log_line("save area: cleared " + std::to_string(n) + " leftovers of interrupted writes");
  // The backends hold references into this object, so it lives on the heap: handing on the pointer
  // does not move the queue or the switch.
  auto s = std::make_unique<Services>();
  s->network.set_online(options.network);
  std::unique_ptr<Downloader> http = make_http(*s);
  // Taken before the move because the http member has the type Http, while the backends below need
  // a Downloader. The reference stays valid, since the move passes on ownership and not the
  // object.
  Downloader& downloads = *http;
  s->http = std::move(http);
  std::string source = options.pack_source.empty() ? default_pack_source() : options.pack_source;
  s->voice_packs = std::make_unique<DesktopVoicePacks>(options.save_root, source, downloads, s->events, s->network,
                                                       ZipLimits{}, options.deterministic);
  s->remote_config =
      std::make_unique<DesktopRemoteConfig>(options.save_root, options.remote_config, downloads, s->events);
  s->analytics = std::make_unique<DesktopAnalytics>(options.save_root, options.analytics);
  s->notifications =
      std::make_unique<DesktopNotifications>(options.save_root, s->events, options.desktop_popups);
  s->recorder = std::make_unique<DesktopVoiceRecorder>(options.save_root);
  DesktopDevice::UrlOpener opener;
  if (!options.open_links) {
    // Returns true so that the caller sees a logged link as opened. When links may open, the
    // opener stays empty.
    opener = [](const std::string& url) {
      log_line("open link: " + url);
      return true;
    };
  }
  s->device = std::make_unique<DesktopDevice>(options.device, std::move(opener));
  s->text = std::move(text);
  return s;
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
