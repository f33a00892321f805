/*
 * Exercises the desktop remote config and analytics backends against files in a temporary
 * directory and a loopback HTTP server. Config values start from a defaults text; a successful
 * fetch replaces them and is stored, so that a later instance on the same directory starts from
 * it. The outcome of a fetch arrives as an event while the HTTP client and the config are being
 * polled. Analytics reports go to a records sink and a local file with one JSON object per line,
 * and also to an endpoint in batches when one is given.
 */
#include <gtest/gtest.h>

#include "engine/io/log.h"
#include "engine/io/records.h"
#include "engine/services/analytics.h"
#include "engine/services/remote_config.h"
#include "tests/engine/services/support.h"

namespace eng::services {
namespace {
using namespace svc_test;

// The text is a flat list of key;value pairs, so these five parts make two entries and the last
// key, having no value, is dropped.
TEST(RemoteConfigTest, DefaultsText) {
  auto d = parse_config_defaults("random_mod;0;speed;1.5;dangling");
  EXPECT_EQ(d.size(), 2u);
  EXPECT_EQ(d["random_mod"], "0");
  EXPECT_EQ(d["speed"], "1.5");
  EXPECT_TRUE(parse_config_defaults("").empty());
  // Numbers, numeric text (spaces around it allowed) and booleans convert; anything else gives no
  // value instead of 0, so a bad entry can be told from a real zero.
  for (auto [value, expected] :
       std::vector<std::pair<nlohmann::json, std::optional<double>>>{{2, 2.0},
                                                                     {"2", 2.0},
                                                                     {" 3.5 ", 3.5},
                                                                     {true, 1.0},
                                                                     {"two", std::nullopt},
                                                                     {nullptr, std::nullopt},
                                                                     {nlohmann::json::array(), std::nullopt},
                                                                     {"", std::nullopt}})
    EXPECT_EQ(config_number(value), expected) << value.dump();
}

class RemoteConfigFetch : public ::testing::Test {
 protected:
  void SetUp() override { set_log_to_stderr(false); }
  void TearDown() override { set_log_to_stderr(true); }
  // Polls until the fetch-complete event and returns its "fetch" value.
  int fetch(RemoteConfig& config) {
    // -1 means that no event has come yet; it differs from both outcomes, 1 and 0. If pump ends
    // without an event, the -1 is returned and the caller's comparison fails.
    int result = -1;
    pump(
        [&] {
          http.poll();
          config.poll();
          for (auto& e : events.drain()) {
            EXPECT_EQ(e.kind, AsyncKind::Extension);
            EXPECT_EQ(e.map["id"], "remote_config");
            result = e.map["fetch"];
          }
        },
        [&] { return result != -1; });
    return result;
  }
  // Members are destroyed in reverse order, so http goes before the queue, the network switch and
  // the directory it was built with. Keep it last.
  TempDir save;
  EventQueue events;
  NetworkSwitch network;
  CurlHttp http{save.path(), events, network};
};

TEST_F(RemoteConfigFetch, FileFetchReplacesTheDefaultAndIsKeptForLaterRuns) {
  write_text(save.path() / "remote.json", R"({"random_mod": 2, "other": "7"})");
  {
    // The inner scope ends this instance before another opens the same directory, as a restart of
    // the game would.
    DesktopRemoteConfig config(save.path(), (save.path() / "remote.json").string(), http, events);
    config.init("random_mod;0");
    EXPECT_EQ(config.number("random_mod"), 0.0) << "the default until the fetch completes";
    EXPECT_EQ(fetch(config), 1);
    EXPECT_EQ(config.number("random_mod"), 2.0);
    EXPECT_EQ(config.number("other"), 7.0);
    EXPECT_EQ(config.number("absent"), std::nullopt);
  }
  // With no source given and a default of 0, the 2 read below can come only from what the first
  // instance stored.
  DesktopRemoteConfig offline(save.path(), "", http, events);
  offline.init("random_mod;0");
  EXPECT_EQ(offline.number("random_mod"), 2.0) << "the stored value of the last fetch";
  for (int i = 0; i < 5; ++i) offline.poll();
  EXPECT_TRUE(events.empty()) << "nothing to fetch from: no event";
}

TEST_F(RemoteConfigFetch, FailedFetchesKeepThePreviousValues) {
  write_text(save.path() / "broken.json", "{not json");
  LoopbackServer server;
  // The value is sent as text on purpose: number() still has to give 5.0.
  server.http().Get("/config.json", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"random_mod": "5"})", "application/json");
  });
  server.start();

  // One good fetch puts 5 into the store; the failing fetches below must leave it there.
  DesktopRemoteConfig from_server(save.path(), server.url("/config.json"), http, events);
  from_server.init("random_mod;0");
  EXPECT_EQ(fetch(from_server), 1);
  EXPECT_EQ(from_server.number("random_mod"), 5.0);

  // The sources fail in three ways: content that does not parse, a file that does not exist and a
  // path the server has no route for. Each gets a new instance, so its 5 must come from disk; a 0
  // would mean that the failure had wiped the store and the default showed through.
  for (std::string source : {(save.path() / "broken.json").string(), (save.path() / "absent.json").string(),
                             server.url("/missing.json")}) {
    SCOPED_TRACE(source);
    DesktopRemoteConfig config(save.path(), source, http, events);
    config.init("random_mod;0");
    EXPECT_EQ(fetch(config), 0);
    EXPECT_EQ(config.number("random_mod"), 5.0);
  }
  // Neither the good fetch nor the failed ones may leave their download file behind.
  EXPECT_FALSE(fs::exists(save.path() / ".remote_config.download"));
}

class AnalyticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_log_to_stderr(false);
    // The sink captures this fixture, so TearDown has to clear it before the fixture is destroyed.
    records::set_sink(records::Channel::Events, [this](const nlohmann::json& r) { recorded.push_back(r); });
  }
  void TearDown() override {
    records::clear_sinks();
    set_log_to_stderr(true);
  }
  TempDir save;
  std::vector<nlohmann::json> recorded;
};

// parse throws on a blank or malformed line, so a half-written record fails the test instead of
// being skipped.
std::vector<nlohmann::json> json_lines(const fs::path& file) {
  std::vector<nlohmann::json> out;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
  return out;
}

TEST_F(AnalyticsTest, ReportsGoToRecordsAndTheLocalFileWithTheExactText) {
  // The frame number is global to records and is stamped on each report, so it is fixed here for
  // the comparisons below.
  records::set_frame(12);
  {
    // The file is read after this scope has destroyed the instance, so the result does not depend
    // on when lines are flushed.
    DesktopAnalytics analytics(save.path());
    analytics.report("session");
    analytics.report("Telephone", R"({"Function":{"Call":"ring"}})");
    analytics.report("x", R"({"5":""})");
  }
  ASSERT_EQ(recorded.size(), 3u);
  // Comparing the whole object also shows that a report without parameters has no "params" key at
  // all.
  EXPECT_EQ(recorded[0], (nlohmann::json{{"frame", 12}, {"name", "session"}}));
  // The parameters stay the exact text that was passed in; they are not parsed into a nested
  // object.
  EXPECT_EQ(recorded[1]["params"], R"({"Function":{"Call":"ring"}})");
  auto lines = json_lines(save.path() / "analytics.jsonl");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_FALSE(lines[0].contains("params"));
  EXPECT_EQ(lines[1]["name"], "Telephone");
  EXPECT_EQ(lines[1]["params"], R"({"Function":{"Call":"ring"}})");
  EXPECT_EQ(lines[2]["frame"], 12);
}

