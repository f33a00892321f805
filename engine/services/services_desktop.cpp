#include "engine/io/durable.h"
#include "engine/io/log.h"
#include "engine/services/services.h"

namespace eng::services {

std::unique_ptr<Services> make_desktop_services(const ServiceOptions& options) {
  if (int n = durable::remove_stale_temporaries(options.save_root); n > 0)
    log_line("save area: cleared " + std::to_string(n) + " leftovers of interrupted writes");
  auto s = std::make_unique<Services>();
  s->network.set_online(options.network);
  auto http = std::make_unique<CurlHttp>(options.save_root, s->events, s->network, options.timeouts);
  CurlHttp& curl = *http;
  if (options.deterministic) curl.set_pace(kPacedBytesPerFrame);
  s->http = std::move(http);
  std::string source = options.pack_source.empty() ? default_pack_source() : options.pack_source;
  s->voice_packs = std::make_unique<DesktopVoicePacks>(options.save_root, source, curl, s->events, s->network,
                                                       ZipLimits{}, options.deterministic);
  s->remote_config =
      std::make_unique<DesktopRemoteConfig>(options.save_root, options.remote_config, curl, s->events);
  s->analytics = std::make_unique<DesktopAnalytics>(options.save_root, options.analytics);
  s->notifications =
      std::make_unique<DesktopNotifications>(options.save_root, s->events, options.desktop_popups);
  s->recorder = std::make_unique<DesktopVoiceRecorder>(options.save_root);
  DesktopDevice::UrlOpener opener;
  if (!options.open_links) {
    opener = [](const std::string& url) {
      log_line("open link: " + url);
      return true;
    };
  }
  s->device = std::make_unique<DesktopDevice>(options.device, std::move(opener));
  s->text = std::make_unique<PangoTextRenderer>();
  return s;
}

std::unique_ptr<Services> make_platform_services(const ServiceOptions& options) {
  return make_desktop_services(options);
}

}  // namespace eng::services
