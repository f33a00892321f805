/*
 * Checks names component by component before joining them to a root, and reads or writes whole
 * files. A refusal comes back as false or an empty optional.
 */
#include "engine/services/files.h"

#include <atomic>
#include <fstream>
#include <system_error>

#include <unistd.h>

#include "engine/io/durable.h"

namespace eng::services {
namespace fs = std::filesystem;

bool is_safe_relative_path(std::string_view path) {
  if (path.empty() || path.front() == '/') return false;
  if (path.size() >= 2 && path[1] == ':') return false;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    // For "a/b/" the parts are "a", "b" and an empty one ending at path.size(), which passes;
    // "a//b" has its empty part before the end and is refused.
    std::string_view part = path.substr(start, end - start);
    // A trailing '/' marks a folder; any other empty component is refused.
    if (part.empty() && end != path.size()) return false;
    if (part == "." || part == "..") return false;
    for (char c : part) {
      if (c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20) return false;
    }
    start = end + 1;
  }
  return true;
}

std::optional<fs::path> resolve_under(const fs::path& root, std::string_view path) {
  if (!is_safe_relative_path(path)) return std::nullopt;
  return root / fs::path(std::string(path));
}

fs::path temporary_sibling(const fs::path& target, std::string_view tag) {
  return durable::temporary_beside(target, tag, true);
}

bool write_file_atomic(const fs::path& target, std::string_view text) { return durable::write_file(target, text); }

std::optional<std::string> read_small_file(const fs::path& path, size_t max_bytes) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  auto size = fs::file_size(path, ec);
  // A file of exactly max_bytes is still accepted.
  if (ec || size > max_bytes) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text(size, '\0');
  in.read(text.data(), static_cast<std::streamsize>(size));
  // A file that shrank after its size was taken gives nothing rather than text padded with zeros;
  // an empty file gives an empty string.
  if (static_cast<size_t>(in.gcount()) != size) return std::nullopt;
  return text;
}

}  // namespace eng::services
