#include "engine/services/zip.h"

#include <gtest/gtest.h>

#include "engine/services/files.h"
#include "tests/engine/services/support.h"

namespace eng::services {
namespace {
using namespace svc_test;

TEST(ZipTest, ExtractsFoldersAndReplacesTheOldTarget) {
  TempDir dir;
  make_zip(dir.path() / "p.zip", {{"de/", ""}, {"de/one.ogg", "1"}, {"de/deep/two.ogg", "22"}});
  write_text(dir.path() / "out/stale.txt", "old");
  ZipResult r = extract_zip(dir.path() / "p.zip", dir.path() / "out");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.files, 2u);
  EXPECT_EQ(r.bytes, 3u);
  EXPECT_EQ(files_under(dir.path() / "out"), (std::vector<std::string>{"de/deep/two.ogg", "de/one.ogg"}));
  EXPECT_EQ(read_text(dir.path() / "out/de/deep/two.ogg"), "22");
  EXPECT_EQ(files_under(dir.path()).size(), 3u) << "no staging folder may stay behind";
}

TEST(ZipTest, HostileArchivesAreRefusedWithNothingWritten) {
  struct Case {
    const char* what;
    ZipEntry bad;
  };
  const std::vector<Case> cases = {
      {"parent folder", {"../evil.txt", "x"}},           {"parent folder inside", {"de/../../evil.txt", "x"}},
      {"absolute path", {"/tmp/dindolo-evil.txt", "x"}}, {"drive letter", {"C:evil.txt", "x"}},
      {"backslashes", {"de\\..\\..\\evil.txt", "x"}},    {"symbolic link", {"de/link", "/etc/passwd", true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    fs::create_directories(dir.path() / "area");
    make_zip(dir.path() / "area/p.zip", {{"de/good.ogg", "g"}, c.bad, {"de/after.ogg", "a"}});
    write_text(dir.path() / "area/out/keep.txt", "kept");
    ZipResult r = extract_zip(dir.path() / "area/p.zip", dir.path() / "area/out");
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
    EXPECT_EQ(files_under(dir.path()), (std::vector<std::string>{"area/out/keep.txt", "area/p.zip"}));
    EXPECT_FALSE(fs::exists("/tmp/dindolo-evil.txt"));
  }
}

TEST(ZipTest, LimitsAndBrokenArchives) {
  TempDir dir;
  make_zip(dir.path() / "many.zip", {{"a", "1"}, {"b", "2"}, {"c", "3"}});
  make_zip(dir.path() / "big.zip", {{"a", std::string(5000, 'a')}, {"b", std::string(5000, 'b')}});
  std::string whole = read_text(dir.path() / "big.zip");
  write_text(dir.path() / "truncated.zip", whole.substr(0, whole.size() / 2));
  write_text(dir.path() / "text.zip", "this is not an archive");

  struct Case {
    const char* archive;
    ZipLimits limits;
  };
  const std::vector<Case> cases = {
      {"many.zip", {2, 1 << 20}}, {"big.zip", {10, 9999}}, {"truncated.zip", {}},
      {"text.zip", {}},           {"absent.zip", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.archive);
    ZipResult r = extract_zip(dir.path() / c.archive, dir.path() / "out", c.limits);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(fs::exists(dir.path() / "out"));
  }
  EXPECT_TRUE(extract_zip(dir.path() / "big.zip", dir.path() / "out", {10, 10000}).ok);
}

// Sets the uncompressed size of every entry, in the local headers and the central directory alike,
// as an archive that lies about its sizes would.
void declare_sizes(const fs::path& archive, uint32_t size) {
  std::string bytes = read_text(archive);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xff);
  };
  for (size_t at = 0; at + 46 <= bytes.size(); ++at) {
    if (bytes.compare(at, 4, "PK\x03\x04") == 0) put32(at + 22, size);
    if (bytes.compare(at, 4, "PK\x01\x02") == 0) put32(at + 24, size);
  }
  write_text(archive, bytes);
}

TEST(ZipTest, AnEntryLargerThanItsDeclaredSizeIsRefusedAtItsFirstExtraByte) {
  TempDir dir;
  make_zip(dir.path() / "p.zip", {{"de/zeros.ogg", std::string(1 << 20, '\0')}});
  declare_sizes(dir.path() / "p.zip", 100);
  write_text(dir.path() / "out/keep.txt", "kept");
  ZipResult r = extract_zip(dir.path() / "p.zip", dir.path() / "out");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("declared 100 bytes"), std::string::npos) << r.error;
  EXPECT_EQ(files_under(dir.path()), (std::vector<std::string>{"out/keep.txt", "p.zip"}));
}

TEST(ZipTest, SafeRelativePaths) {
  for (const char* ok : {"a", "de/one.ogg", "de/", "a.b/c..d", "..a"})
    EXPECT_TRUE(is_safe_relative_path(ok)) << ok;
  for (const char* bad : {"", "/", "/a", "..", "../a", "a/..", "a/./b", "a//b", "c:x", "a\\b", "a:b", "a\nb"})
    EXPECT_FALSE(is_safe_relative_path(bad)) << bad;
}

}  // namespace
}  // namespace eng::services
