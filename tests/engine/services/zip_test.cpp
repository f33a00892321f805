/*
 * Checks ZIP extraction with two readers, mostly by building an archive, damaging it and looking
 * at what is on disk afterwards. A good archive replaces the target folder as a whole, while a
 * refused one must leave the old target untouched or no target at all. Two byte-level helpers
 * patch headers and data in place, relying on the fixed offsets of the ZIP format. The closing
 * tests compare the readers' output directly and pin down which entry names are acceptable.
 */
#include "engine/services/zip.h"

#include <gtest/gtest.h>

#include <random>

#include "engine/services/files.h"
#include "tests/engine/services/support.h"

namespace eng::services {
namespace {
using namespace svc_test;

// Every case runs with libzip and with the reader of the web build: the two must refuse alike.
class ZipTest : public ::testing::TestWithParam<ZipReader> {
 protected:
  ZipResult extract(const fs::path& archive, const fs::path& target, const ZipLimits& limits = {}) {
    return extract_zip(archive, target, limits, GetParam());
  }
};
INSTANTIATE_TEST_SUITE_P(Readers, ZipTest, ::testing::Values(ZipReader::libzip, ZipReader::own),
                         [](const auto& info) { return info.param == ZipReader::libzip ? "libzip" : "own"; });

TEST_P(ZipTest, ExtractsFoldersAndReplacesTheOldTarget) {
  TempDir dir;
  make_zip(dir.path() / "p.zip", {{"de/", ""}, {"de/one.ogg", "1"}, {"de/deep/two.ogg", "22"}});
  write_text(dir.path() / "out/stale.txt", "old");
  ZipResult r = extract(dir.path() / "p.zip", dir.path() / "out");
  ASSERT_TRUE(r.ok) << r.error;
  // The "de/" folder entry is not counted as a file, and the bytes are the unpacked sizes, 1 + 2.
  EXPECT_EQ(r.files, 2u);
  EXPECT_EQ(r.bytes, 3u);
  EXPECT_EQ(files_under(dir.path() / "out"), (std::vector<std::string>{"de/deep/two.ogg", "de/one.ogg"}));
  EXPECT_EQ(read_text(dir.path() / "out/de/deep/two.ogg"), "22");
  // The three files are the archive and the two unpacked ones; stale.txt is gone because the
  // target is replaced, not merged.
  EXPECT_EQ(files_under(dir.path()).size(), 3u) << "no staging folder may stay behind";
}

TEST_P(ZipTest, HostileArchivesAreRefusedWithNothingWritten) {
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
    // The extra level keeps an escape visible: "../evil.txt" from area/out would land in area,
    // which the listing below covers.
    fs::create_directories(dir.path() / "area");
    // Good entries stand on both sides of the bad one, so a reader that writes as it goes would
    // leave good.ogg behind.
    make_zip(dir.path() / "area/p.zip", {{"de/good.ogg", "g"}, c.bad, {"de/after.ogg", "a"}});
    write_text(dir.path() / "area/out/keep.txt", "kept");
    ZipResult r = extract(dir.path() / "area/p.zip", dir.path() / "area/out");
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
    EXPECT_EQ(files_under(dir.path()), (std::vector<std::string>{"area/out/keep.txt", "area/p.zip"}));
    // An absolute path would fall outside the scratch folder, so the listing cannot reveal it and
    // it is looked up by itself.
    EXPECT_FALSE(fs::exists("/tmp/dindolo-evil.txt"));
  }
}

TEST_P(ZipTest, LimitsAndBrokenArchives) {
  TempDir dir;
  make_zip(dir.path() / "many.zip", {{"a", "1"}, {"b", "2"}, {"c", "3"}});
  make_zip(dir.path() / "big.zip", {{"a", std::string(5000, 'a')}, {"b", std::string(5000, 'b')}});
  std::string whole = read_text(dir.path() / "big.zip");
  // The central directory sits at the end of an archive, so cutting off the second half removes
  // it.
  write_text(dir.path() / "truncated.zip", whole.substr(0, whole.size() / 2));
  write_text(dir.path() / "text.zip", "this is not an archive");

  struct Case {
    const char* archive;
    ZipLimits limits;
  };
  // Each limit is passed by one: three entries against 2, and 5000 + 5000 = 10000 unpacked bytes
  // against 9999.
  const std::vector<Case> cases = {
      {"many.zip", {2, 1 << 20}}, {"big.zip", {10, 9999}}, {"truncated.zip", {}},
      {"text.zip", {}},           {"absent.zip", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.archive);
    ZipResult r = extract(dir.path() / c.archive, dir.path() / "out", c.limits);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(fs::exists(dir.path() / "out"));
  }
  // Exactly 10000 bytes is accepted, so the limit is inclusive.
  EXPECT_TRUE(extract(dir.path() / "big.zip", dir.path() / "out", {10, 10000}).ok);
}

// Sets the uncompressed size of every entry, in the local headers and the central directory alike,
// as an archive that lies about its sizes would.
void declare_sizes(const fs::path& archive, uint32_t size) {
  std::string bytes = read_text(archive);
  // ZIP numbers are little-endian: 100 is written as the bytes 64 00 00 00 in hexadecimal.
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xff);
  };
  // A central directory header has 46 fixed bytes, so this bound keeps both the comparison and the
  // write at offset 24 inside the string.
  for (size_t at = 0; at + 46 <= bytes.size(); ++at) {
    // The uncompressed size lies at offset 22 of a local header and 24 of a central one.
    // Signatures are searched for at every byte, so the entry data itself must not contain one.
    if (bytes.compare(at, 4, "PK\x03\x04") == 0) put32(at + 22, size);
    if (bytes.compare(at, 4, "PK\x01\x02") == 0) put32(at + 24, size);
  }
  write_text(archive, bytes);
}

