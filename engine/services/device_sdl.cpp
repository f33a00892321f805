/*
 * Applies power saving and opens links through SDL; the checks on a link are done in Device before
 * open_url() is reached.
 */
#include <SDL.h>

#include "engine/io/log.h"
#include "engine/services/device.h"

namespace eng::services {

DesktopDevice::DesktopDevice(Settings settings, UrlOpener opener)
    : Device(std::move(settings)), opener_(std::move(opener)) {}

void DesktopDevice::apply_power_saving(bool on) {
  if (on) {
    SDL_EnableScreenSaver();
  } else {
    SDL_DisableScreenSaver();
  }
}

bool DesktopDevice::open_url(const std::string& url) {
  // A given opener replaces SDL entirely, and its result is returned as it is.
  if (opener_) return opener_(url);
  if (SDL_OpenURL(url.c_str()) != 0) {
    log_line(std::string("device: cannot open a link: ") + SDL_GetError());
    return false;
  }
  return true;
}

}  // namespace eng::services
