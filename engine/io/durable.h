#pragma once
// The one way a file of the save area is written: the bytes go to a temporary beside the target with
// a name no other writer picks ("<name>.tmp-<pid>-<n>"), are flushed to the disk, renamed over the
// target, and the folder is flushed too, so that a power cut leaves the old file or the new one, whole.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string_view>

namespace eng::durable {

// A fresh temporary path beside target: "<name>.<tag>-<pid>-<n>", hidden with a leading dot if asked.
std::filesystem::path temporary_beside(const std::filesystem::path& target, std::string_view tag = "tmp",
                                       bool hidden = false);

// Writes the bytes atomically and durably into an existing folder. False when any step fails, and
// then the temporary is gone and the target untouched.
bool write_file(const std::filesystem::path& target, const void* data, size_t size);
inline bool write_file(const std::filesystem::path& target, std::string_view bytes) {
  return write_file(target, bytes.data(), bytes.size());
}

// Flushes a file written by other means (a stream, a download) / the folder that lists an entry.
bool sync_file(const std::filesystem::path& path);
bool sync_folder(const std::filesystem::path& folder);
// Renames and then flushes the folder of `to`.
bool rename_durably(const std::filesystem::path& from, const std::filesystem::path& to);
// Runs after every file that lands in place: the browser's save area copies itself to IndexedDB then.
void on_written(std::function<void()> listener);

// Removes what interrupted writes left under root ("<name>.<tag>-<pid>-<n>" files and folders of a
// process that no longer runs). Returns how many entries went.
int remove_stale_temporaries(const std::filesystem::path& root);

}  // namespace eng::durable
