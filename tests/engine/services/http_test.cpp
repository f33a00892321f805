/*
 * Runs the curl-based client against a loopback server and checks both the events it queues and
 * the files it leaves. A request gets a positive id, or -1 when it is refused outright; after that
 * poll() reports it through events, with status 1 for progress and another status for the end. A
 * final 0 means the exchange completed, even with a 404, and -1 means the transfer failed. The
 * fixture's routes play the awkward servers: slow, cut short, stalled, missing and redirecting.
 */
#include "engine/services/http.h"

#include <gtest/gtest.h>

#include "engine/io/log.h"
#include "tests/engine/services/support.h"

namespace eng::services {
namespace {
using namespace svc_test;

// Serves `body` in pieces so that a client sees several progress steps.
void serve_slowly(httplib::Response& res, std::string body, size_t piece, int pause_ms,
                  LoopbackServer& server, size_t cut_at = std::string::npos) {
  // Taken before the call, because body is moved into the lambda there and its size could no
  // longer be relied on.
  size_t length = body.size();
  res.set_content_provider(length, "application/octet-stream",
                           [body = std::move(body), piece, pause_ms, cut_at, &server](
                               size_t offset, size_t, httplib::DataSink& sink) {
                             // Returning false breaks off the response, which leaves the client
                             // with fewer bytes than Content-Length announced. The stopping()
                             // check lets a test end without waiting for the rest of a slow body.
                             if (offset >= cut_at || server.stopping()) return false;
                             size_t n = std::min(piece, body.size() - offset);
                             // Shortens the last piece so that no byte past cut_at is sent. For
                             // /cut that is 131072 of 262144 bytes, reached after eight pieces of
                             // 16384.
                             if (cut_at != std::string::npos) n = std::min(n, cut_at - offset);
                             std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
                             return sink.write(body.data() + offset, n);
                           });
}

std::string pattern_bytes(size_t n) {
  std::string s(n, '\0');
  // Gives 7, 138, 13, 144 and so on. As 131 is odd, all 256 byte values occur before the pattern
  // repeats, zero bytes and line ends included, so a download handled as text would not match.
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + 7) & 0xff);
  return s;
}

class HttpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_log_to_stderr(false);
    // 256 KiB in pieces of 16 KiB is 16 pieces with 2 ms before each, long enough for several
    // progress events.
    server.http().Get("/body", [this](const httplib::Request&, httplib::Response& res) {
      serve_slowly(res, body, 16 * 1024, 2, server);
    });
    // 64 pieces with 20 ms before each take over a second, which leaves time to cancel in the
    // middle.
    server.http().Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      serve_slowly(res, body, 4 * 1024, 20, server);
    });
    server.http().Get("/cut", [this](const httplib::Request&, httplib::Response& res) {
      serve_slowly(res, body, 16 * 1024, 1, server, body.size() / 2);
    });
    server.http().Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(1000, "application/octet-stream",
                               [this](size_t offset, size_t, httplib::DataSink& sink) {
                                 // Four of the promised 1000 bytes arrive, then nothing for up to
                                 // 3 s (60 waits of 50 ms). The short waits let a stopping server
                                 // leave early.
                                 if (offset == 0) return sink.write("abcd", 4);
                                 for (int i = 0; i < 60 && !server.stopping(); ++i)
                                   std::this_thread::sleep_for(std::chrono::milliseconds(50));
                                 return false;
                               });
    });
    server.http().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("no such file", "text/plain");
    });
    // The client accepts a file URL when asked for one directly, but must not follow a server's
    // redirect to one.
    server.http().Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("file:///etc/hostname");
    });
    // Started last, so that the routes are all in place before a request can arrive.
    server.start();
  }
  void TearDown() override { set_log_to_stderr(true); }

  // Runs the request to its end and returns every event it produced.
  std::vector<nlohmann::json> run(Http& http, int id) {
    // Status 1 is progress, so the loop stops once the latest event has another status, and back()
    // is then the outcome. If pump ends too early, the running() check below reports it.
    std::vector<nlohmann::json> seen;
    pump(
        [&] {
          http.poll();
          for (auto& e : events.drain()) {
            EXPECT_EQ(e.kind, AsyncKind::Http);
            seen.push_back(e.map);
          }
        },
        [&] { return !seen.empty() && seen.back()["status"] != 1; });
    EXPECT_FALSE(http.running(id));
    return seen;
  }

  TempDir save;
  EventQueue events;
  NetworkSwitch network;
  LoopbackServer server;
  std::string body = pattern_bytes(256 * 1024);
};

TEST_F(HttpTest, DownloadReportsProgressInOrderAndRenamesOnSuccess) {
  CurlHttp http(save.path(), events, network);
  // The target is relative to the save directory, and its "dl" folder does not exist yet: the
  // client has to create it.
  int id = http.get_file(server.url("/body"), "dl/body.bin");
  ASSERT_GT(id, 0);
  auto seen = run(http, id);
  ASSERT_GE(seen.size(), 3u) << "expected progress steps before the end";
  long long last = 0;
  for (size_t i = 0; i + 1 < seen.size(); ++i) {
    EXPECT_EQ(seen[i]["status"], 1);
    EXPECT_EQ(seen[i]["id"], id);
    EXPECT_EQ(seen[i]["content_length"], static_cast<long long>(body.size()));
    long long now = seen[i]["size_downloaded"];
    // Strictly greater, starting from 0: a progress event must stand for newly arrived bytes.
    EXPECT_GT(now, last);
    last = now;
  }
  const auto& done = seen.back();
  EXPECT_EQ(done["status"], 0);
  EXPECT_EQ(done["http_status"], 200);
  // The result repeats the relative name from the request, not the full path on disk.
  EXPECT_EQ(done["result"], "dl/body.bin");
  EXPECT_EQ(done["size_downloaded"], static_cast<long long>(body.size()));
  EXPECT_EQ(read_text(save.path() / "dl/body.bin"), body);
  // The target being the sole file shows that no partial download remains beside it.
  EXPECT_EQ(files_under(save.path()), std::vector<std::string>{"dl/body.bin"});
}

