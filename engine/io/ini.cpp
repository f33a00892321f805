/*
 * Holds settings as an ordered list of sections, each an ordered list of key and value texts, and
 * turns that list into INI text and back. parse() and the setters all go through set_text(), which
 * keeps names and values in a form that dump() can write and parse() can read again. Numbers are
 * stored as text and converted on each read. IniFile works on its own copy, so changes reach the
 * disk only through save(), and the one-shot helpers load the file anew on each call.
 */
#include "engine/io/ini.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

#include "engine/io/log.h"
#include "engine/io/numbers.h"

namespace eng {
namespace {

std::string_view trim(std::string_view s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

bool valid_utf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The top bits of the first byte give the length: 0xC3 >> 5 is 6, so that character takes two
    // bytes. A continuation byte in first place, such as 0xA9, matches no case and gets 0.
    const size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > s.size()) return false;
    for (size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 0x2) return false;
    i += len;
  }
  return true;
}

// Keys and section names must stay on one line and keep the file parseable.
bool usable_name(std::string_view s) {
  // A name that starts with a byte-order mark would lose it when written at the top of the file.
  return !s.empty() && s.find_first_of("\n\r=[]") == std::string_view::npos && trim(s) == s &&
         s.substr(0, 3) != "\xEF\xBB\xBF";
}

}  // namespace

std::string format_real(double value) {
  if (!std::isfinite(value)) return "0";
  // Whole numbers take this way to stay free of exponents: 100000 gives "100000", where
  // shortest_real_text() would pick the shorter "1e+05". The bound keeps the cast within long
  // long, and -0 comes out as "0".
  if (value == std::floor(value) && std::fabs(value) < 1e15) return std::to_string(static_cast<long long>(value));
  return shortest_real_text(value);
}

