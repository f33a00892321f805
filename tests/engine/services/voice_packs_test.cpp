/*
 * Drives the voice pack service through downloads, failures, cancelling and folder listing,
 * against a loopback server or a local folder. A request gets an immediate JSON reply, and the
 * outcome of a started download follows later as events once the HTTP client and the service are
 * polled. Each test then compares the replies and events with the files left in the save folder.
 * The fixture owns the queue, the network switch and the HTTP client that the services of a test
 * share.
 */
#include "engine/services/voice_packs.h"

#include <gtest/gtest.h>

#include "engine/io/log.h"
#include "tests/engine/services/support.h"

namespace eng::services {
namespace {
using namespace svc_test;

class VoicePacksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_log_to_stderr(false);
    make_zip(packs.path() / "de.zip", {{"de/one.ogg", noise(40000, 1)}, {"de/two.ogg", noise(40000, 2)}});
    // Unpacked in the save folder, this entry would climb two levels from fr/ and land beside the
    // save folder, where the failure test looks for it.
    make_zip(packs.path() / "fr.zip", {{"fr/../../escape.ogg", "x"}});
    // This pack has no ru/ folder inside, so the service has to supply one.
    make_zip(packs.path() / "ru.zip", {{"one.ogg", "flat"}});
    server.http().Get(R"(/packs/(\w+)\.zip)", [this](const httplib::Request& req, httplib::Response& res) {
      ++requests;
      std::string path = (packs.path() / (req.matches[1].str() + ".zip")).string();
      // The file is looked up at request time, which is why pl.zip can be created after the server
      // has started.
      if (!fs::exists(path)) {
        res.status = 404;
        return;
      }
      auto body = std::make_shared<std::string>(read_text(path));
      // The response still announces the full size, so for "pl" the client sees a body that ends
      // early.
      size_t cut = req.matches[1] == "pl" ? body->size() / 2 : body->size();
      res.set_content_provider(
          body->size(), "application/zip", [this, body, cut](size_t offset, size_t, httplib::DataSink& sink) {
            // Returning false breaks off the response, both at the cut and when the fixture is
            // being torn down.
            if (offset >= cut || server.stopping()) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(slow_ms));
            // At most 8192 bytes go out per call, after a pause of slow_ms. The "de" pack of a
            // little over 80000 bytes thus takes about ten calls, enough for several progress
            // reports.
            return sink.write(body->data() + offset, std::min<size_t>(8192, cut - offset));
          });
    });
    server.start();
    // Polish is served cut in half.
    make_zip(packs.path() / "pl.zip", {{"pl/one.ogg", noise(30000, 3)}});
  }
  void TearDown() override { set_log_to_stderr(true); }

  std::unique_ptr<DesktopVoicePacks> service(const std::string& source) {
    return std::make_unique<DesktopVoicePacks>(save.path(), source, http, events, network);
  }
  // Pumps until the service reports the end of a download; returns the statuses seen, in order.
  std::vector<nlohmann::json> until_end(DesktopVoicePacks& packs_service) {
    std::vector<nlohmann::json> seen;
    // Any status other than "download" counts as the end. The result of pump is dropped, so after
    // a timeout the list may be empty or end in "download", and callers have to check it.
    pump(
        [&] {
          http.poll();
          packs_service.poll();
          for (auto& e : events.drain()) {
            EXPECT_EQ(e.kind, AsyncKind::Extension);
            EXPECT_EQ(e.map["id"], "remote_assets");
            seen.push_back(e.map);
          }
        },
        [&] { return !seen.empty() && seen.back()["status"] != "download"; });
    return seen;
  }

  // The HTTP client is built from the save folder, the queue and the switch, so those must stay
  // declared before it.
  TempDir save, packs;
  EventQueue events;
  NetworkSwitch network;
  CurlHttp http{save.path(), events, network, HttpTimeouts{2, 2, 1}};
  LoopbackServer server;
  std::atomic<int> requests{0};
  int slow_ms = 2;
};