TEST_P(ZipTest, AnEntryLargerThanItsDeclaredSizeIsRefusedAtItsFirstExtraByte) {
  TempDir dir;
  make_zip(dir.path() / "p.zip", {{"de/zeros.ogg", std::string(1 << 20, '\0')}});
  declare_sizes(dir.path() / "p.zip", 100);
  write_text(dir.path() / "out/keep.txt", "kept");
  ZipResult r = extract(dir.path() / "p.zip", dir.path() / "out");
  EXPECT_FALSE(r.ok);
  // The message must name the declared size, which shows that the refusal came from the size check
  // and not from some other error.
  EXPECT_NE(r.error.find("declared 100 bytes"), std::string::npos) << r.error;
  EXPECT_EQ(files_under(dir.path()), (std::vector<std::string>{"out/keep.txt", "p.zip"}));
}

// Flips one byte of the first stored entry's data, or of its local header's name.
void damage(const fs::path& archive, size_t offset_in_entry) {
  std::string bytes = read_text(archive);
  const size_t at = bytes.find("PK\x03\x04");
  // The lengths of the name and the extra field are two-byte little-endian values at offsets 26
  // and 28. Going through unsigned char stops a byte above 127 from being sign-extended.
  const size_t name_len =
      static_cast<unsigned char>(bytes[at + 26]) | static_cast<unsigned char>(bytes[at + 27]) << 8;
  const size_t extra_len =
      static_cast<unsigned char>(bytes[at + 28]) | static_cast<unsigned char>(bytes[at + 29]) << 8;
  // The data follows 30 fixed bytes, the name and the extra field. For "de/one.ogg" with no extra
  // field, an offset of 3 gives 30 + 10 + 0 + 3 = 43 from the header's start.
  const size_t where = offset_in_entry == 0 ? at + 30 : at + 30 + name_len + extra_len + offset_in_entry;
  // Flipping this bit turns the "d" of the local name into "D". The path stays acceptable, so only
  // a comparison with the central directory can expose it.
  bytes[where] = static_cast<char>(bytes[where] ^ 0x20);
  write_text(archive, bytes);
}

