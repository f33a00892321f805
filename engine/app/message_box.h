#pragma once
// A message for the grown-up at the screen that never holds up the frame loop: an SDL message box on
// its own thread on the desktop, a note over the page in the browser.
#include <string>

namespace eng {

void show_message_box(const std::string& title, const std::string& text);

}  // namespace eng
