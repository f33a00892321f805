#include "engine/app/web_page.h"
#include "engine/io/log.h"
#include "engine/services/device.h"

// The device in a browser: the screen kept awake through the page's wake lock, and links opened in a
// new tab (the grown-up check has already been passed when one is asked for).
extern "C" void dindolo_js_keep_awake(int on);

namespace eng::services {

DesktopDevice::DesktopDevice(Settings settings, UrlOpener opener)
    : Device(std::move(settings)), opener_(std::move(opener)) {}

void DesktopDevice::apply_power_saving(bool on) {
  dindolo_js_keep_awake(on ? 0 : 1);
}

bool DesktopDevice::open_url(const std::string& url) {
  if (opener_) return opener_(url);
  if (!dindolo_js_open_url(url.c_str())) {
    log_line("device: the browser did not open the link (a pop-up blocker?)");
    return false;
  }
  return true;
}

}  // namespace eng::services
