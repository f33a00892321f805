#pragma once
// The twenty languages, where the choice is kept, and the steps every path that takes a language shares.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace lang {

// The language screen's base order.
const std::array<std::string_view, 20>& base_order();
bool is_known(std::string_view code);

// The installed packs first (in the reverse of their base order), then `locale` moved to the very
// front when it is one of the twenty. `locale_found` says whether it was.
std::vector<std::string> list_order(const std::vector<std::string>& installed, const std::string& locale,
                                    bool* locale_found = nullptr);

// A text member of a service answer or event, "" when it is missing or not a text.
std::string text_of(const nlohmann::json& object, const char* key);

// The voice-pack service's answer for an installed pack.
bool is_ready(const std::string& answer);
// "en", then every pack the service lists whose check says ready, "en" not twice.
std::vector<std::string> installed_languages();

// The language screen's reports, first choice or grown-up corner: "langauge_tap" or "language_success".
void report_language(const std::string& what, const std::string& code);

// current_mod = code, kept in "lang_new.ini", and the "lang.choose" marker made once.
void take_language(const std::string& code);

// The sound manager's voice of the download-failure message in that language.
std::string download_error_voice(const std::string& code);

// The language the language screen is to download or take.
std::string& language_to_load();

}  // namespace lang

// The flag frame of a language; any other code gives 0.
int get_lng_numb(std::string_view code);
