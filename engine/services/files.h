#pragma once
// Path and file helpers shared by the services. Names that come from outside (archive entries, language
// codes, game paths) pass through these checks before they become a path.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace eng::services {

// True for a plain relative path made of ordinary components: not empty, no leading '/', no drive letter,
// no backslash, no "." or ".." component, no empty component, no control character.
bool is_safe_relative_path(std::string_view path);

// root / path when the path is safe, nothing otherwise.
std::optional<std::filesystem::path> resolve_under(const std::filesystem::path& root, std::string_view path);

// Writes the whole text to a temporary sibling and renames it over the target.
bool write_file_atomic(const std::filesystem::path& target, std::string_view text);

// The whole file, or nothing when it cannot be read. Files above max_bytes are refused.
std::optional<std::string> read_small_file(const std::filesystem::path& path, size_t max_bytes = 1 << 20);

// A name for a temporary sibling of target that no other call in this process will pick.
std::filesystem::path temporary_sibling(const std::filesystem::path& target, std::string_view tag);

}  // namespace eng::services
