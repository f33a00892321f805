#pragma once
// Key-value maps the platform stores privately (the discovered scenes, the colouring saves).
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace game {

// None when the file is missing, damaged or tampered with.
std::optional<nlohmann::json> load_protected_map(const std::string& path);
bool save_protected_map(const std::string& path, const nlohmann::json& map);

}  // namespace game
