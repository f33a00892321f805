// The twenty languages of the phone, the speech voice each one uses, and the phrase tables.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace snd {

struct Language {
  std::string code;   // the game's code ("in" for Indonesian, "zh" for Chinese)
  std::string voice;  // speech voice name, with its variant
  int rate;           // words per minute
  int pitch;          // 0..100
};

// Base order of the language screen.
const std::vector<Language>& languages();
// Only codes of the list are accepted: a code becomes part of file and archive paths.
const Language* find_language(const std::string& code);

struct Phrase {
  std::string name;  // phrase name without the "en_" prefix
  std::string text;  // what is spoken
  std::string
      folder;  // English only: the shared sound folder ("." = game_sounds/) where the sound manager finds it
};

// Reads "name<TAB>text[<TAB>folder]" lines; '#' starts a comment line. Throws on a bad line,
// a duplicate name, or a name that could leave its folder.
std::vector<Phrase> parse_phrases(const std::string& text);
bool safe_name(const std::string& name);

}  // namespace snd
