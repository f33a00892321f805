/*
 * Runs downloads on one libcurl multi handle that advances only inside poll(), and probes on
 * threads of their own. Each download writes to a temporary file; finish() either renames it over
 * the target or removes it, then tells the listener. Requests that fail before starting wait in
 * offline_failures_, so their listeners also hear from poll(). Listeners and probe callbacks run
 * inside poll() and may start or cancel requests, which is why containers are emptied or copied
 * before they are called.
 */
#include <curl/curl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <system_error>
#include <thread>

#include "engine/io/durable.h"
#include "engine/io/log.h"
#include "engine/services/files.h"
#include "engine/services/http.h"

namespace eng::services {
namespace fs = std::filesystem;

namespace {
struct CurlGlobal {
  CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};
// The function-local static makes the global setup run once, even when several threads arrive
// together.
void ensure_curl() {
  static CurlGlobal once;
}

// A connection to the server, nothing sent: does anyone answer there?
bool connects(const std::string& url) {
  // The call blocks its thread until the connection succeeds or fails, with a connect timeout of 3
  // seconds.
  ensure_curl();
  CURL* easy = curl_easy_init();
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_CONNECT_ONLY, 1L);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 3L);
  // Probes run off the game thread, so libcurl must not use signals for its timeouts.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  const bool ok = curl_easy_perform(easy) == CURLE_OK;
  curl_easy_cleanup(easy);
  return ok;
}
}  // namespace

// Shared between the probe's thread and poll(): the thread writes the two atomics, and the
// callback is touched by the game thread alone.
struct CurlHttp::Probe {
  std::thread thread;
  std::atomic<bool> done{false};
  std::atomic<bool> reachable{false};
  std::function<void(bool)> callback;
};

void CurlHttp::probe(const std::string& url, std::function<void(bool)> done) {
  auto p = std::make_unique<Probe>();
  p->callback = std::move(done);
  // The raw pointer stays valid when the unique_ptr moves into probes_, because the heap object
  // itself does not move. The thread must be joined before that object is destroyed.
  Probe* raw = p.get();
  p->thread = std::thread([raw, url] {
    raw->reachable = connects(url);
    // Set last, so that once poll() sees done it also sees the final value of reachable.
    raw->done = true;
  });
  probes_.push_back(std::move(p));
}

std::optional<bool> CurlHttp::probe_now(const std::string& url) {
  return connects(url);
}

// Owns the open temporary file and the easy handle. Its address is given to libcurl as callback
// data, so it must stay put on the heap while the handle is in use.
struct CurlHttp::Transfer {
  int id = 0;
  std::string url;
  fs::path target, temp;
  std::string game_path;
  Listener listener;
  CURL* easy = nullptr;
  FILE* file = nullptr;
  bool is_file_scheme = false;
  bool write_failed = false;
  curl_off_t received = 0;
  curl_off_t reported = -1;
  curl_off_t allowed = 0;  // paced: what the game may see so far
  bool done = false;       // paced: libcurl has finished, the game hears it once `allowed` gets there
  int done_code = 0;

  // The easy handle must already be out of the multi handle here; cancel() and finish() both
  // remove it before erasing the transfer.
  ~Transfer() {
    if (file) std::fclose(file);
    if (easy) curl_easy_cleanup(easy);
  }
  nlohmann::json base() const {
    return {{"id", id}, {"url", url}, {"size_downloaded", static_cast<long long>(received)}};
  }
  // Gives -1 when libcurl does not know the length.
  curl_off_t announced() const {
    curl_off_t length = -1;
    if (easy) curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    return length;
  }
};

namespace {
size_t write_body(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<CurlHttp::Transfer*>(user);
  size_t bytes = size * count;
  if (std::fwrite(data, 1, bytes, t->file) != bytes) {
    t->write_failed = true;
    return 0;  // aborts the transfer with a write error
  }
  t->received += static_cast<curl_off_t>(bytes);
  return bytes;
}
}  // namespace

CurlHttp::CurlHttp(fs::path save_root, EventQueue& events, const NetworkSwitch& network,
                   HttpTimeouts timeouts)
    : Downloader(std::move(save_root), events), network_(network), timeouts_(timeouts) {
  ensure_curl();
  multi_ = curl_multi_init();
}

