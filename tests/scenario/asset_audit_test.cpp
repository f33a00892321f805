// The asset audit: the game tours every scene of the shipped tree through the headless runner, pressing
// every button of every screen, and every image or sound it asks for and does not find is a failure.
// The tour is data (tests/scenario/tour/routes.json and one script per route); see the README there.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

extern char** environ;

namespace {
namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kTour = fs::path(DINDOLO_SOURCE_DIR) / "tests/scenario/tour";

std::vector<json> json_lines(const fs::path& p) {
  std::vector<json> out;
  std::ifstream in(p);
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    auto doc = json::parse(line, nullptr, false);
    if (!doc.is_discarded()) out.push_back(std::move(doc));
  }
  return out;
}

json routes() {
  std::ifstream in(kTour / "routes.json");
  auto doc = json::parse(in, nullptr, false);
  return doc.is_discarded() ? json::array() : doc.value("routes", json::array());
}

struct Miss {
  long frame;
  std::string scene, kind, name;
};

struct RouteRun {
  int exit_code = -1;
  bool misses_written = false;
  std::vector<json> scenes;
  std::vector<Miss> misses;

  // The scene on screen during `frame`: the last one entered at or before it.
  std::string scene_at(long frame) const {
    std::string at;
    for (auto& s : scenes)
      if (s.value("frame", -1L) <= frame) at = s.value("scene", "");
    return at;
  }
  std::set<std::string> entered() const {
    std::set<std::string> out;
    for (auto& s : scenes) out.insert(s.value("scene", ""));
    return out;
  }
};

// One route over a fresh save area and the shipped data tree and packs.
RouteRun run_route(const json& route) {
  const std::string name = route.at("name");
  // ctest runs each audit test as its own process, all at once: every process tours in its own folder.
  const fs::path root =
      fs::temp_directory_path() / ("dindolo_asset_audit_" + std::to_string(getpid()) + "_" + name);
  fs::remove_all(root);
  fs::create_directories(root / "save");
  const json seeds = route.value("save", json::object());
  for (auto& [file, text] : seeds.items()) {
    // Seeds are plain file names of the save area's top level.
    if (file.empty() || file.find('/') != std::string::npos || file.front() == '.') {
      ADD_FAILURE() << "route " << name << ": bad save file name \"" << file << "\"";
      continue;
    }
    fs::create_directories((root / "save" / file).parent_path());
    std::ofstream(root / "save" / file, std::ios::binary) << text.get<std::string>();
  }
  std::vector<std::string> args{DINDOLO_GAME_BINARY,
                                "--headless",
                                "--frames",
                                std::to_string(route.at("frames").get<long>()),
                                "--script",
                                (kTour / route.at("script").get<std::string>()).string(),
                                "--save-dir",
                                (root / "save").string(),
                                "--data-dir",
                                DINDOLO_DATA_DIR,
                                "--seed",
                                std::to_string(route.value("seed", 3)),
                                "--clock",
                                route.value("clock", "2026-12-30T10:00:00"),
                                "--platform",
                                route.value("platform", "android"),
                                "--device-language",
                                route.value("device_language", "en"),
                                "--misses",
                                (root / "misses.jsonl").string(),
                                "--scenes",
                                (root / "scenes.jsonl").string(),
                                "--log",
                                (root / "log.jsonl").string()};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  RouteRun run;
  pid_t pid = 0;
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  if (posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&quiet);

  run.scenes = json_lines(root / "scenes.jsonl");
  run.misses_written = fs::exists(root / "misses.jsonl");
  for (auto& m : json_lines(root / "misses.jsonl")) {
    const long frame = m.value("frame", -1L);
    run.misses.push_back({frame, run.scene_at(frame), m.value("kind", ""), m.value("name", "")});
  }
  fs::remove_all(root);
  return run;
}

