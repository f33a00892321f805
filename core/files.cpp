/*
 * Passes relative game paths to the engine's file store and turns its answers into plain strings,
 * flags and optionals. Each call goes through engine(), so an engine must be attached first.
 */
#include "core/files.h"

#include "core/game.h"
#include "engine/app/engine.h"

namespace game::files {

std::string resolve(const std::string& path) {
  auto where = engine().files().locate(path);
  return where ? where->string() : "";
}

bool exists(const std::string& path) {
  return engine().files().exists(path);
}

std::optional<std::string> read_bytes(const std::string& path) {
  auto bytes = engine().files().read_bytes(path);
  if (!bytes) return std::nullopt;
  // Bytes are copied one for one, so zero bytes survive and the string is as long as the data.
  return std::string(bytes->begin(), bytes->end());
}

std::optional<std::string> read_text(const std::string& path) {
  return engine().files().read_text(path);
}

bool write_text(const std::string& path, const std::string& text) {
  return engine().files().write_text(path, text);
}

bool remove(const std::string& path) {
  return engine().files().remove(path);
}

}  // namespace game::files