CurlHttp::~CurlHttp() {
  // Waits for probes still connecting; their callbacks are not run.
  for (auto& p : probes_) p->thread.join();
  while (!transfers_.empty()) cancel(transfers_.begin()->first);
  curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

int CurlHttp::download(const std::string& url, const fs::path& target, Listener listener) {
  if (!is_download_url(url)) {
    log_line("http: refused URL scheme of \"" + url + "\"");
    return -1;
  }
  // An id is used up from here on, even for a request that fails early, so the caller can match
  // the later report or cancel it. A refused scheme uses none.
  int id = next_id_++;
  if (!network_.online()) {
    offline_failures_.push_back({std::move(listener), early_http_failure(id, url, "offline")});
    return id;
  }
  auto t = std::make_unique<Transfer>();
  t->id = id;
  t->url = url;
  t->target = target;
  t->listener = std::move(listener);
  t->is_file_scheme = is_file_url(url);
  std::error_code ec;
  // An error here is not checked on its own; a missing folder shows up as the fopen failure below.
  fs::create_directories(target.parent_path(), ec);
  // The body goes beside the target, so that the final step can be a rename within one folder.
  t->temp = temporary_sibling(target, "part");
  t->file = std::fopen(t->temp.c_str(), "wb");
  if (!t->file) {
    log_line("http: cannot write " + t->temp.string());
    offline_failures_.push_back(
        {std::move(t->listener), early_http_failure(id, url, "cannot write the target")});
    return id;
  }
  CURL* easy = curl_easy_init();
  t->easy = easy;
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
  // A server may redirect to another server, never to a local file.
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  // An HTTP error such as 404 then counts as a completed transfer, and finish() judges the status
  // code itself.
  curl_easy_setopt(easy, CURLOPT_FAILONERROR, 0L);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, timeouts_.connect_seconds);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, timeouts_.stall_bytes_per_second);
  // With the default timeouts, a transfer slower than 1 byte per second for 15 seconds is aborted
  // by libcurl.
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, timeouts_.stall_seconds);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, write_body);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
  // Lets poll() get back from a finished easy handle to its Transfer.
  curl_easy_setopt(easy, CURLOPT_PRIVATE, t.get());
  curl_multi_add_handle(static_cast<CURLM*>(multi_), easy);
  transfers_.emplace(id, std::move(t));
  return id;
}

bool CurlHttp::cancel(int id) {
  // Requests that failed early have no Transfer, so their pending report is dropped here instead.
  for (auto it = offline_failures_.begin(); it != offline_failures_.end(); ++it) {
    if (it->second["id"] == id) {
      offline_failures_.erase(it);
      return true;
    }
  }
  auto it = transfers_.find(id);
  if (it == transfers_.end()) return false;
  Transfer& t = *it->second;
  // The handle leaves the multi handle before the erase below lets ~Transfer clean it up.
  curl_multi_remove_handle(static_cast<CURLM*>(multi_), t.easy);
  std::fclose(t.file);
  // Cleared so that ~Transfer does not close the file a second time.
  t.file = nullptr;
  std::error_code ec;
  fs::remove(t.temp, ec);
  transfers_.erase(it);
  return true;
}

bool CurlHttp::running(int id) const {
  return transfers_.count(id) > 0;
}