TEST_F(VoicePacksTest, DownloadsWithProgressAndInstallsThePack) {
  auto packs_service = service(server.url("/packs"));
  EXPECT_EQ(packs_service->local_config_id(), "");
  EXPECT_EQ(packs_service->check("de"), R"({"r":"missing"})");
  auto start = nlohmann::json::parse(packs_service->download("de"));
  EXPECT_EQ(start["r"], "start");

  auto seen = until_end(*packs_service);
  ASSERT_GE(seen.size(), 2u);
  long long total = static_cast<long long>(fs::file_size(packs.path() / "de.zip"));
  long long last = 0;
  // The last element is the closing status, so the loop stops one short of it.
  for (size_t i = 0; i + 1 < seen.size(); ++i) {
    EXPECT_EQ(seen[i]["status"], "download");
    EXPECT_EQ(seen[i]["total_size"], total);
    // Progress must rise strictly: a repeated byte count fails as well as a falling one.
    EXPECT_GT(seen[i]["downloaded_size"].get<long long>(), last);
    last = seen[i]["downloaded_size"];
  }
  EXPECT_EQ(last, total);
  EXPECT_EQ(seen.back()["status"], "complete");

  EXPECT_EQ(packs_service->check("de"), R"({"r":"ready"})");
  EXPECT_EQ(read_text(save.path() / "de/one.ogg"), noise(40000, 1));
  EXPECT_EQ(packs_service->find_start("./"), "de");
  EXPECT_EQ(packs_service->find_next(), "");
  EXPECT_EQ(packs_service->local_config_id(), server.url("/packs"));
  EXPECT_EQ(packs_service->download("de"), R"({"r":"ready"})");
  // The second download call was answered from the installed pack, without another request to the
  // server.
  EXPECT_EQ(requests, 1);
}

TEST_F(VoicePacksTest, FailedDownloadsReportErrorAndInstallNothing) {
  struct Case {
    const char* code;
    const char* why;
  };
  for (const Case& c :
       {Case{"nl", "not on the server"}, Case{"pl", "cut short"}, Case{"fr", "hostile entry"}}) {
    SCOPED_TRACE(c.why);
    auto packs_service = service(server.url("/packs"));
    // Even a pack the server lacks begins with "start", because the failure is known only once the
    // response arrives.
    EXPECT_EQ(nlohmann::json::parse(packs_service->download(c.code))["r"], "start");
    auto seen = until_end(*packs_service);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back()["status"], "error");
    EXPECT_EQ(packs_service->check(c.code), R"({"r":"missing"})");
    // The listing is recursive, so a leftover archive, marker or partly unpacked file would show
    // up here.
    EXPECT_TRUE(files_under(save.path()).empty());
    EXPECT_FALSE(fs::exists(save.path().parent_path() / "escape.ogg"));
  }
}

TEST_F(VoicePacksTest, CancelInTheMiddleLeavesNoHalfInstalledPack) {
  // About 30 ms per chunk leaves time to cancel while the transfer is still running.
  slow_ms = 30;
  auto packs_service = service(server.url("/packs"));
  packs_service->download("de");
  EXPECT_EQ(packs_service->download("ru"), R"({"r":"busy"})");
  bool progressed = pump([&] { http.poll(); }, [&] { return !events.empty(); });
  ASSERT_TRUE(progressed);
  // Progress queued so far is thrown away, so that the next drain can hold nothing but the cancel
  // event.
  events.drain();
  packs_service->cancel();
  EXPECT_FALSE(packs_service->downloading());
  auto got = events.drain();
  // The event must be queued by cancel itself, as nothing is polled in between.
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].map["status"], "cancel");
  // Further polls give the abandoned transfer a chance to report or install something, and it must
  // do neither.
  for (int i = 0; i < 30; ++i) {
    http.poll();
    packs_service->poll();
  }
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(packs_service->check("de"), R"({"r":"missing"})");
  EXPECT_TRUE(files_under(save.path()).empty());
}

