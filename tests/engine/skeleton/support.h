/*
 * Reads fixtures from the source tree and parses them into atlases and skeletons, and redirects
 * the engine's log into a list that tests can search.
 */
#pragma once
// Shared helpers for the skeleton tests: fixture files and captured log lines.
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/io/log.h"
#include "engine/skeleton/skeleton_data.h"

namespace skeleton_test {

inline std::string fixture_path(const std::string& name) {
  return std::string(DINDOLO_SOURCE_DIR) + "/tests/engine/skeleton/fixtures/" + name;
}

// A file that cannot be opened gives an empty string, so the failure shows up later, in the
// parser.
inline std::string read_fixture(const std::string& name) {
  std::ifstream in(fixture_path(name), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Null when the atlas does not parse; the error text is dropped, and fixture_skeleton hands that
// null on to parse_skeleton.
inline std::shared_ptr<eng::skeleton::Atlas> fixture_atlas(const std::string& name) {
  std::string error;
  auto atlas = eng::skeleton::Atlas::parse(read_fixture(name), error);
  if (!atlas) return nullptr;
  return std::make_shared<eng::skeleton::Atlas>(std::move(*atlas));
}

inline std::shared_ptr<eng::skeleton::SkeletonData> fixture_skeleton(
    const std::string& json, const std::string& atlas = "hero.atlas") {
  return eng::skeleton::parse_skeleton(read_fixture(json), fixture_atlas(atlas), json);
}

// Collects log lines for the lifetime of the object and keeps them off stderr.
class LogCapture {
 public:
  LogCapture() {
    eng::set_log_to_stderr(false);
    // The sink holds `this`, so the destructor must remove it before `lines` goes away.
    eng::set_log_sink([this](std::string_view line) { lines.emplace_back(line); });
  }
  // Resets to no sink rather than to an earlier one, so keep one capture alive at a time.
  ~LogCapture() {
    eng::set_log_sink(nullptr);
    eng::set_log_to_stderr(true);
  }
  bool contains(const std::string& text) const {
    for (const auto& l : lines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> lines;
};

}  // namespace skeleton_test
