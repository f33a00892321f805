#pragma once
// The read side of a ZIP archive, as extract_zip uses it, with one implementation per reader.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/services/zip.h"

namespace eng::services {

struct ZipEntryInfo {
  std::string name;
  std::optional<uint64_t> size;  // unpacked, as the central directory declares it
  bool symlink = false;
};

class ZipEntryReader {
 public:
  virtual ~ZipEntryReader() = default;
  // Up to n unpacked bytes; 0 at the end; -1 (and why) when the entry is damaged, its checksum included.
  virtual int64_t read(char* out, size_t n, std::string& why) = 0;
};

class ZipArchive {
 public:
  virtual ~ZipArchive() = default;
  virtual std::optional<uint64_t> entry_count() = 0;
  virtual std::optional<ZipEntryInfo> entry(uint64_t index) = 0;
  virtual std::unique_ptr<ZipEntryReader> open(uint64_t index, std::string& why) = 0;
};

// Null (and why) when the file is not an archive the reader accepts.
std::unique_ptr<ZipArchive> open_zip_archive(const std::filesystem::path& path, ZipReader reader,
                                             std::string& why);
std::unique_ptr<ZipArchive> open_own_zip(const std::filesystem::path& path, std::string& why);
#if !DINDOLO_WEB
std::unique_ptr<ZipArchive> open_libzip(const std::filesystem::path& path, std::string& why);
#endif

}  // namespace eng::services
