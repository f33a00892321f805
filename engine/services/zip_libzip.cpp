/*
 * Puts libzip behind the ZipArchive and ZipEntryReader interfaces. open_libzip opens the file
 * read-only with consistency checks and hands the handle to a LibzipArchive, whose open gives out
 * a LibzipEntry. Each wrapper owns its libzip handle and releases it in its destructor. An entry
 * reads through the archive, so it must not be read once the archive is gone.
 */
#include <sys/stat.h>
#include <zip.h>

#include "engine/services/zip_archive.h"

namespace eng::services {
namespace {

bool is_symlink_entry(zip_t* z, zip_uint64_t index) {
  zip_uint8_t opsys = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(z, index, 0, &opsys, &attributes) != 0) return false;
  if (opsys != ZIP_OPSYS_UNIX) return false;
  // The upper 16 bits hold the Unix mode: attributes of 0xA1FF0000 give 0xA1FF, whose type bits
  // 0xA000 mark a symbolic link.
  return ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

class LibzipEntry final : public ZipEntryReader {
 public:
  explicit LibzipEntry(zip_file_t* f) : f_(f) {}
  ~LibzipEntry() override { zip_fclose(f_); }
  int64_t read(char* out, size_t n, std::string& why) override {
    const zip_int64_t got = zip_fread(f_, out, n);
    if (got < 0) why = zip_file_strerror(f_);
    return got;
  }

 private:
  zip_file_t* f_;
};

class LibzipArchive final : public ZipArchive {
 public:
  explicit LibzipArchive(zip_t* z) : z_(z) {}
  ~LibzipArchive() override { zip_discard(z_); }

  std::optional<uint64_t> entry_count() override {
    const zip_int64_t n = zip_get_num_entries(z_, 0);
    if (n < 0) return std::nullopt;
    return static_cast<uint64_t>(n);
  }
  std::optional<ZipEntryInfo> entry(uint64_t index) override {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z_, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) return std::nullopt;
    ZipEntryInfo info;
    info.name = st.name;
    // A size that libzip does not mark as valid stays empty, and list_entries then refuses the
    // archive.
    if (st.valid & ZIP_STAT_SIZE) info.size = st.size;
    info.symlink = is_symlink_entry(z_, index);
    return info;
  }
  std::unique_ptr<ZipEntryReader> open(uint64_t index, std::string& why) override {
    zip_file_t* f = zip_fopen_index(z_, index, 0);
    if (!f) {
      why = zip_strerror(z_);
      return nullptr;
    }
    return std::make_unique<LibzipEntry>(f);
  }

 private:
  zip_t* z_;
};

}  // namespace

std::unique_ptr<ZipArchive> open_libzip(const std::filesystem::path& path, std::string& why) {
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
  if (!z) {
    // zip_open reports failure as a bare code, so a temporary zip_error_t supplies the text; why
    // copies it before zip_error_fini frees it.
    zip_error_t ze;
    zip_error_init_with_code(&ze, err);
    why = zip_error_strerror(&ze);
    zip_error_fini(&ze);
    return nullptr;
  }
  return std::make_unique<LibzipArchive>(z);
}

}  // namespace eng::services
