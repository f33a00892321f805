#pragma once
// Settings files in the save area (section, key, value). A missing file or key gives the default; the
// file is created when a key is first written.
#include <string>

namespace game::ini {

double read_real(const std::string& file, const std::string& section, const std::string& key,
                 double fallback);
std::string read_string(const std::string& file, const std::string& section, const std::string& key,
                        const std::string& fallback);
// Flags: numbers above 0.5 (the words true and false count as 1 and 0); anything else gives the default.
bool read_bool(const std::string& file, const std::string& section, const std::string& key, bool fallback);
void write_real(const std::string& file, const std::string& section, const std::string& key, double value);
void write_string(const std::string& file, const std::string& section, const std::string& key,
                  const std::string& value);

}  // namespace game::ini
