/*
 * Loads and saves protected maps through a store built anew for each call from the engine's files,
 * so an engine must be attached.
 */
#include "core/protected_map.h"

#include "core/game.h"
#include "engine/app/engine.h"
#include "engine/io/protected_map.h"

namespace game {
namespace {
eng::ProtectedMap store() {
  auto& files = engine().files();
  // Load and save both get their key here; changing it for one alone would leave them disagreeing.
  return eng::ProtectedMap(files, eng::ProtectedMap::store_key(files));
}
}  // namespace

std::optional<nlohmann::json> load_protected_map(const std::string& path) {
  return store().load(path);
}
bool save_protected_map(const std::string& path, const nlohmann::json& map) {
  return store().save(path, map);
}

}  // namespace game
