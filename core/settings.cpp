/*
 * Reads and writes single settings through the engine's ini functions, handing them the running
 * engine's file store on each call; no value is kept here. Flags have no writer of their own:
 * read_bool goes through read_real, so a flag is stored with write_real as 1 or 0.
 */
#include "core/settings.h"

#include "core/game.h"
#include "engine/app/engine.h"
#include "engine/io/ini.h"

namespace game::ini {

double read_real(const std::string& file, const std::string& section, const std::string& key,
                 double fallback) {
  return eng::ini_read_real(engine().files(), file, section, key, fallback);
}

bool read_bool(const std::string& file, const std::string& section, const std::string& key, bool fallback) {
  // The default becomes 1 or 0 and meets the same threshold. A stored 0.5 reads as false, 0.51 as
  // true.
  return read_real(file, section, key, fallback ? 1 : 0) > 0.5;
}

std::string read_string(const std::string& file, const std::string& section, const std::string& key,
                        const std::string& fallback) {
  return eng::ini_read_text(engine().files(), file, section, key, fallback);
}

void write_string(const std::string& file, const std::string& section, const std::string& key,
                  const std::string& value) {
  eng::ini_write_text(engine().files(), file, section, key, value);
}

void write_real(const std::string& file, const std::string& section, const std::string& key, double value) {
  eng::ini_write_real(engine().files(), file, section, key, value);
}

}  // namespace game::ini
