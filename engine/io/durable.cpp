/*
 * Replaces files so that a crash leaves either the old or the new content under the target name.
 * write_file fills a temporary in the same folder, flushes it, renames it over the target and
 * flushes the folder. Temporaries carry their writer's process id in the name, which lets
 * remove_stale_temporaries find those left by processes that are gone, and delete them or put them
 * back.
 */
#include "engine/io/durable.h"

#include <functional>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace eng::durable {
namespace fs = std::filesystem;

namespace {
// write may take only part of the data, so the loop advances by what was accepted. An interrupted
// call is retried; a result of 0 counts as failure, which also keeps the loop from spinning.
bool write_all(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool all_digits(std::string_view s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

struct Temporary {
  long pid = -1;
  std::string tag, target;  // target: the name the temporary stood in for
};

// Parses "<name>.<tag>-<pid>-<n>" (with or without a leading dot) for the tags our writers use.
std::optional<Temporary> parse_temporary(const std::string& name) {
  // Read from the right, since the target's name may itself hold dots and dashes:
  // "my-save.json.tmp-1234-7" gives pid 1234, tag "tmp" and target "my-save.json".
  const size_t last = name.rfind('-');
  if (last == std::string::npos || last == 0 || !all_digits(std::string_view(name).substr(last + 1))) return {};
  const size_t before = name.rfind('-', last - 1);
  if (before == std::string::npos) return {};
  const std::string pid = name.substr(before + 1, last - before - 1);
  // Nine digits fit even a 32-bit long, so stol below cannot throw.
  if (!all_digits(pid) || pid.size() > 9) return {};
  const size_t dot = name.rfind('.', before);
  if (dot == std::string::npos || dot == 0) return {};
  Temporary t{std::stol(pid), name.substr(dot + 1, before - dot - 1), name.substr(0, dot)};
  if (t.tag != "tmp" && t.tag != "part" && t.tag != "unzip" && t.tag != "old") return {};
  if (t.tag == "old" && t.target.front() == '.') t.target.erase(0, 1);  // always a hidden sibling
  if (t.target.empty()) return {};
  return t;
}

// Signal 0 delivers nothing and only tests for existence; EPERM means the process exists but
// belongs to another user.
bool process_runs(long pid) { return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM); }
}  // namespace

// The process id separates processes and the atomic counter separates calls within one. Staying in
// the target's folder keeps the later rename on one file system.
fs::path temporary_beside(const fs::path& target, std::string_view tag, bool hidden) {
  static std::atomic<unsigned> counter{0};
  const std::string name = (hidden ? "." : "") + target.filename().string() + "." + std::string(tag) + "-" +
                           std::to_string(::getpid()) + "-" + std::to_string(counter++);
  return target.parent_path() / name;
}

bool sync_file(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

bool sync_folder(const fs::path& folder) {
  // A bare file name has an empty parent path, which stands for the current folder.
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

namespace {
std::function<void()> g_on_written;
}

void on_written(std::function<void()> listener) {
  g_on_written = std::move(listener);
}

bool rename_durably(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::rename(from, to, ec);
  if (ec) return false;
  sync_folder(to.parent_path());  // the rename stands; a folder that cannot be flushed is no failure
  if (g_on_written) g_on_written();
  return true;
}

bool write_file(const fs::path& target, const void* data, size_t size) {
  std::error_code ec;
  const fs::path tmp = temporary_beside(target);
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = write_all(fd, static_cast<const char*>(data), size);
  // The call stands left of && so that it runs even after a failed write; the same order below
  // makes sure the descriptor is closed.
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  ok = ok && rename_durably(tmp, target);
  if (!ok) fs::remove(tmp, ec);
  return ok;
}

int remove_stale_temporaries(const fs::path& root) {
  std::error_code ec;
  // Paths are collected first and handled afterwards, so the walk never meets a tree that is
  // changing under it.
  std::vector<std::pair<fs::path, Temporary>> stale;
  for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_symlink(ec)) continue;
    auto t = parse_temporary(it->path().filename().string());
    if (!t || process_runs(t->pid)) continue;
    stale.emplace_back(it->path(), *t);
    // A stale folder is removed or restored whole, so its contents are not listed separately.
    if (it->is_directory(ec)) it.disable_recursion_pending();
  }
  int removed = 0;
  for (const auto& [path, t] : stale) {
    // A folder moved aside for its replacement is the only copy while the replacement is missing.
    const fs::path target = path.parent_path() / t.target;
    // symlink_status does not follow links, so even a dangling link at the target counts as
    // present.
    if (t.tag == "old" && !fs::exists(fs::symlink_status(target, ec))) {
      if (rename_durably(path, target)) ++removed;
      continue;
    }
    // On failure remove_all returns the largest value of its type, which passes the > 0 test, so
    // ec is checked as well.
    if (fs::remove_all(path, ec) > 0 && !ec) ++removed;
  }
  return removed;
}

}  // namespace eng::durable
