/*
 * Gives a harness an emptied folder under a root named after the process id, writes input files
 * into it and lists what it holds.
 */
#include "fuzz/scratch.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace fuzz {
namespace fs = std::filesystem;

fs::path fresh_scratch(std::string_view harness) {
  // Worked out once per process; the process id keeps fuzzing processes that run side by side from
  // emptying each other's folders.
  static const fs::path root = fs::temp_directory_path() / ("dindolo-fuzz-" + std::to_string(::getpid()));
  const fs::path dir = root / harness;
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir, ec);
  return dir;
}

void write_file(const fs::path& path, Bytes bytes) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> listing(const fs::path& root) {
  std::vector<std::string> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    out.push_back(fs::relative(it->path(), root, ec).string());
  // Directory iteration has no fixed order, and callers compare two listings for equality, so the
  // order is settled here.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace fuzz
