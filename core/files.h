#pragma once
// The game's view of its files: relative game paths, read from the save area first and then from the
// read-only data tree; writes go to the save area only.
#include <optional>
#include <string>

namespace game::files {

bool exists(const std::string& path);
std::optional<std::string> read_text(const std::string& path);
std::optional<std::string> read_bytes(const std::string& path);
bool write_text(const std::string& path, const std::string& text);
bool remove(const std::string& path);
// Where a game path lies on disk (save area if present there, else the data tree), "" when nowhere.
std::string resolve(const std::string& path);

}  // namespace game::files
