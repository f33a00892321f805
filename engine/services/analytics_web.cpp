#include "engine/services/analytics.h"

// The browser build keeps reports in the save area only (the constructor clears any endpoint), so
// the worker that would post them never starts.
namespace eng::services {

bool DesktopAnalytics::post(const std::vector<std::string>&, long) {
  return false;
}

}  // namespace eng::services
