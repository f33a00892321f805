#include "engine/io/durable.h"
#include "engine/io/log.h"
#include "engine/services/services.h"

// The browser's services: downloads through the fetch API, text through the page's canvas, links in a
// new tab, reminders kept and delivered while the page is open but never shown as system
// notifications, analytics kept in the save area.
namespace eng::services {

std::unique_ptr<Services> make_platform_services(const ServiceOptions& options) {
  if (int n = durable::remove_stale_temporaries(options.save_root); n > 0)
    log_line("save area: cleared " + std::to_string(n) + " leftovers of interrupted writes");
  auto s = std::make_unique<Services>();
  s->network.set_online(options.network);
  auto http = std::make_unique<FetchHttp>(options.save_root, s->events, s->network);
  FetchHttp& fetch = *http;
  s->http = std::move(http);
  s->voice_packs =
      std::make_unique<DesktopVoicePacks>(options.save_root, options.pack_source, fetch, s->events,
                                          s->network, ZipLimits{}, options.deterministic);
  s->remote_config =
      std::make_unique<DesktopRemoteConfig>(options.save_root, options.remote_config, fetch, s->events);
  s->analytics = std::make_unique<DesktopAnalytics>(options.save_root);
  s->notifications = std::make_unique<DesktopNotifications>(options.save_root, s->events, false);
  s->recorder = std::make_unique<DesktopVoiceRecorder>(options.save_root);
  DesktopDevice::UrlOpener opener;
  if (!options.open_links) {
    opener = [](const std::string& url) {
      log_line("open link: " + url);
      return true;
    };
  }
  s->device = std::make_unique<DesktopDevice>(options.device, std::move(opener));
  s->text = std::make_unique<CanvasTextRenderer>();
  log_line("notifications: the browser build keeps reminders for the game and shows none");
  return s;
}

}  // namespace eng::services
