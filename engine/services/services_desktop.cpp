/*
 * Supplies the curl downloader and the Pango text renderer to the common assembly.
 */
#include "engine/services/services.h"

namespace eng::services {

std::unique_ptr<Services> make_desktop_services(const ServiceOptions& options) {
  return assemble_services(
      options,
      [&options](Services& s) {
        auto curl = std::make_unique<CurlHttp>(options.save_root, s.events, s.network, options.timeouts);
        if (options.deterministic) curl->set_pace(kPacedBytesPerFrame);
        return curl;
      },
      std::make_unique<PangoTextRenderer>());
}

std::unique_ptr<Services> make_platform_services(const ServiceOptions& options) {
  return make_desktop_services(options);
}

}  // namespace eng::services