Ini Ini::parse(std::string_view text, bool* corrupt) {
  Ini ini;
  auto bad = [&]() {
    if (corrupt) *corrupt = true;
    return Ini();
  };
  if (corrupt) *corrupt = false;
  if (text.find('\0') != std::string_view::npos || !valid_utf8(text)) return bad();
  // Editors that add a byte-order mark to a file that has one leave several.
  while (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::string current;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = trim(text.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[') {
      if (line.back() != ']' || line.size() < 3) return bad();
      current = std::string(trim(line.substr(1, line.size() - 2)));
      // Made even when no key follows, so that an empty section survives a load and save; a
      // repeated header continues the earlier section.
      ini.section(current);
      continue;
    }
    const auto eq = line.find('=');
    if (eq == std::string_view::npos || eq == 0) return bad();
    std::string_view value = trim(line.substr(eq + 1));
    // The value was trimmed before its quotes go, so spaces inside them survive. The size check
    // keeps a lone quote from counting as both ends.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    ini.set_text(current, trim(line.substr(0, eq)), value);
  }
  return ini;
}

std::string Ini::dump() const {
  std::string out;
  for (const auto& s : sections_) {
    // section() keeps the unnamed section in front, where out is still empty, so its keys are
    // written with no header and parse() reads them back as unnamed.
    if (!s.name.empty() || !out.empty()) out += "[" + s.name + "]\n";
    for (const auto& [k, v] : s.entries) out += k + "=\"" + v + "\"\n";
  }
  return out;
}

const std::string* Ini::find(std::string_view section, std::string_view key) const {
  for (const auto& s : sections_) {
    if (s.name != section) continue;
    for (const auto& [k, v] : s.entries)
      if (k == key) return &v;
  }
  return nullptr;
}

Ini::Section& Ini::section(std::string_view name) {
  for (auto& s : sections_)
    if (s.name == name) return s;
  // Keys outside any section stay first, so they are not swallowed by the last section on reload.
  if (name.empty()) return *sections_.insert(sections_.begin(), Section{std::string(), {}});
  sections_.push_back(Section{std::string(name), {}});
  return sections_.back();
}

std::optional<std::string> Ini::get(std::string_view section, std::string_view key) const {
  const std::string* v = find(section, key);
  return v ? std::optional<std::string>(*v) : std::nullopt;
}

double Ini::get_real(std::string_view section, std::string_view key, double fallback) const {
  const std::string* v = find(section, key);
  if (!v) return fallback;
  if (*v == "true") return 1;
  if (*v == "false") return 0;
  const std::string_view t = trim(*v);
  const std::optional<double> out = parse_real(t);
  // parse_real() accepts "inf" and "nan", so they are turned away here. It must also use up the
  // whole text: "12px" gives the fallback, while " 12 " was trimmed and gives 12.
  if (!out || !std::isfinite(*out)) return fallback;
  return *out;
}

std::string Ini::get_text(std::string_view section, std::string_view key, std::string_view fallback) const {
  const std::string* v = find(section, key);
  return v ? *v : std::string(fallback);
}

void Ini::set_text(std::string_view section_name, std::string_view key, std::string_view value) {
  // Checked before section() is called, so a refused key leaves no empty section behind.
  if (!usable_name(key) || (!section_name.empty() && !usable_name(section_name))) {
    log_line("ini: refused key \"" + std::string(section_name) + "/" + std::string(key) + "\"");
    return;
  }
  // A value is one line; quotes would end it early.
  std::string clean;
  for (char c : value) clean += (c == '\n' || c == '\r' || c == '"') ? ' ' : c;
  auto& s = section(section_name);
  for (auto& [k, v] : s.entries)
    if (k == key) {
      v = std::move(clean);
      return;
    }
  s.entries.emplace_back(std::string(key), std::move(clean));
}

void Ini::set_real(std::string_view section, std::string_view key, double value) {
  set_text(section, key, format_real(value));
}

// The section stays even when its last key goes, and dump() still writes its header.
void Ini::erase(std::string_view section, std::string_view key) {
  for (auto& s : sections_)
    if (s.name == section) std::erase_if(s.entries, [&](const auto& kv) { return kv.first == key; });
}

std::vector<std::string> Ini::keys(std::string_view section) const {
  std::vector<std::string> out;
  for (const auto& s : sections_)
    if (s.name == section)
      for (const auto& kv : s.entries) out.push_back(kv.first);
  return out;
}

IniFile::IniFile(const Files& files, std::string game_path) : files_(files), path_(std::move(game_path)) {
  // Settings files hold a few lines; a huge one is damage, and reading it on every query would stall.
  constexpr std::uintmax_t kMaxBytes = 1 << 20;
  std::error_code ec;
  // file_size() returns the largest uintmax_t on failure, which passes the comparison, so ec has
  // to be tested after it. A file of exactly 1048576 bytes is still read.
  if (auto where = files_.locate(path_); where && std::filesystem::file_size(*where, ec) > kMaxBytes && !ec) {
    log_line("ini: \"" + path_ + "\" is larger than a settings file can be; reading defaults");
    return;
  }
  auto text = files_.read_text(path_);
  if (!text) return;
  bool corrupt = false;
  ini_ = Ini::parse(*text, &corrupt);
  if (corrupt) log_line("ini: \"" + path_ + "\" is not a settings file; reading defaults");
}

// The whole content goes to the save area, even when it was loaded from the data tree; from then
// on reads find the saved copy first.
bool IniFile::save() const { return files_.write_text(path_, ini_.dump()); }

double ini_read_real(const Files& files, std::string_view file, std::string_view section, std::string_view key,
                     double fallback) {
  return IniFile(files, std::string(file)).read_real(section, key, fallback);
}

std::string ini_read_text(const Files& files, std::string_view file, std::string_view section,
                          std::string_view key, std::string_view fallback) {
  return IniFile(files, std::string(file)).read_text(section, key, fallback);
}

// The file is loaded first so that its other keys are written back along with the changed one.
bool ini_write_real(const Files& files, std::string_view file, std::string_view section, std::string_view key,
                    double value) {
  IniFile ini(files, std::string(file));
  ini.write_real(section, key, value);
  return ini.save();
}

bool ini_write_text(const Files& files, std::string_view file, std::string_view section, std::string_view key,
                    std::string_view value) {
  IniFile ini(files, std::string(file));
  ini.write_text(section, key, value);
  return ini.save();
}

}  // namespace eng
