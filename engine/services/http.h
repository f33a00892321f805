#pragma once
// HTTP GET of a URL into a file of the save area, with progress, pumped once per frame.
//
// Each request reports through events whose map holds:
//   "id" request id, "url", "status" (1 while data arrives, 0 when done, below 0 on failure),
//   "http_status" (200 for a file:// read, 404 for a missing file), "content_length" (announced, -1 when
//   unknown), "size_downloaded", and on success "result" (the game path written). A finished transfer
//   with an HTTP error status reports status 0 with that code and writes nothing. Cancelling reports
//   nothing. The body goes to a temporary sibling that is renamed over the target only on success.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/services/events.h"
#include "engine/services/network.h"

namespace eng::services {

struct HttpTimeouts {
  long connect_seconds = 10;
  long stall_seconds = 15;  // a transfer slower than stall_bytes_per_second for this long fails
  long stall_bytes_per_second = 1;
};

class Http {
 public:
  virtual ~Http() = default;
  // Starts a GET into the save-area game path `file`; the result comes as AsyncKind::Http events.
  // Returns the request id, or -1 when the path or the URL's scheme is refused (nothing is started).
  virtual int get_file(const std::string& url, const std::string& file) = 0;
  virtual bool cancel(int id) = 0;
  virtual bool running(int id) const = 0;
  virtual void poll() = 0;
  // A deterministic run holds its next frame while this is false: a backend that cannot wait inside
  // poll() (the browser's) says so until the network has let through what the next poll allows.
  virtual bool ready_for_frame() const { return true; }
};

// What the other services download through: the game's Http, plus downloads reported to a listener
// and a reachability probe. A backend gives its save area and the game's queue to the base.
class Downloader : public Http {
 public:
  using Listener = std::function<void(const nlohmann::json&)>;
  // The game's GET: into the save-area game path `file`, reported on the game's queue with "result"
  // holding that game path.
  int get_file(const std::string& url, const std::string& file) final;
  // A GET into an absolute path chosen by the caller, reported to listener instead of the game's queue.
  virtual int download(const std::string& url, const std::filesystem::path& target, Listener listener) = 0;
  // Whether a server answers at url; `done` runs on the game thread, from a later poll().
  virtual void probe(const std::string& url, std::function<void(bool)> done) = 0;
  // The same answer on the spot, for deterministic runs; nothing from a backend that cannot wait.
  virtual std::optional<bool> probe_now(const std::string&) { return std::nullopt; }

 protected:
  Downloader(std::filesystem::path save_root, EventQueue& events)
      : save_root_(std::move(save_root)), events_(events) {}
  std::filesystem::path save_root_;
  EventQueue& events_;
};

// The desktop backend: the libcurl multi interface (http_curl.cpp).
class CurlHttp final : public Downloader {
 public:
  CurlHttp(std::filesystem::path save_root, EventQueue& events, const NetworkSwitch& network,
           HttpTimeouts timeouts = {});
  ~CurlHttp() override;
  CurlHttp(const CurlHttp&) = delete;
  CurlHttp& operator=(const CurlHttp&) = delete;

  bool cancel(int id) override;
  bool running(int id) const override;
  void poll() override;
  int download(const std::string& url, const std::filesystem::path& target, Listener listener) override;
  // A connection attempt on a thread of its own.
  void probe(const std::string& url, std::function<void(bool)> done) override;
  std::optional<bool> probe_now(const std::string& url) override;

  void set_timeouts(HttpTimeouts timeouts) { timeouts_ = timeouts; }
  // Headless runs: each poll lets every transfer move on by exactly `bytes_per_poll`, waiting for the
  // network when it is slower, and a transfer ends at the poll that lets its last byte through. What
  // the game sees at each frame then follows from the sizes alone, never from the machine's speed.
  // 0 (the default) reports whatever has arrived.
  void set_pace(long long bytes_per_poll) { pace_ = bytes_per_poll; }
  size_t active() const { return transfers_.size(); }

  struct Transfer;  // one running GET; public only for libcurl's C callbacks

 private:
  void finish(Transfer& t, int curl_code);
  void report_progress(Transfer& t, long long shown);

  const NetworkSwitch& network_;
  HttpTimeouts timeouts_;
  void* multi_ = nullptr;
  int next_id_ = 1;
  long long pace_ = 0;
  std::map<int, std::unique_ptr<Transfer>> transfers_;
  std::vector<std::pair<Listener, nlohmann::json>> offline_failures_;
  struct Probe;
  std::vector<std::unique_ptr<Probe>> probes_;
};

// The browser's backend: Emscripten's fetch API (http_web.cpp). The body arrives in memory and is
// written through a temporary file, as on the desktop; file:// URLs are refused.
class FetchHttp final : public Downloader {
 public:
  FetchHttp(std::filesystem::path save_root, EventQueue& events, const NetworkSwitch& network);
  ~FetchHttp() override;
  FetchHttp(const FetchHttp&) = delete;
  FetchHttp& operator=(const FetchHttp&) = delete;

  bool cancel(int id) override;
  bool running(int id) const override;
  void poll() override;
  int download(const std::string& url, const std::filesystem::path& target, Listener listener) override;
  void probe(const std::string& url, std::function<void(bool)> done) override;
  // On the spot the page cannot wait for a server; it answers whether the browser is online.
  std::optional<bool> probe_now(const std::string& url) override;
  // As CurlHttp::set_pace, except that the wait for a slower network happens between frames.
  void set_pace(long long bytes_per_poll) { pace_ = bytes_per_poll; }
  bool ready_for_frame() const override;

  struct Transfer;  // one running GET or probe; public only for the fetch callbacks

 private:
  void finish(Transfer& t);

  const NetworkSwitch& network_;
  int next_id_ = 1;
  long long pace_ = 0;
  std::map<int, std::unique_ptr<Transfer>> transfers_;
  std::vector<std::pair<Listener, nlohmann::json>> early_;
};

// A request that fails before any transfer starts; it is reported at the next poll like any other.
nlohmann::json early_http_failure(int id, const std::string& url, const char* why);

// The test backend: records every request; the test decides what each one answers.
class RecordingHttp final : public Http {
 public:
  struct Request {
    int id;
    std::string url, file;
    bool cancelled = false;
  };
  explicit RecordingHttp(EventQueue& events) : events_(events) {}
  int get_file(const std::string& url, const std::string& file) override;
  bool cancel(int id) override;
  bool running(int id) const override;
  void poll() override {}
  // Posts an event for request id with the given fields merged over "id", "url".
  void answer(int id, nlohmann::json fields);
  const std::vector<Request>& requests() const { return requests_; }

 private:
  EventQueue& events_;
  std::vector<Request> requests_;
};

// True for the schemes the downloads accept: file://, http://, https://.
bool is_download_url(std::string_view url);
bool is_file_url(std::string_view url);

}  // namespace eng::services