TEST_P(ZipTest, DamagedEntriesAndHeadersThatDisagreeAreRefused) {
  struct Case {
    const char* what;
    std::string content;
    size_t flip;  // 0: the local header's name; n: the n-th byte of the entry's data
  };
  const std::vector<Case> cases = {
      {"a stored byte that fails its checksum", "short stored text", 3},
      {"deflated data that fails", std::string(4000, 'z') + "end", 5},
      {"a local name unlike the directory's", "x", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    make_zip(dir.path() / "p.zip", {{"de/one.ogg", c.content}});
    damage(dir.path() / "p.zip", c.flip);
    ZipResult r = extract(dir.path() / "p.zip", dir.path() / "out");
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(fs::exists(dir.path() / "out"));
  }
}

// Damage anywhere in an archive (headers, directory, data) is refused or unpacked inside the target,
// never written elsewhere, never a crash.
TEST_P(ZipTest, RandomDamageStaysInsideTheTarget) {
  TempDir dir;
  make_zip(dir.path() / "good.zip", {{"de/", ""},
                                     {"de/one.ogg", std::string(300, 'x')},
                                     {"de/two.ogg", "2"},
                                     {"de/deep/three.ogg", std::string(5000, 'y') + "z"}});
  const std::string good = read_text(dir.path() / "good.zip");
  // The fixed seed repeats the same damage on each run, so a failing round can be reproduced.
  std::mt19937 rng(21);
  for (int round = 0; round < 400; ++round) {
    std::string bytes = good;
    // Rounds damage one to four bytes in turn: round 0 one, round 3 four, round 4 one again.
    for (int k = 1 + round % 4; k > 0; --k)
      bytes[std::uniform_int_distribution<size_t>(0, bytes.size() - 1)(rng)] = static_cast<char>(rng());
    const fs::path area = dir.path() / ("area" + std::to_string(round));
    write_text(area / "p.zip", bytes);
    // The limits bound the work when damage happens to inflate a size or a count.
    ZipResult r = extract(area / "p.zip", area / "out", {64, 1 << 20});
    for (const auto& name : files_under(area)) {
      SCOPED_TRACE(name);
      EXPECT_TRUE(name == "p.zip" || name.rfind("out/", 0) == 0);
      EXPECT_FALSE(fs::is_symlink(area / name));
    }
    // Success is allowed, since damage may hit a byte that does not matter, but a refusal must
    // leave no target.
    if (!r.ok) {
      EXPECT_FALSE(fs::exists(area / "out"));
    }
    fs::remove_all(area);
  }
}

// Names without the UTF-8 flag that are not UTF-8 are code page 437, as every ZIP tool reads them.
TEST(ZipReaders, OldStyleNamesReadAlike) {
  TempDir dir;
  const fs::path archive = dir.path() / "p.zip";
  int err = 0;
  zip_t* z = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  // libzip does not copy this buffer and reads it when the archive is closed, so it has to live
  // until zip_close.
  static const char content[] = "x";
  zip_source_t* src = zip_source_buffer(z, content, 1, 0);
  // The raw flag stores the name's bytes unconverted. In code page 437, 0x81 is "ü" and 0xE1 is
  // "ß", which gives the name expected below.
  ASSERT_GE(zip_file_add(z, "de/gr\x81n\xe1.ogg", src, ZIP_FL_ENC_RAW), 0);
  zip_close(z);
  ZipResult a = extract_zip(archive, dir.path() / "libzip", {}, ZipReader::libzip);
  ZipResult b = extract_zip(archive, dir.path() / "own", {}, ZipReader::own);
  ASSERT_TRUE(a.ok) << a.error;
  ASSERT_TRUE(b.ok) << b.error;
  EXPECT_EQ(files_under(dir.path() / "own"), files_under(dir.path() / "libzip"));
  EXPECT_EQ(files_under(dir.path() / "own"), (std::vector<std::string>{"de/gr\u00fcn\u00df.ogg"}));
}

// The packs the game ships unpack to the same files, byte for byte, with either reader.
TEST(ZipReaders, ShippedPacksUnpackAlike) {
  int packs = 0;
  for (const auto& entry : fs::directory_iterator(DINDOLO_PACKS_DIR)) {
    if (entry.path().extension() != ".zip") continue;
    SCOPED_TRACE(entry.path().filename().string());
    TempDir dir;
    ZipResult a = extract_zip(entry.path(), dir.path() / "libzip", {}, ZipReader::libzip);
    ZipResult b = extract_zip(entry.path(), dir.path() / "own", {}, ZipReader::own);
    ASSERT_TRUE(a.ok) << a.error;
    ASSERT_TRUE(b.ok) << b.error;
    EXPECT_EQ(a.files, b.files);
    EXPECT_EQ(a.bytes, b.bytes);
    const auto names = files_under(dir.path() / "libzip");
    // Once the two name lists are equal, walking one of them compares every file of both.
    ASSERT_EQ(names, files_under(dir.path() / "own"));
    for (const auto& name : names)
      ASSERT_EQ(read_text(dir.path() / "libzip" / name), read_text(dir.path() / "own" / name)) << name;
    ++packs;
  }
  // Without a minimum, an empty folder would let the test pass with nothing compared.
  EXPECT_GE(packs, 19);
}

TEST(ZipPaths, SafeRelativePaths) {
  // Dots are fine inside a longer segment, as in "c..d" or "..a", and a trailing slash marks a
  // folder.
  for (const char* ok : {"a", "de/one.ogg", "de/", "a.b/c..d", "..a"})
    EXPECT_TRUE(is_safe_relative_path(ok)) << ok;
  // Refused are empty, "." and ".." segments, a leading slash, and a colon, backslash or line
  // break wherever it stands.
  for (const char* bad : {"", "/", "/a", "..", "../a", "a/..", "a/./b", "a//b", "c:x", "a\\b", "a:b", "a\nb"})
    EXPECT_FALSE(is_safe_relative_path(bad)) << bad;
}

}  // namespace
}  // namespace eng::services
