/*
 * Maps game paths to real files under two roots, the save area and the data tree. clean() decides
 * what can be reached before a path is joined to a root; list() and find() bypass it only for the
 * empty path and ".", which mean the root itself. Reads by game path go through locate() and then
 * slurp(), and the writers meet in write_text(). The object holds just the two roots, so nothing
 * is cached and a read sees the disk as it is.
 */
#include "engine/io/files.h"

#include <fnmatch.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/io/durable.h"
#include "engine/io/json_in.h"
#include "engine/io/log.h"

namespace eng {
namespace fs = std::filesystem;

namespace {
// An empty file gives an empty string, not nullopt: inserting nothing sets the fail bit of ss,
// which is not looked at.
std::optional<std::string> slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
}  // namespace

// A relative or empty variable is passed over, since the save area would otherwise move with the
// working folder. With XDG_DATA_HOME=data and HOME=/home/u the result is
// /home/u/.local/share/dindolo.
fs::path Files::default_save_dir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return fs::path(xdg) / "dindolo";
  if (const char* home = std::getenv("HOME"); home && *home == '/')
    return fs::path(home) / ".local" / "share" / "dindolo";
  return fs::temp_directory_path() / "dindolo";
}

Files::Files(std::string save_dir, std::string data_dir)
    : save_(save_dir.empty() ? default_save_dir() : fs::path(save_dir)),
      data_(data_dir.empty() ? fs::path(DINDOLO_DATA_DIR) : fs::path(data_dir)) {}

std::optional<std::string> Files::clean(std::string_view game_path) {
  if (game_path.empty() || game_path.front() == '/') return std::nullopt;
  if (game_path.find('\\') != std::string_view::npos || game_path.find('\0') != std::string_view::npos)
    return std::nullopt;
  std::string out;
  size_t start = 0;
  // start equals the size after a trailing slash, which gives one last empty part, skipped like
  // the one between two slashes. "./a//b" yields ".", "a", "" and "b", so out ends as "a/b".
  while (start <= game_path.size()) {
    size_t end = game_path.find('/', start);
    if (end == std::string_view::npos) end = game_path.size();
    const std::string_view part = game_path.substr(start, end - start);
    // The part must be exactly "..", so "..a" passes, while "a/../b" is refused even though it
    // would stay inside the root.
    if (part == "..") return std::nullopt;
    if (!part.empty() && part != ".") {
      if (!out.empty()) out += '/';
      out += part;
    }
    start = end + 1;
  }
  if (out.empty()) return std::nullopt;
  return out;
}

std::optional<fs::path> Files::save_path(std::string_view game_path) const {
  auto rel = clean(game_path);
  if (!rel) return std::nullopt;
  return save_ / *rel;
}

std::optional<fs::path> Files::data_path(std::string_view game_path) const {
  auto rel = clean(game_path);
  if (!rel) return std::nullopt;
  return data_ / *rel;
}

bool Files::exists_in_save(std::string_view game_path) const {
  auto p = save_path(game_path);
  std::error_code ec;
  return p && fs::is_regular_file(*p, ec);
}

std::optional<fs::path> Files::locate(std::string_view game_path) const {
  auto rel = clean(game_path);
  if (!rel) return std::nullopt;
  std::error_code ec;
  for (const fs::path& root : {save_, data_}) {
    fs::path p = root / *rel;
    // Folders do not count, so a folder in the save area does not hide a data file of the same
    // name. With ec, a failed lookup reads as false instead of throwing.
    if (fs::is_regular_file(p, ec)) return p;
  }
  return std::nullopt;
}

std::optional<std::string> Files::read_text(std::string_view game_path) const {
  auto p = locate(game_path);
  return p ? slurp(*p) : std::nullopt;
}

std::optional<std::vector<std::uint8_t>> Files::read_bytes(std::string_view game_path) const {
  auto text = read_text(game_path);
  if (!text) return std::nullopt;
  return std::vector<std::uint8_t>(text->begin(), text->end());
}

std::optional<nlohmann::json> Files::read_json(std::string_view game_path) const {
  auto text = read_text(game_path);
  if (!text) return std::nullopt;
  return json_in::parse(*text, "read_json: \"" + std::string(game_path) + "\"");
}

std::optional<std::string> Files::read_whole(const fs::path& path) { return slurp(path); }

bool Files::atomic_write(const fs::path& target, const void* data, size_t size) {
  return durable::write_file(target, data, size);
}

bool Files::write_text(std::string_view game_path, std::string_view text) const {
  auto p = save_path(game_path);
  if (!p) {
    log_line("write: refused path \"" + std::string(game_path) + "\"");
    return false;
  }
  if (!atomic_write(*p, text.data(), text.size())) {
    log_line("write: could not write \"" + std::string(game_path) + "\"");
    return false;
  }
  return true;
}

bool Files::write_bytes(std::string_view game_path, const std::vector<std::uint8_t>& bytes) const {
  return write_text(game_path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool Files::write_json(std::string_view game_path, const nlohmann::json& value) const {
  return write_text(game_path, value.dump());
}

// Only the save copy can go; when the data tree has the same path, reads find that one again
// afterwards. The result is also false when nothing was there.
bool Files::remove(std::string_view game_path) const {
  auto p = save_path(game_path);
  std::error_code ec;
  return p && fs::remove(*p, ec);
}

bool Files::make_dir(std::string_view game_path) const {
  auto p = save_path(game_path);
  std::error_code ec;
  if (!p) return false;
  fs::create_directories(*p, ec);
  return fs::is_directory(*p, ec);
}

std::vector<std::string> Files::list(std::string_view game_dir) const {
  std::set<std::string> names;
  const auto rel = game_dir.empty() || game_dir == "." ? std::optional<std::string>("") : clean(game_dir);
  if (!rel) return {};
  std::error_code ec;
  for (const fs::path& root : {save_, data_}) {
    // A root without this folder sets ec and is skipped; building the next iterator clears ec, so
    // the second root is still searched.
    for (fs::directory_iterator it(root / *rel, ec), end; !ec && it != end; it.increment(ec))
      names.insert(it->path().filename().string());
  }
  return {names.begin(), names.end()};
}

std::vector<std::string> Files::find(std::string_view game_dir, std::string_view pattern) const {
  std::set<std::string> found;
  const auto rel = game_dir.empty() || game_dir == "." ? std::optional<std::string>("") : clean(game_dir);
  if (!rel) return {};
  const std::string pat(pattern);
  std::error_code ec;
  for (const fs::path& root : {save_, data_}) {
    const fs::path base = root / *rel;
    for (fs::recursive_directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
      if (!it->is_regular_file(ec)) continue;
      if (::fnmatch(pat.c_str(), it->path().filename().c_str(), 0) != 0) continue;
      // Relative to the root and not to base, so the result can go straight into read_text():
      // /s/de/one.ogg under root /s becomes "de/one.ogg", and copies in both roots collapse into
      // one entry.
      found.insert(it->path().lexically_relative(root).generic_string());
    }
  }
  return {found.begin(), found.end()};
}

}  // namespace eng