TEST_F(HttpTest, FileUrlsReadLikeServers) {
  write_text(save.path() / "src/pack.bin", "local bytes");
  CurlHttp http(save.path(), events, network);
  int id = http.get_file("file://" + (save.path() / "src/pack.bin").string(), "copy.bin");
  auto seen = run(http, id);
  EXPECT_EQ(seen.back()["status"], 0);
  // A local file has no HTTP status of its own; 200 is reported so that callers can treat both
  // kinds of URL alike.
  EXPECT_EQ(seen.back()["http_status"], 200);
  EXPECT_EQ(read_text(save.path() / "copy.bin"), "local bytes");
}

TEST_F(HttpTest, FailuresLeaveTheTargetAsItWas) {
  struct Case {
    const char* what;
    std::string url;
    int status;
    int http_status;
  };
  // The two numbers answer different questions. A 404 is a completed exchange, so its status is 0,
  // and a missing local file is reported the same way. A body that breaks off gives -1 but keeps
  // the 200 already received, and a refused connection has no HTTP status, hence 0.
  const std::vector<Case> cases = {
      {"not found", server.url("/missing"), 0, 404},
      {"body cut short", server.url("/cut"), -1, 200},
      {"stalled server", server.url("/stall"), -1, 200},
      {"refused connection", "http://127.0.0.1:" + std::to_string(closed_port()) + "/x", -1, 0},
      {"missing local file", "file://" + (save.path() / "nothing.zip").string(), 0, 404},
      {"redirect to a local file", server.url("/to-file"), -1, 302},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_text(save.path() / "keep/target.bin", "previous");
    // Short timeouts keep the stalled server from holding up the test.
    CurlHttp http(save.path(), events, network, HttpTimeouts{2, 1, 1});
    int id = http.get_file(c.url, "keep/target.bin");
    ASSERT_GT(id, 0);
    auto seen = run(http, id);
    EXPECT_EQ(seen.back()["status"], c.status);
    EXPECT_EQ(seen.back()["http_status"], c.http_status);
    // Since a 404 also ends with status 0, the presence of "result" is what shows that the file
    // was written.
    EXPECT_FALSE(seen.back().contains("result"));
    EXPECT_EQ(read_text(save.path() / "keep/target.bin"), "previous");
    EXPECT_EQ(files_under(save.path() / "keep"), std::vector<std::string>{"target.bin"});
  }
}

TEST_F(HttpTest, CancelStopsSilentlyAndRemovesThePartialFile) {
  CurlHttp http(save.path(), events, network);
  int id = http.get_file(server.url("/slow"), "slow.bin");
  // Waits for a first event, so that cancel() meets a transfer already under way.
  bool progressed = pump([&] { http.poll(); }, [&] { return !events.empty(); });
  ASSERT_TRUE(progressed);
  // drain() also empties the queue, so anything found in it after the cancel would be a late
  // event.
  EXPECT_EQ(events.drain().back().map["status"], 1);
  EXPECT_TRUE(http.cancel(id));
  EXPECT_FALSE(http.running(id));
  // The id is forgotten after the first cancel, so a second one finds nothing to stop.
  EXPECT_FALSE(http.cancel(id));
  for (int i = 0; i < 20; ++i) http.poll();
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(files_under(save.path()).empty());
}

TEST_F(HttpTest, RefusesPathsOutsideTheSaveAreaAndOtherSchemes) {
  CurlHttp http(save.path(), events, network);
  // "a/../../b" leaves the directory only once its parts are resolved, and "dir/" names no file;
  // both must be refused before a request starts.
  for (const char* file : {"../escape.bin", "/tmp/escape.bin", "a/../../b", "dir/", ""})
    EXPECT_EQ(http.get_file(server.url("/body"), file), -1) << file;
  for (const char* url : {"ftp://127.0.0.1/x", "gopher://127.0.0.1/", "/etc/hostname"})
    EXPECT_EQ(http.get_file(url, "x.bin"), -1) << url;
  EXPECT_EQ(http.active(), 0u);
}

TEST_F(HttpTest, OfflineRequestsFailAtTheNextPoll) {
  network.set_online(false);
  CurlHttp http(save.path(), events, network);
  int id = http.get_file(server.url("/body"), "x.bin");
  ASSERT_GT(id, 0);
  // Being offline does not refuse the request. It gets an id as usual and the failure comes as an
  // event from poll(), so callers handle it like any other failed transfer.
  EXPECT_TRUE(events.empty());
  http.poll();
  auto got = events.drain();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].map["status"], -1);
  EXPECT_EQ(got[0].map["id"], id);
  EXPECT_FALSE(fs::exists(save.path() / "x.bin"));
}

}  // namespace
}  // namespace eng::services
