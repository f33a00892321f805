#pragma once
// Extraction of a ZIP archive (voice packs, skin bundles) into a folder of the save area.
//
// The archive is refused as a whole when any entry name would leave the target (absolute path, drive
// letter, backslash, "." or ".." component) or is a symbolic link, or when the entry count or the total
// unpacked size exceeds the limits. Entries are unpacked into a temporary sibling folder that replaces
// the target only once every entry is written; a failed extraction leaves the target as it was.
#include <cstdint>
#include <filesystem>
#include <string>

namespace eng::services {

struct ZipLimits {
  uint64_t max_entries = 10000;
  uint64_t max_total_bytes = 512ull << 20;
};

struct ZipResult {
  bool ok = false;
  std::string error;  // why the archive was refused, for the debug log
  uint64_t files = 0;
  uint64_t bytes = 0;
};

// Which reader opens the archive: libzip on the desktop; the web build, which has no libzip, reads
// with its own (zip_reader.cpp), which both builds carry so that tests can hold the two side by side.
enum class ZipReader { libzip, own };
#if DINDOLO_WEB
inline constexpr ZipReader kDefaultZipReader = ZipReader::own;
#else
inline constexpr ZipReader kDefaultZipReader = ZipReader::libzip;
#endif

ZipResult extract_zip(const std::filesystem::path& archive, const std::filesystem::path& target,
                      const ZipLimits& limits = {});
ZipResult extract_zip(const std::filesystem::path& archive, const std::filesystem::path& target,
                      const ZipLimits& limits, ZipReader reader);

}  // namespace eng::services