TEST_F(VoicePacksTest, FlatPacksAndLocalSources) {
  auto packs_service = service("file://" + packs.path().string());
  EXPECT_TRUE(packs_service->network_available());
  auto start = nlohmann::json::parse(packs_service->download("ru"));
  EXPECT_EQ(start["r"], "start");
  // With a local source the size is already known in the first reply.
  EXPECT_EQ(start["size"], static_cast<long long>(fs::file_size(packs.path() / "ru.zip")));
  EXPECT_EQ(until_end(*packs_service).back()["status"], "complete");
  EXPECT_EQ(read_text(save.path() / "ru/one.ogg"), "flat");
  // A local folder can tell at once that a pack is absent, whereas over HTTP the same lack shows
  // up as a later error event.
  EXPECT_EQ(packs_service->download("ko"), R"({"r":"not_found"})");
}

TEST_F(VoicePacksTest, UnknownCodesNeverReachAPath) {
  auto packs_service = service(server.url("/packs"));
  // Codes are matched whole and by case, so a path that would resolve to a valid folder, such as
  // "en/../de", is still unknown.
  for (const char* code : {"../de", "xx", "DE", "de/..", "", "en/../de", "ja"}) {
    EXPECT_EQ(packs_service->download(code), R"({"r":"not_found"})") << code;
    EXPECT_EQ(packs_service->check(code), R"({"r":"missing"})") << code;
  }
  // English counts as ready with nothing installed.
  EXPECT_EQ(packs_service->check("en"), R"({"r":"ready"})");
  EXPECT_EQ(packs_service->download("en"), R"({"r":"ready"})");
  EXPECT_EQ(requests, 0);
  EXPECT_EQ(language_codes().size(), 20u);
  EXPECT_TRUE(is_language_code("in"));
  EXPECT_FALSE(is_language_code("id"));
}

TEST_F(VoicePacksTest, OfflineAndUnreachableSources) {
  auto local = service("file://" + packs.path().string());
  network.set_online(false);
  EXPECT_FALSE(local->network_available());
  // The switch applies to local folders too, although no network is needed to read them.
  EXPECT_EQ(local->download("de"), R"({"r":"error"})");
  network.set_online(true);
  EXPECT_TRUE(local->network_available());

  auto missing_dir = service("file://" + (packs.path() / "nowhere").string());
  EXPECT_FALSE(missing_dir->network_available());

  auto reachable = service(server.url("/packs"));
  auto refused = service("http://127.0.0.1:" + std::to_string(closed_port()) + "/packs");
  // The probe runs off the game thread; its answer arrives through the downloader's poll within a
  // bounded wait.
  EXPECT_TRUE(pump([&] { http.poll(); }, [&] { return reachable->network_available(); }, 400));
  // The condition is never true, so all 40 steps run, at least 200 ms in total. That gives the
  // refused connection time to be noticed before the negative check.
  pump([&] { http.poll(); }, [] { return false; }, 40);
  EXPECT_FALSE(refused->network_available());
}

TEST_F(VoicePacksTest, ListingSkipsHalfInstalledFolders) {
  write_text(save.path() / "es/one.ogg", "no marker: an interrupted install");
  write_text(save.path() / "it/.installed", "{}");
  // The marker alone is not enough: "zz" is no language code, so the listing must pass over it.
  write_text(save.path() / "zz/.installed", "{}");
  auto packs_service = service(server.url("/packs"));
  packs_service->scan();
  EXPECT_EQ(packs_service->find_start("./"), "it");
  EXPECT_EQ(packs_service->find_next(), "");
  EXPECT_EQ(packs_service->find_start("../"), "");
  EXPECT_EQ(packs_service->check("es"), R"({"r":"missing"})");
}

}  // namespace
}  // namespace eng::services
