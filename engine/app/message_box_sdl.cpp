#include <SDL.h>

#include <thread>

#include "engine/app/message_box.h"

namespace eng {

void show_message_box(const std::string& title, const std::string& text) {
  // SDL's message box waits for its button; on its own thread the frame loop keeps running.
  std::thread([title, text] {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(), nullptr);
  }).detach();
}

}  // namespace eng
