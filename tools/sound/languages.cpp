/*
 * Holds the fixed table of languages with their speech settings and turns phrase-table text into
 * checked Phrase values. parse_phrases goes line by line, cuts each at its tabs and passes the
 * name through safe_name; the first bad line stops the whole parse. find_language hands out
 * pointers into the static table, which does not change once built, so callers may keep them.
 */
#include "tools/sound/languages.h"

#include <set>
#include <sstream>
#include <stdexcept>

namespace snd {

const std::vector<Language>& languages() {
  // A female variant a little slower and higher than adult speech; some languages sound clearer
  // with a different variant or a gentler pitch.
  static const std::vector<Language> list = {
      {"en", "en-us+f3", 140, 62}, {"es", "es+f3", 140, 60},
      {"ru", "ru+f3", 140, 60},    {"fr", "fr+f3", 140, 60},
      {"de", "de+f3", 140, 60},    {"pt", "pt+f3", 140, 60},
      {"it", "it+f3", 140, 60},    {"zh", "cmn-latn-pinyin+f3", 130, 55},
      {"nl", "nl+f3", 140, 60},    {"he", "he+f3", 135, 60},
      {"in", "id+f3", 140, 60},    {"ar", "ar+f3", 135, 58},
      {"ko", "ko+f3", 135, 60},    {"pl", "pl+f3", 140, 60},
      {"th", "th+f3", 130, 58},    {"tr", "tr+f3", 140, 60},
      {"vi", "vi+f3", 130, 58},    {"uk", "uk+f3", 140, 60},
      {"fa", "fa+f3", 135, 60},    {"ro", "ro+f3", 140, 60},
  };
  return list;
}

const Language* find_language(const std::string& code) {
  for (const auto& l : languages())
    if (l.code == code) return &l;
  return nullptr;
}

bool safe_name(const std::string& name) {
  if (name.empty() || name.size() > 80) return false;
  if (name.front() == ' ' || name.front() == '.') return false;
  // Slashes, dots and capitals all fail here, so "../x" and "Cat" are refused.
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == ' ';
    if (!ok) return false;
  }
  return true;
}

std::vector<Phrase> parse_phrases(const std::string& text) {
  std::vector<Phrase> out;
  std::set<std::string> seen;
  std::istringstream in(text);
  std::string line;
  // Counts comment and blank lines too, so messages match an editor's numbering.
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    auto fail = [&](const std::string& why) {
      throw std::runtime_error("line " + std::to_string(number) + ": " + why);
    };
    auto tab = line.find('\t');
    if (tab == std::string::npos) fail("expected name<TAB>text");
    Phrase p;
    p.name = line.substr(0, tab);
    std::string rest = line.substr(tab + 1);
    auto tab2 = rest.find('\t');
    // Without a second tab, tab2 is npos and substr takes the whole rest.
    // "cat<TAB>Cat!<TAB>animals/" gives text "Cat!" and folder "animals/".
    p.text = rest.substr(0, tab2);
    if (tab2 != std::string::npos) p.folder = rest.substr(tab2 + 1);
    if (!safe_name(p.name)) fail("bad phrase name '" + p.name + "'");
    if (p.text.find_first_not_of(" ") == std::string::npos) fail("empty text for " + p.name);
    if (!p.folder.empty() && p.folder != ".") {
      // The folder is later joined straight to the name, hence the required closing slash:
      // "animals/" passes, "animals" and "/animals/" do not.
      if (p.folder.find("..") != std::string::npos || p.folder.front() == '/' || p.folder.back() != '/')
        fail("bad folder '" + p.folder + "'");
    }
    if (!seen.insert(p.name).second) fail("duplicate phrase " + p.name);
    out.push_back(std::move(p));
  }
  return out;
}

}  // namespace snd