// Answers probes, then early failures, then moves the transfers on and reports them. A transfer
// started by one of those first callbacks already takes part in this same poll.
void CurlHttp::poll() {
  // Finished probes answer first; a callback may start another probe.
  std::vector<std::unique_ptr<Probe>> answered;
  for (auto it = probes_.begin(); it != probes_.end();) {
    if ((*it)->done) {
      (*it)->thread.join();
      answered.push_back(std::move(*it));
      it = probes_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& p : answered)
    if (p->callback) p->callback(p->reachable);
  // Listeners may start new requests, so the pending failures are taken out first.
  auto failures = std::move(offline_failures_);
  offline_failures_.clear();
  for (auto& [listener, map] : failures) listener(map);
  if (transfers_.empty()) return;

  auto* multi = static_cast<CURLM*>(multi_);
  if (pace_ > 0)
    for (auto& [id, t] : transfers_) t->allowed += pace_;
  // Paced, this waits until every transfer has what this poll lets through, or is over; libcurl's own
  // connect and stall timeouts bound the wait.
  for (;;) {
    int still_running = 0;
    curl_multi_perform(multi, &still_running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      Transfer* raw = nullptr;
      curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&raw));
      if (!raw) continue;
      // The end is only noted here. In a paced run the bytes may have arrived ahead of the
      // allowance, and the listener hears of the end in a later poll.
      raw->done = true;
      raw->done_code = msg->data.result;
    }
    bool waiting = false;
    if (pace_ > 0)
      for (auto& [id, t] : transfers_) waiting = waiting || (!t->done && t->received < t->allowed);
    // Without a pace, waiting stays false and the loop runs once, so poll() does not wait for the
    // network.
    if (!waiting) break;
    curl_multi_wait(multi, nullptr, 0, 50, nullptr);
  }

  // Listeners may add or erase transfers, so the loop walks a copy of the ids and looks each one
  // up again.
  std::vector<int> ids;
  for (auto& [id, t] : transfers_) ids.push_back(id);
  for (int id : ids) {
    auto it = transfers_.find(id);
    if (it == transfers_.end()) continue;
    Transfer& t = *it->second;
    // With a pace of 1000 and a body of 2500 bytes, successive polls show 1000, 2000 and 2500, the
    // last being min(2500, 3000); the transfer finishes in that third poll.
    const curl_off_t shown = pace_ > 0 ? std::min(t.received, t.allowed) : t.received;
    // An empty body gets no progress report, and an unchanged count is not reported twice.
    if (shown > 0 && shown != t.reported) report_progress(t, shown);
    // A listener may have cancelled it.
    if (transfers_.count(id) && t.done && t.received == shown) finish(t, t.done_code);
  }
}

void CurlHttp::report_progress(Transfer& t, long long shown) {
  t.reported = shown;
  long code = 0;
  curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &code);
  nlohmann::json map = t.base();
  map["status"] = 1;
  map["size_downloaded"] = shown;
  map["http_status"] = t.is_file_scheme ? 200 : code;
  map["content_length"] = static_cast<long long>(t.announced());
  // A copy, because the listener may cancel this transfer and so destroy t.listener while it is
  // running.
  Listener listener = t.listener;
  listener(map);
}

void CurlHttp::finish(Transfer& t, int curl_code) {
  auto* multi = static_cast<CURLM*>(multi_);
  long code = 0;
  // Status and length are read while the easy handle still exists; the erase near the end destroys
  // it.
  curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &code);
  nlohmann::json map = t.base();
  map["content_length"] = static_cast<long long>(t.announced());
  // On the disk before it is renamed into place: a power cut must not leave a short file under the name.
  if (std::fflush(t.file) != 0 || ::fsync(::fileno(t.file)) != 0) t.write_failed = true;
  std::fclose(t.file);
  t.file = nullptr;
  curl_multi_remove_handle(multi, t.easy);

  bool ok = false;
  std::error_code ec;
  auto result = static_cast<CURLcode>(curl_code);
  // The last buffered bytes can fail to reach the disk after libcurl reported success, and that
  // must not end in a rename.
  if (t.write_failed && result == CURLE_OK) result = CURLE_WRITE_ERROR;
  if (t.is_file_scheme) {
    if (result == CURLE_OK) {
      code = 200;
      ok = true;
    } else if (result == CURLE_FILE_COULDNT_READ_FILE) {
      // A missing local file is reported like a server's 404: status 0 with an error, not status
      // -1.
      code = 404;
    }
  } else if (result == CURLE_OK) {
    // Redirects have been followed by now, so a code outside 200 to 299 is an answer without a
    // usable body.
    ok = code >= 200 && code < 300;
  }

  if (result != CURLE_OK && !(t.is_file_scheme && code == 404)) {
    map["status"] = -1;
    map["http_status"] = code;
    map["error"] = t.write_failed ? std::string("cannot write the target") : curl_easy_strerror(result);
    fs::remove(t.temp, ec);
  } else if (!ok) {
    map["status"] = 0;
    map["http_status"] = code;
    map["error"] = "HTTP " + std::to_string(code);
    fs::remove(t.temp, ec);
  } else {
    if (!durable::rename_durably(t.temp, t.target)) {
      map["status"] = -1;
      map["http_status"] = code;
      map["error"] = std::string("cannot move the download into place");
      fs::remove(t.temp, ec);
    } else {
      map["status"] = 0;
      map["http_status"] = code;
      map["result"] = t.target.string();
    }
  }
  // The listener is taken out and the transfer erased before the call, so running(id) is already
  // false and t is gone when the listener runs.
  Listener listener = std::move(t.listener);
  transfers_.erase(t.id);
  listener(map);
}

}  // namespace eng::services
