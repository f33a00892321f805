// Each JSON document the game reads, with every value replaced in turn by a number, a text, null, an
// array and an object: a blind fuzzer rarely builds these, and a reader that trusts a type throws.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fuzz/harness.h"

namespace {
namespace fs = std::filesystem;
using nlohmann::json;

void every_pointer(const json& j, const json::json_pointer& at, std::vector<json::json_pointer>& out) {
  if (!at.empty()) out.push_back(at);
  if (j.is_object())
    for (auto& [k, v] : j.items()) every_pointer(v, at / k, out);
  if (j.is_array())
    for (size_t i = 0; i < j.size(); ++i) every_pointer(j[i], at / i, out);
}

// Runs the harness over every variant of the document; `wrap` turns the document into its bytes.
void confuse(const std::string& harness, const json& doc, const std::function<std::string(const json&)>& wrap) {
  const auto run = fuzz::find(harness);
  ASSERT_NE(run, nullptr) << harness;
  std::vector<json::json_pointer> pointers;
  every_pointer(doc, json::json_pointer(), pointers);
  ASSERT_FALSE(pointers.empty());
  for (const auto& p : pointers) {
    for (const json& replacement : {json(42), json("text"), json(nullptr), json::array({1}), json::object({{"k", 1}})}) {
      json variant = doc;
      variant[p] = replacement;
      const std::string text = wrap(variant);
      const std::vector<std::uint8_t> bytes(text.begin(), text.end());
      try {
        run(bytes);
      } catch (const std::exception& e) {
        ADD_FAILURE() << harness << " " << p.to_string() << " = " << replacement.dump() << ": " << e.what();
      }
    }
  }
}

std::string dumped(const json& j) { return j.dump(); }

json read_json(const fs::path& p) {
  std::ifstream in(p);
  return json::parse(in);
}
}  // namespace

TEST(TypeConfusion, SaveAreaDocuments) {
  confuse("notifications",
          json::parse(R"({"pending":[{"time":"2026-12-31T11:00:00","title":"Cow","body":"is calling","data":"3"},
                                     {"time":"2026-12-31T12:00:00","title":"Cat","body":"is calling","data":"7"}]})"),
          dumped);
  confuse("remote_config", json::parse(R"({"interval":30,"rate_after":3,"show_rate":true,"name":"x"})"), dumped);
  confuse("config_bin", json::parse(R"({"a":1,"b":[1,2],"c":{"d":"e"}})"), dumped);
  // The protected map's text inside a genuine seal (the harness seals inputs that start with an even byte).
  confuse("protected_map", json::parse(R"({"room_main":true,"rm_pop_it":true})"),
          [](const json& j) { return std::string(1, '\0') + j.dump(); });
}

TEST(TypeConfusion, SceneLayoutsOfTheGame) {
  for (const auto& f : fs::directory_iterator(fs::path(DINDOLO_SOURCE_DIR) / "data/scenes")) {
    SCOPED_TRACE(f.path().filename().string());
    confuse("scene_layout", read_json(f.path()), dumped);
  }
}

TEST(TypeConfusion, ScriptLines) {
  for (const char* line : {R"({"frame":3,"tap":{"x":10,"y":20,"device":1,"hold":4}})", R"({"frame":4,"down":1,"x":10,"y":20})",
                           R"({"frame":5,"key":"space","hold":3})", R"({"frame":6,"pause":true})",
                           R"({"frame":7,"notification":{"type":"get_notification","status":1,"data":"3"}})",
                           R"({"frame":8,"network":false})", R"({"frame":9,"display":[800,600]})",
                           R"({"frame":10,"screenshot":"a.png"})"}) {
    SCOPED_TRACE(line);
    confuse("script", json::parse(line), [](const json& j) { return j.dump() + "\n"; });
  }
}

// The smallest skeleton the art tools made for the data tree, with the atlas of the harness.
TEST(TypeConfusion, ASkeletonOfTheDataTree) {
  fs::path smallest;
  std::uintmax_t size = 0;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(DINDOLO_DATA_DIR, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->path().extension() != ".json" || !fs::exists(fs::path(it->path()).replace_extension(".atlas"))) continue;
    if (smallest.empty() || it->file_size() < size) smallest = it->path(), size = it->file_size();
  }
  if (smallest.empty()) GTEST_SKIP() << "no skeleton in " << DINDOLO_DATA_DIR;
  SCOPED_TRACE(smallest.string());
  confuse("skeleton_json", read_json(smallest), dumped);
}
