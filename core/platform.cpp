#include "core/platform.h"

#include "engine/io/records.h"

namespace game {
namespace {
Platform g_platform = Platform::desktop;
}

Platform platform() {
  return g_platform;
}
void set_platform(Platform p) {
  g_platform = p;
}

void analytics_report(const std::string& name, const std::optional<std::string>& params) {
  eng::records::event(name, params);
}

}  // namespace game
