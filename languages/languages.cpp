/*
 * Holds the table of languages and the steps shared by the start-up check and the language screen.
 * The service's JSON answers are read through text_of and is_ready, which turn malformed input
 * into "" or false. A chosen code travels from language_to_load() through report_language and
 * take_language into global.current_mod and the settings file.
 */
#include "languages/languages.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/analytics.h"
#include "core/files.h"
#include "core/global.h"
#include "core/settings.h"
#include "languages/lang_services.h"

namespace lang {
namespace {
// The position in this table also picks the entry in kFlags, so the two must be changed together.
constexpr std::array<std::string_view, 20> kOrder = {"en", "es", "ru", "fr", "de", "pt", "it",
                                                     "zh", "nl", "he", "in", "ar", "ko", "pl",
                                                     "th", "tr", "vi", "uk", "fa", "ro"};
// Flag frames in the base order above.
constexpr std::array<int, 20> kFlags = {0, 1, 2, 3, 4, 5, 11, 7, 8, 9, 10, 6, 12, 13, 14, 15, 16, 17, 18, 19};

bool contains(const std::vector<std::string>& list, std::string_view code) {
  return std::find(list.begin(), list.end(), code) != list.end();
}
}  // namespace

const std::array<std::string_view, 20>& base_order() {
  return kOrder;
}

bool is_known(std::string_view code) {
  return std::find(kOrder.begin(), kOrder.end(), code) != kOrder.end();
}

std::vector<std::string> list_order(const std::vector<std::string>& installed, const std::string& locale,
                                    bool* locale_found) {
  std::vector<std::string> list(kOrder.begin(), kOrder.end());
  // Each installed code met on the walk goes to the front, so the last one met stands first.
  for (size_t i = 0; i < list.size(); ++i) {
    if (!contains(installed, list[i])) continue;
    std::string code = list[i];
    // Taking out index i and inserting at the front shifts only the entries before i, so the walk
    // skips nothing. With en, ru and fr installed the list begins fr, ru, en, es; a locale of "es"
    // then makes it es, fr, ru, en.
    list.erase(list.begin() + static_cast<long>(i));
    list.insert(list.begin(), code);
  }
  auto it = std::find(list.begin(), list.end(), locale);
  bool found = it != list.end();
  // Rotating this one-element step moves the locale to the front and keeps the order of the rest.
  if (found) std::rotate(list.begin(), it, it + 1);
  if (locale_found) *locale_found = found;
  return list;
}

std::string text_of(const nlohmann::json& object, const char* key) {
  if (!object.is_object()) return "";
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : "";
}

bool is_ready(const std::string& answer) {
  return text_of(nlohmann::json::parse(answer, nullptr, false), "r") == "ready";
}

std::vector<std::string> installed_languages() {
  auto& packs = voice_packs();
  std::vector<std::string> out{"en"};
  // A listing never runs longer than the service has packs to name; the bound guards a confused one.
  std::string name = packs.find_start("./");
  for (int guard = 0; !name.empty() && guard < 256; ++guard, name = packs.find_next()) {
    // Names outside the twenty can get in here, but list_order walks its own table and so leaves
    // them out.
    if (name != "en" && !contains(out, name) && is_ready(packs.check(name))) out.push_back(name);
  }
  return out;
}

void report_language(const std::string& what, const std::string& code) {
  if (global.current_mod == "xx")
    send_event("first_steps_1st_session", "language_selection", what, code);
  else
    send_event("parent_corner", "pc", "language", what, code);
}

void take_language(const std::string& code) {
  // Set in memory first, so the choice holds for this run even if the file cannot be written.
  global.current_mod = code;
  game::ini::write_string("lang_new.ini", "main", "lang", code);
  if (!game::files::exists("lang.choose")) game::files::write_text("lang.choose", "");
}

std::string download_error_voice(const std::string& code) {
  return code + "/language_download";
}

std::string& language_to_load() {
  // One string shared by reference: prev_setup and the language screen set it, and download(),
  // take() and fail() read it.
  static std::string code = "xx";
  return code;
}

}  // namespace lang

// The frame is not always the position: "it" is at index 6 but has frame 11, and "ar" at index 11
// has frame 6. An unknown code shares frame 0 with "en".
int get_lng_numb(std::string_view code) {
  for (size_t i = 0; i < lang::kOrder.size(); ++i)
    if (lang::kOrder[i] == code) return lang::kFlags[i];
  return 0;
}
