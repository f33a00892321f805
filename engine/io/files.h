#pragma once
// Game files. Game paths are relative ("saves/cat.map", "de/one.ogg"): a read looks in the save area
// first and then in the read-only data tree; writes go to the save area only. A path that is absolute
// or climbs out with ".." is refused, so names from data or downloads never leave their root.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace eng {

class Files {
 public:
  // Empty arguments pick the defaults: $XDG_DATA_HOME/dindolo (or ~/.local/share/dindolo), and the
  // data tree of the build.
  Files(std::string save_dir = "", std::string data_dir = "");

  const std::filesystem::path& save_dir() const { return save_; }
  const std::filesystem::path& data_dir() const { return data_; }
  static std::filesystem::path default_save_dir();

  // The cleaned relative form of a game path ("./a//b" -> "a/b"), or nullopt when it is empty,
  // absolute, holds a ".." part, a backslash or a NUL.
  static std::optional<std::string> clean(std::string_view game_path);

  // Where a read finds the file: the save area first, then the data tree.
  std::optional<std::filesystem::path> locate(std::string_view game_path) const;
  // Where a write goes (the save area), or nullopt for a refused path.
  std::optional<std::filesystem::path> save_path(std::string_view game_path) const;
  std::optional<std::filesystem::path> data_path(std::string_view game_path) const;

  bool exists(std::string_view game_path) const { return locate(game_path).has_value(); }
  bool exists_in_save(std::string_view game_path) const;
  std::optional<std::string> read_text(std::string_view game_path) const;
  std::optional<std::vector<std::uint8_t>> read_bytes(std::string_view game_path) const;
  // nullopt for a missing file; bad JSON also gives nullopt and a debug-log line.
  std::optional<nlohmann::json> read_json(std::string_view game_path) const;
  // The bytes of a file already located, nullopt when it cannot be read.
  static std::optional<std::string> read_whole(const std::filesystem::path& path);

  // Atomic: the bytes go to a temporary file beside the target, which is then renamed over it.
  // Parent folders are made. False (and a log line) on a refused path or a failed write.
  bool write_text(std::string_view game_path, std::string_view text) const;
  bool write_bytes(std::string_view game_path, const std::vector<std::uint8_t>& bytes) const;
  bool write_json(std::string_view game_path, const nlohmann::json& value) const;
  bool remove(std::string_view game_path) const;
  bool make_dir(std::string_view game_path) const;

  // Names in a folder of either root (save area entries first, no repeats), sorted.
  std::vector<std::string> list(std::string_view game_dir) const;
  // Game paths of the files under game_dir whose name matches a wildcard pattern ("*.ogg", "id_?"),
  // searched recursively in both roots, sorted, no repeats.
  std::vector<std::string> find(std::string_view game_dir, std::string_view pattern) const;

 private:
  static bool atomic_write(const std::filesystem::path& target, const void* data, size_t size);
  std::filesystem::path save_, data_;
};

}  // namespace eng
