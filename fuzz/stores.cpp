// What the game unpacks or unseals from the save area: voice-pack archives and the protected map.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/io/files.h"
#include "engine/io/protected_map.h"
#include "engine/services/zip.h"
#include "fuzz/harness.h"
#include "fuzz/scratch.h"

namespace fuzz {
namespace fs = std::filesystem;

void protected_map(Bytes b) {
  prepare();
  const auto dir = fresh_scratch("protected_map");
  eng::Files files(dir.string(), (dir / "data").string());
  const eng::ProtectedMap store(files, std::vector<std::uint8_t>(32, 7));
  // A blind fuzzer never forges the tag: odd first bytes feed the file as found, even ones feed the
  // rest as the text inside a genuine seal, which reaches the map reader behind the check.
  if (b.empty() || b[0] % 2 == 1) {
    write_file(dir / "m.map", b);
    (void)store.load("m.map");
    return;
  }
  const std::string plain(text_of(b.subspan(1)));
  const auto sealed = store.seal(plain, std::vector<std::uint8_t>(16, 1));
  write_file(dir / "m.map", sealed);
  auto map = store.load("m.map");
  if (map && !map->is_object()) broken("the store gave something that is not a map");
}

namespace {
void zip_with(Bytes b, eng::services::ZipReader reader, const char* scratch) {
  prepare();
  const auto dir = fresh_scratch(scratch);
  write_file(dir / "area/p.zip", b);
  write_file(dir / "area/out/keep.txt", Bytes(reinterpret_cast<const std::uint8_t*>("kept"), 4));
  const auto before = listing(dir);
  auto r = eng::services::extract_zip(dir / "area/p.zip", dir / "area/out", {64, 1 << 20}, reader);
  const auto after = listing(dir);
  if (!r.ok) {
    if (after != before) broken("a refused archive left something behind");
    return;
  }
  for (const auto& path : after) {
    if (path == "area" || path == "area/p.zip" || path == "area/out") continue;
    if (path.rfind("area/out/", 0) != 0) broken("an archive wrote outside its target: " + path);
    std::error_code ec;
    if (fs::is_symlink(dir / path, ec)) broken("an archive made a symbolic link: " + path);
  }
}
}  // namespace

void zip(Bytes b) {
  zip_with(b, eng::services::ZipReader::libzip, "zip");
}
// The web build's own reader must hold the same line.
void zip_own(Bytes b) {
  zip_with(b, eng::services::ZipReader::own, "zip_own");
}

}  // namespace fuzz
