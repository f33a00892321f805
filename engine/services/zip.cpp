/*
 * Unpacks a ZIP archive in three stages that must keep their order: list_entries reads and judges
 * the whole directory, copy_entry streams each file into a staging folder, and renames put that
 * folder in the target's place. Entry records carry index, name and declared size from the first
 * stage to the second. One byte budget, taken from the limits, is shared by all the copies. Errors
 * travel as text, and a failure after staging exists removes it again.
 */
#include "engine/services/zip.h"

#include <fstream>
#include <memory>
#include <system_error>
#include <vector>

#include "engine/io/durable.h"
#include "engine/services/files.h"
#include "engine/services/zip_archive.h"

namespace eng::services {
namespace fs = std::filesystem;

namespace {

// What the copy stage needs from the directory, read once so that the name and size that were
// checked are the ones used.
struct Entry {
  uint64_t index;
  std::string name;
  bool folder;
  uint64_t size;  // as the directory declares it
};

ZipResult fail(std::string why) {
  ZipResult r;
  r.error = std::move(why);
  return r;
}

// Checks every entry before anything is written, so a hostile archive writes nothing at all.
ZipResult list_entries(ZipArchive& z, const ZipLimits& limits, std::vector<Entry>& entries) {
  const std::optional<uint64_t> count = z.entry_count();
  if (!count) return fail("cannot count the entries");
  if (*count > limits.max_entries) return fail("too many entries (" + std::to_string(*count) + ")");
  uint64_t total = 0;
  for (uint64_t i = 0; i < *count; ++i) {
    const std::optional<ZipEntryInfo> st = z.entry(i);
    if (!st) return fail("unreadable entry");
    const std::string& name = st->name;
    if (!is_safe_relative_path(name)) return fail("entry name leaves the target: \"" + name + "\"");
    if (st->symlink) return fail("entry is a symbolic link: \"" + name + "\"");
    if (!st->size) return fail("entry without a size: \"" + name + "\"");
    total += *st->size;
    // Each size is tested on its own as well as in the sum, because the addition can wrap: with 10
    // bytes counted and a declared size of 2^64 - 4, total becomes 6, and only the first test
    // refuses it.
    if (*st->size > limits.max_total_bytes || total > limits.max_total_bytes)
      return fail("archive unpacks to more than the size limit");
    entries.push_back({i, name, name.back() == '/', *st->size});
  }
  ZipResult ok;
  ok.ok = true;
  return ok;
}

// On failure a partly written file stays behind; the caller removes the whole staging folder.
bool copy_entry(ZipArchive& z, const Entry& e, const fs::path& out_path, uint64_t& budget,
                std::string& error) {
  std::unique_ptr<ZipEntryReader> in = z.open(e.index, error);
  if (!in) {
    error = "cannot open entry \"" + e.name + "\": " + error;
    return false;
  }
  std::ofstream out(out_path, std::ios::binary | std::ios::trunc);
  if (!out) {
    error = "cannot write " + out_path.string();
    return false;
  }
  char buffer[64 * 1024];
  uint64_t written = 0;
  for (;;) {
    std::string why;
    const int64_t n = in->read(buffer, sizeof buffer, why);
    if (n < 0) {
      error = "corrupt entry \"" + e.name + "\": " + why;
      return false;
    }
    if (n == 0) break;
    // The sizes in the directory may lie: each entry stops at the first byte past its declared size,
    // and the whole archive at its budget.
    if (static_cast<uint64_t>(n) > e.size - written) {
      error = "entry \"" + e.name + "\" holds more than its declared " + std::to_string(e.size) + " bytes";
      return false;
    }
    if (static_cast<uint64_t>(n) > budget) {
      error = "archive unpacks to more than the size limit";
      return false;
    }
    written += static_cast<uint64_t>(n);
    budget -= static_cast<uint64_t>(n);
    out.write(buffer, n);
    if (!out) {
      error = "cannot write " + out_path.string();
      return false;
    }
  }
  // Closing flushes the stream's buffer, so a full disk may show only here. The sync has to
  // follow, or it would miss bytes still held in the stream.
  out.close();
  if (!out || !durable::sync_file(out_path)) {
    error = "cannot write " + out_path.string();
    return false;
  }
  return true;
}
}  // namespace

ZipResult extract_zip(const fs::path& archive, const fs::path& target, const ZipLimits& limits) {
  return extract_zip(archive, target, limits, kDefaultZipReader);
}

ZipResult extract_zip(const fs::path& archive, const fs::path& target, const ZipLimits& limits,
                      ZipReader reader) {
  std::string why;
  std::unique_ptr<ZipArchive> z = open_zip_archive(archive, reader, why);
  if (!z) return fail("not a readable archive: " + why);
  std::vector<Entry> entries;
  ZipResult listed = list_entries(*z, limits, entries);
  if (!listed.ok) return listed;
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  fs::path staging = temporary_sibling(target, "unzip");
  fs::remove_all(staging, ec);
  // create_directories returns false for a folder that already exists, so a staging folder that
  // could not be cleared stops the extraction instead of mixing leftovers with new files.
  if (!fs::create_directories(staging, ec)) return fail("cannot create " + staging.string());

  ZipResult result;
  uint64_t budget = limits.max_total_bytes;
  std::string error;
  bool ok = true;
  for (const Entry& e : entries) {
    fs::path out_path = staging / e.name;
    if (e.folder) {
      fs::create_directories(out_path, ec);
      if (ec) {
        error = "cannot create folder " + e.name;
        ok = false;
        break;
      }
      continue;
    }
    fs::create_directories(out_path.parent_path(), ec);
    if (ec || !copy_entry(*z, e, out_path, budget, error)) {
      // copy_entry sets error on each of its failures, so an empty one means the folder could not
      // be made.
      if (error.empty()) error = "cannot create folder for " + e.name;
      ok = false;
      break;
    }
    ++result.files;
  }
  if (!ok) {
    fs::remove_all(staging, ec);
    return fail(error);
  }
  result.bytes = limits.max_total_bytes - budget;

  // Swap the new tree in; the old one is only removed once the new one stands in its place.
  fs::path old = temporary_sibling(target, "old");
  // symlink_status does not follow links, so a target that is itself a link, even a dangling one,
  // counts as existing and is moved aside.
  bool had_old = fs::exists(fs::symlink_status(target, ec));
  if (had_old) {
    fs::rename(target, old, ec);
    if (ec) {
      fs::remove_all(staging, ec);
      return fail("cannot move the old " + target.string() + " aside");
    }
  }
  if (!durable::rename_durably(staging, target)) {
    std::string why = "cannot move the extraction into place";
    if (had_old) fs::rename(old, target, ec);
    fs::remove_all(staging, ec);
    return fail(why);
  }
  if (had_old) fs::remove_all(old, ec);
  result.ok = true;
  return result;
}

}  // namespace eng::services
