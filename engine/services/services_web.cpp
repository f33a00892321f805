#include "engine/io/log.h"
#include "engine/services/services.h"

// The browser's services: downloads through the fetch API, text through the page's canvas, links in a
// new tab, reminders kept and delivered while the page is open but never shown as system
// notifications, analytics kept in the save area.
namespace eng::services {

std::unique_ptr<Services> make_platform_services(const ServiceOptions& options) {
  ServiceOptions web = options;
  web.desktop_popups = false;
  log_line("notifications: the browser build keeps reminders for the game and shows none");
  return assemble_services(
      web,
      [&web](Services& s) {
        auto fetch = std::make_unique<FetchHttp>(web.save_root, s.events, s.network);
        if (web.deterministic) fetch->set_pace(kPacedBytesPerFrame);
        return fetch;
      },
      std::make_unique<CanvasTextRenderer>());
}

}  // namespace eng::services