std::set<std::string> shipped_scenes() {
  std::set<std::string> out;
  const fs::path dir = fs::path(DINDOLO_DATA_DIR) / "scenes";
  if (!fs::is_directory(dir)) return out;
  for (auto& entry : fs::directory_iterator(dir))
    if (entry.path().extension() == ".json") out.insert(entry.path().stem().string());
  return out;
}

// The tour runs once for the whole program: each route is a full game run, all of them side by side.
class AssetAudit : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tour_ = new json(routes());
    runs_ = new std::map<std::string, RouteRun>;
    std::vector<std::pair<std::string, std::future<RouteRun>>> pending;
    for (auto& route : *tour_)
      pending.emplace_back(route.at("name"), std::async(std::launch::async, run_route, std::cref(route)));
    for (auto& [name, run] : pending) (*runs_)[name] = run.get();
  }
  static void TearDownTestSuite() {
    delete runs_;
    delete tour_;
    runs_ = nullptr;
    tour_ = nullptr;
  }
  static json* tour_;
  static std::map<std::string, RouteRun>* runs_;
};
json* AssetAudit::tour_ = nullptr;
std::map<std::string, RouteRun>* AssetAudit::runs_ = nullptr;

TEST_F(AssetAudit, EveryRouteRunsToItsEndAndReachesTheScenesItIsFor) {
  ASSERT_FALSE(tour_->empty()) << "no routes in " << (kTour / "routes.json");
  for (auto& route : *tour_) {
    const std::string name = route.at("name");
    const auto& run = runs_->at(name);
    SCOPED_TRACE("route " + name);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(run.misses_written) << "the runner wrote no miss record";
    const auto entered = run.entered();
    for (const std::string scene : route.value("enters", json::array()))
      EXPECT_TRUE(entered.count(scene))
          << "the route never entered \"" << scene << "\": its taps no longer land where they did";
  }
}

TEST_F(AssetAudit, TheTourEntersEveryShippedScene) {
  const auto scenes = shipped_scenes();
  ASSERT_FALSE(scenes.empty()) << "no scene layouts in " << DINDOLO_DATA_DIR << "/scenes";
  std::set<std::string> entered;
  for (auto& [name, run] : *runs_) entered.merge(run.entered());
  std::vector<std::string> missed;
  for (auto& scene : scenes)
    if (!entered.count(scene)) missed.push_back(scene);
  EXPECT_TRUE(missed.empty()) << "scenes no route enters: " << ::testing::PrintToString(missed)
                              << " (add a route under tests/scenario/tour)";
}

TEST_F(AssetAudit, NothingTheGameAsksForIsMissingFromTheShippedTree) {
  // One line per missing name, with where the tour first met it.
  std::map<std::pair<std::string, std::string>, std::string> missing;
  for (auto& route : *tour_) {
    const std::string name = route.at("name");
    for (auto& m : runs_->at(name).misses) {
      auto& where = missing[{m.kind, m.name}];
      if (where.empty())
        where = "route " + name + ", scene " + m.scene + ", frame " + std::to_string(m.frame);
    }
  }
  std::ostringstream list;
  for (auto& [what, where] : missing)
    list << "\n  " << what.first << " " << what.second << "  (" << where << ")";
  EXPECT_TRUE(missing.empty()) << missing.size() << " assets missing from " << DINDOLO_DATA_DIR << ":"
                               << list.str();
}

// Each scene has a picture in the screenshot set, taken while that scene is on screen.
TEST_F(AssetAudit, EveryShippedSceneHasAScreenshotTakenWhileItIsUp) {
  std::set<std::string> shot;
  for (auto& route : *tour_) {
    const std::string name = route.at("name");
    for (auto& s : route.value("shots", json::array())) {
      const std::string scene = s.at("scene");
      const long frame = s.at("frame");
      EXPECT_EQ(runs_->at(name).scene_at(frame), scene) << "route " << name << ", shot at frame " << frame;
      shot.insert(scene);
    }
  }
  for (auto& scene : shipped_scenes()) EXPECT_TRUE(shot.count(scene)) << "no screenshot of scene " << scene;
}

}  // namespace
