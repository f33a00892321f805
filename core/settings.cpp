#include "core/settings.h"

#include <cstdlib>
#include <map>
#include <sstream>

#include "core/files.h"
#include "core/helpers.h"
#include "engine/io/log.h"

namespace game::ini {
namespace {
using Sections = std::map<std::string, std::map<std::string, std::string>>;

std::string trim(const std::string& s) {
  auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

Sections load(const std::string& file) {
  Sections out;
  auto text = files::read_text(file);
  if (!text) return out;
  std::istringstream in(*text);
  std::string line, section;
  int bad = 0;
  while (std::getline(in, line)) {
    line = trim(line);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[' && line.back() == ']') {
      section = trim(line.substr(1, line.size() - 2));
      continue;
    }
    auto eq = line.find('=');
    if (eq == std::string::npos) {
      ++bad;
      continue;
    }
    std::string value = trim(line.substr(eq + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    out[section][trim(line.substr(0, eq))] = value;
  }
  if (bad)
    eng::log_line("settings: " + file + " has " + std::to_string(bad) + " unreadable lines; defaults used");
  return out;
}

void save(const std::string& file, const Sections& sections) {
  std::string text;
  for (auto& [section, keys] : sections) {
    text += "[" + section + "]\n";
    for (auto& [k, v] : keys) text += k + "=\"" + v + "\"\n";
  }
  if (!files::write_text(file, text)) eng::log_line("settings: cannot write " + file);
}

std::optional<std::string> find(const std::string& file, const std::string& section, const std::string& key) {
  auto all = load(file);
  auto s = all.find(section);
  if (s == all.end()) return std::nullopt;
  auto k = s->second.find(key);
  if (k == s->second.end()) return std::nullopt;
  return k->second;
}
}  // namespace

double read_real(const std::string& file, const std::string& section, const std::string& key,
                 double fallback) {
  auto v = find(file, section, key);
  if (!v || v->empty()) return fallback;
  char* end = nullptr;
  double d = std::strtod(v->c_str(), &end);
  if (end == v->c_str() || *end != '\0') return fallback;
  return d;
}

std::string read_string(const std::string& file, const std::string& section, const std::string& key,
                        const std::string& fallback) {
  return find(file, section, key).value_or(fallback);
}

void write_string(const std::string& file, const std::string& section, const std::string& key,
                  const std::string& value) {
  auto all = load(file);
  all[section][key] = value;
  save(file, all);
}

void write_real(const std::string& file, const std::string& section, const std::string& key, double value) {
  write_string(file, section, key, num_text(value));
}

}  // namespace game::ini
