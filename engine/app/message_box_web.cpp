/*
 * Hands the title and text to the page's script as C strings.
 */
#include "engine/app/message_box.h"
#include "engine/app/web_page.h"

namespace eng {

void show_message_box(const std::string& title, const std::string& text) {
  dindolo_js_message(title.c_str(), text.c_str());
}

}  // namespace eng
