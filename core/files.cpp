#include "core/files.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace game::files {
namespace fs = std::filesystem;
namespace {
fs::path g_save = ".";
fs::path g_data = DINDOLO_DATA_DIR;

// Game paths stay inside their tree: absolute paths and ".." never reach the disk.
std::optional<fs::path> inside(const fs::path& root, const std::string& path) {
  fs::path p = fs::path(path).lexically_normal();
  if (path.empty() || p.is_absolute() || p.has_root_name()) return std::nullopt;
  for (auto& part : p)
    if (part == "..") return std::nullopt;
  return root / p;
}
}  // namespace

void set_roots(const std::string& save, const std::string& data) {
  g_save = save;
  g_data = data;
}

std::string resolve(const std::string& path) {
  std::error_code ec;
  for (auto* root : {&g_save, &g_data}) {
    auto p = inside(*root, path);
    if (p && fs::is_regular_file(*p, ec)) return p->string();
  }
  return "";
}

bool exists(const std::string& path) {
  return !resolve(path).empty();
}

std::optional<std::string> read_bytes(const std::string& path) {
  auto where = resolve(path);
  if (where.empty()) return std::nullopt;
  std::ifstream in(where, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::optional<std::string> read_text(const std::string& path) {
  return read_bytes(path);
}

bool write_text(const std::string& path, const std::string& text) {
  auto p = inside(g_save, path);
  if (!p) return false;
  std::error_code ec;
  fs::create_directories(p->parent_path(), ec);
  auto tmp = p->string() + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << text;
    if (!out.flush()) return false;
  }
  fs::rename(tmp, *p, ec);
  return !ec;
}

bool remove(const std::string& path) {
  auto p = inside(g_save, path);
  std::error_code ec;
  return p && fs::remove(*p, ec);
}

}  // namespace game::files