// The local copy turns over at 4 MiB, at a start and while reports come in, keeping one older file.
TEST_F(AnalyticsTest, TheLocalFileTurnsOverInsteadOfGrowing) {
  // Exactly 4 MiB (4 << 20 = 4194304 bytes) already counts as full, so this content must move to
  // the older file.
  write_text(save.path() / "analytics.jsonl", std::string(4 << 20, '\n'));
  {
    DesktopAnalytics analytics(save.path());
    analytics.report("first");
  }
  EXPECT_EQ(fs::file_size(save.path() / "analytics.1.jsonl"), 4u << 20);
  // json_lines would throw on the blank filler lines, so a count of 1 also shows that the new file
  // started empty.
  ASSERT_EQ(json_lines(save.path() / "analytics.jsonl").size(), 1u);
  {
    DesktopAnalytics analytics(save.path());
    const std::string params(4000, 'p');
    // 1100 reports of over 4000 bytes each make more than 4400000 bytes, past the 4194304 limit,
    // so the file turns over in the middle of the loop.
    for (int i = 0; i < 1100; ++i) analytics.report("many", params);
  }
  EXPECT_LT(fs::file_size(save.path() / "analytics.jsonl"), 4u << 20);
  // The older file may pass the limit by the report that filled it; 8000 leaves room for one line
  // of 4000 characters and its wrapping.
  EXPECT_LT(fs::file_size(save.path() / "analytics.1.jsonl"), (4u << 20) + 8000);
  EXPECT_FALSE(fs::exists(save.path() / "analytics.2.jsonl"));
}

TEST_F(AnalyticsTest, BatchesArePostedWithTheKeyThatNeverReachesTheDisk) {
  // The handler runs on a server thread, so the lists it fills are guarded by this mutex.
  std::mutex mutex;
  std::vector<nlohmann::json> bodies;
  std::vector<std::string> auth;
  LoopbackServer server;
  server.http().Post("/collect", [&](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mutex);
    bodies.push_back(nlohmann::json::parse(req.body));
    auth.push_back(req.get_header_value("Authorization"));
    res.status = 204;
  });
  server.start();
  const std::string key = "k3y-from-settings";
  {
    AnalyticsEndpoint endpoint{server.url("/collect"), key, 2, std::chrono::milliseconds(20)};
    DesktopAnalytics analytics(save.path(), endpoint);
    for (int i = 0; i < 5; ++i) analytics.report("e" + std::to_string(i), "{}");
    // The empty step shows that posting needs no polling by the game. Waiting inside the scope
    // lets all five go out before the destructor runs.
    EXPECT_TRUE(pump([] {}, [&] { return analytics.posted() == 5; }));
  }
  std::vector<std::string> names;
  for (const auto& b : bodies)
    for (const auto& e : b["events"]) names.push_back(e["name"]);
  // Flattening the batches keeps the check independent of how reports were grouped, while their
  // order across batches still counts.
  EXPECT_EQ(names, (std::vector<std::string>{"e0", "e1", "e2", "e3", "e4"}));
  for (const auto& a : auth) EXPECT_EQ(a, "Bearer " + key);
  EXPECT_EQ(read_text(save.path() / "analytics.jsonl").find(key), std::string::npos);
}

TEST_F(AnalyticsTest, AnUnreachableEndpointNeverHoldsUpTheGame) {
  AnalyticsEndpoint endpoint{
      "http://127.0.0.1:" + std::to_string(closed_port()) + "/c", "", 1, std::chrono::milliseconds(10), 1, 3};
  DesktopAnalytics analytics(save.path(), endpoint);
  for (int i = 0; i < 10; ++i) analytics.report("r");
  // At least seven of the ten reports are given up and none is posted, yet the local file holds
  // all ten: it does not depend on delivery.
  EXPECT_TRUE(pump([] {}, [&] { return analytics.dropped() >= 7; }));
  EXPECT_EQ(analytics.posted(), 0u);
  EXPECT_EQ(json_lines(save.path() / "analytics.jsonl").size(), 10u);
}

TEST_F(AnalyticsTest, RecordingBackendKeepsEveryReport) {
  // This backend keeps the reports in memory and still feeds the records sink, hence a count of 2
  // in both places.
  RecordingAnalytics analytics;
  analytics.report("a");
  analytics.report("b", "{\"k\":\"v\"}");
  ASSERT_EQ(analytics.reports.size(), 2u);
  EXPECT_EQ(analytics.reports[1].params, "{\"k\":\"v\"}");
  EXPECT_EQ(recorded.size(), 2u);
}

}  // namespace
}  // namespace eng::services
