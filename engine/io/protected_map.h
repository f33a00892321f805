#pragma once
// A key-value map kept in the save area so that it cannot be read or edited in the open: the JSON is
// encrypted (HMAC-SHA256 keystream with a fresh nonce per save) and carries an HMAC-SHA256 tag.
// A file that was edited, cut short or written with another key reads as missing, with a log line.
//
// The key is a setting, not a constant in the code: store_key() keeps a random per-installation key
// in the save area's "store.key" (older installations kept it in "device.ini"; it is moved from there).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/io/files.h"

namespace eng {

class ProtectedMap {
 public:
  ProtectedMap(const Files& files, std::vector<std::uint8_t> key);

  // The installation's key, made on first use.
  static std::vector<std::uint8_t> store_key(const Files& files);

  bool save(std::string_view game_path, const nlohmann::json& map) const;
  // nullopt when the file is missing, damaged, tampered with or not a map.
  std::optional<nlohmann::json> load(std::string_view game_path) const;

  // The bytes on disk for a map, and back; exposed for tests.
  std::vector<std::uint8_t> seal(const std::string& plain, const std::vector<std::uint8_t>& nonce) const;
  std::optional<std::string> open(const std::vector<std::uint8_t>& sealed) const;

 private:
  const Files& files_;
  std::vector<std::uint8_t> key_;
};

}  // namespace eng
