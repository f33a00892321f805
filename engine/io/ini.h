#pragma once
// INI settings files: [section] and key=value lines. Reads take a default for anything missing;
// writes create the file, the section and the key. A file that is not INI text (binary bytes, broken
// lines) reads as empty, with a debug-log line, and the next write replaces it.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/io/files.h"

namespace eng {

class Ini {
 public:
  // *corrupt (when given) says whether the text had to be thrown away.
  static Ini parse(std::string_view text, bool* corrupt = nullptr);
  std::string dump() const;

  bool has(std::string_view section, std::string_view key) const { return find(section, key) != nullptr; }
  std::optional<std::string> get(std::string_view section, std::string_view key) const;
  // A value that is not a number gives the default ("true"/"false" read as 1/0).
  double get_real(std::string_view section, std::string_view key, double fallback) const;
  std::string get_text(std::string_view section, std::string_view key, std::string_view fallback) const;
  void set_text(std::string_view section, std::string_view key, std::string_view value);
  void set_real(std::string_view section, std::string_view key, double value);
  void erase(std::string_view section, std::string_view key);
  std::vector<std::string> keys(std::string_view section) const;

 private:
  struct Section {
    std::string name;
    std::vector<std::pair<std::string, std::string>> entries;
  };
  const std::string* find(std::string_view section, std::string_view key) const;
  Section& section(std::string_view name);
  std::vector<Section> sections_;
};

// Shortest text that reads back as the same number: 12 -> "12", 1.5 -> "1.5".
std::string format_real(double value);

// One file of the save area (read with the save-first lookup), loaded at construction.
class IniFile {
 public:
  IniFile(const Files& files, std::string game_path);
  double read_real(std::string_view section, std::string_view key, double fallback) const {
    return ini_.get_real(section, key, fallback);
  }
  std::string read_text(std::string_view section, std::string_view key, std::string_view fallback) const {
    return ini_.get_text(section, key, fallback);
  }
  bool exists(std::string_view section, std::string_view key) const { return ini_.has(section, key); }
  void write_real(std::string_view section, std::string_view key, double value) { ini_.set_real(section, key, value); }
  void write_text(std::string_view section, std::string_view key, std::string_view value) {
    ini_.set_text(section, key, value);
  }
  // Writes the file atomically to the save area.
  bool save() const;
  Ini& ini() { return ini_; }

 private:
  const Files& files_;
  std::string path_;
  Ini ini_;
};

// One-shot helpers: each write loads, changes and saves the file.
double ini_read_real(const Files& files, std::string_view file, std::string_view section, std::string_view key,
                     double fallback);
std::string ini_read_text(const Files& files, std::string_view file, std::string_view section,
                          std::string_view key, std::string_view fallback);
bool ini_write_real(const Files& files, std::string_view file, std::string_view section, std::string_view key,
                    double value);
bool ini_write_text(const Files& files, std::string_view file, std::string_view section, std::string_view key,
                    std::string_view value);

}  // namespace eng
