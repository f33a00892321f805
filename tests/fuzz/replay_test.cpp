// Every input the fuzzers (or a probe) ever broke a reader with, replayed through its harness: the
// fixtures live in tests/fuzz/crashes/<harness>/, one file per finding.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "fuzz/harness.h"

namespace {
namespace fs = std::filesystem;

const fs::path kCrashes = fs::path(DINDOLO_SOURCE_DIR) / "tests/fuzz/crashes";

std::vector<std::uint8_t> bytes_of(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
}  // namespace

TEST(FuzzReplay, EveryFindingRunsCleanThroughItsHarness) {
  int replayed = 0;
  for (const auto& folder : fs::directory_iterator(kCrashes)) {
    const auto run = fuzz::find(folder.path().filename().string());
    ASSERT_NE(run, nullptr) << "no harness named " << folder.path().filename();
    for (const auto& file : fs::directory_iterator(folder.path())) {
      SCOPED_TRACE(file.path().string());
      const auto bytes = bytes_of(file.path());
      try {
        run(bytes);
      } catch (const std::exception& e) {
        ADD_FAILURE() << "escaped: " << e.what();
      }
      ++replayed;
    }
  }
  EXPECT_GT(replayed, 0);
}

// The smallest inputs reach every harness's early exits.
TEST(FuzzReplay, EveryHarnessTakesEmptyAndTinyInputs) {
  for (const auto& h : fuzz::harnesses()) {
    SCOPED_TRACE(std::string(h.name));
    for (const std::string& input : std::vector<std::string>{"", "\n", "{}", "[", std::string(1, '\0'), "PK\x03\x04"}) {
      const std::vector<std::uint8_t> bytes(input.begin(), input.end());
      h.run(bytes);
    }
  }
}
