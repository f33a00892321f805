/*
 * Runs downloads and probes through the browser's fetch, holding each body in memory until it is
 * complete. The fetch callbacks record state in a Transfer, and poll() later turns that into
 * progress and final reports. Requests that fail before a fetch starts wait in early_. Probes
 * share transfers_ with downloads and are told apart by probe_done. In a paced run
 * ready_for_frame() should be asked before each poll(), because poll() itself cannot wait.
 */
#include <emscripten.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>
#include <system_error>

#include "engine/io/durable.h"
#include "engine/io/log.h"
#include "engine/services/files.h"
#include "engine/services/http.h"

namespace eng::services {
namespace fs = std::filesystem;

// The running fetch holds this object's address as userData, so it lives behind a unique_ptr and
// must not be freed while a callback can still come. A null fetch means there is nothing left to
// close.
struct FetchHttp::Transfer {
  FetchHttp* owner = nullptr;
  int id = 0;
  std::string url;
  fs::path target;
  Listener listener;
  std::function<void(bool)> probe_done;  // set for a probe instead of a download
  emscripten_fetch_t* fetch = nullptr;
  long long received = 0, total = -1, reported = -1;
  long long allowed = 0;  // paced: what the game may see so far
  int http_status = 0;
  bool ended = false, failed = false;
  std::string body;
};

namespace {

// The callbacks come from the browser between frames; they only note what happened, and poll() tells
// the listeners on the game thread.
FetchHttp::Transfer* transfer_of(emscripten_fetch_t* f) {
  return static_cast<FetchHttp::Transfer*>(f->userData);
}

void on_progress(emscripten_fetch_t* f) {
  auto* t = transfer_of(f);
  // The offset of this chunk plus its length is the count so far: a chunk of 200 bytes at offset
  // 1000 gives 1200.
  t->received = static_cast<long long>(f->dataOffset + f->numBytes);
  // A total of 0 means the length is not known, which the reports express as -1.
  t->total = f->totalBytes > 0 ? static_cast<long long>(f->totalBytes) : -1;
  t->http_status = f->status;
}

void on_success(emscripten_fetch_t* f) {
  auto* t = transfer_of(f);
  t->http_status = f->status;
  // Copied before the close below, which frees the fetch's own buffer.
  t->body.assign(f->data, static_cast<size_t>(f->numBytes));
  t->received = static_cast<long long>(f->numBytes);
  t->ended = true;
  emscripten_fetch_close(f);
  // Keeps cancel() and the destructor from closing the fetch again.
  t->fetch = nullptr;
}

void on_error(emscripten_fetch_t* f) {
  auto* t = transfer_of(f);
  t->http_status = f->status;
  // An HTTP error status is an answer; no status at all is a failed connection.
  t->failed = f->status == 0;
  t->ended = true;
  emscripten_fetch_close(f);
  t->fetch = nullptr;
}

emscripten_fetch_t* start(const char* method, const std::string& url, FetchHttp::Transfer* t) {
  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::strcpy(attr.requestMethod, method);
  // Asks for the whole body in memory when the fetch succeeds; on_success depends on that.
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.userData = t;
  attr.onsuccess = on_success;
  attr.onerror = on_error;
  attr.onprogress = on_progress;
  return emscripten_fetch(&attr, url.c_str());
}

}  // namespace

FetchHttp::FetchHttp(fs::path save_root, EventQueue& events, const NetworkSwitch& network)
    : Downloader(std::move(save_root), events), network_(network) {}

FetchHttp::~FetchHttp() {
  for (auto& [id, t] : transfers_)
    if (t->fetch) emscripten_fetch_close(t->fetch);
}

int FetchHttp::download(const std::string& url, const fs::path& target, Listener listener) {
  if (!is_download_url(url)) {
    log_line("http: refused URL scheme of \"" + url + "\"");
    return -1;
  }
  // Both early failures below still use up an id, so the caller holds it before the next poll()
  // reports the failure.
  const int id = next_id_++;
  if (is_file_url(url)) {
    early_.push_back({std::move(listener), early_http_failure(id, url, "the browser reads no file:// URLs")});
    return id;
  }
  if (!network_.online()) {
    early_.push_back({std::move(listener), early_http_failure(id, url, "offline")});
    return id;
  }
  auto t = std::make_unique<Transfer>();
  t->owner = this;
  t->id = id;
  t->url = url;
  t->target = target;
  t->listener = std::move(listener);
  t->fetch = start("GET", url, t.get());
  transfers_.emplace(id, std::move(t));
  return id;
}

// The done callback must not be empty, since a set probe_done is what marks the entry as a probe.
// The HEAD request asks for no body.
void FetchHttp::probe(const std::string& url, std::function<void(bool)> done) {
  if (!network_.online() || is_file_url(url)) {
    // Answered at the next poll, like every probe.
    auto t = std::make_unique<Transfer>();
    t->id = next_id_++;
    t->probe_done = std::move(done);
    // Marked as ended and failed without a fetch, so poll() answers false through the same path as
    // a real probe.
    t->ended = t->failed = true;
    transfers_.emplace(t->id, std::move(t));
    return;
  }
  auto t = std::make_unique<Transfer>();
  t->owner = this;
  t->id = next_id_++;
  t->url = url;
  t->probe_done = std::move(done);
  t->fetch = start("HEAD", url, t.get());
  transfers_.emplace(t->id, std::move(t));
}

std::optional<bool> FetchHttp::probe_now(const std::string& url) {
  if (!network_.online() || is_file_url(url)) return false;
  return emscripten_run_script_int("navigator.onLine ? 1 : 0") != 0;
}

bool FetchHttp::cancel(int id) {
  for (auto it = early_.begin(); it != early_.end(); ++it) {
    if (it->second["id"] == id) {
      early_.erase(it);
      return true;
    }
  }
  auto it = transfers_.find(id);
  // Probes draw ids from the same counter but cannot be cancelled through this call.
  if (it == transfers_.end() || it->second->probe_done) return false;
  if (it->second->fetch) emscripten_fetch_close(it->second->fetch);  // aborts the request
  transfers_.erase(it);
  return true;
}

bool FetchHttp::running(int id) const {
  auto it = transfers_.find(id);
  return it != transfers_.end() && !it->second->probe_done;
}

void FetchHttp::poll() {
  // Taken out first, because a listener may call download() and add to early_ while this loop
  // runs.
  auto early = std::move(early_);
  early_.clear();
  for (auto& [listener, map] : early) listener(map);

  // The ids are copied because callbacks change the map; a request started inside this loop is
  // first looked at in the next poll.
  std::vector<int> ids;
  for (auto& [id, t] : transfers_) ids.push_back(id);
  for (int id : ids) {
    auto it = transfers_.find(id);
    if (it == transfers_.end()) continue;
    Transfer& t = *it->second;
    if (t.probe_done) {
      if (!t.ended) continue;
      auto done = std::move(t.probe_done);
      // An HTTP error still counts as reachable: a 404 to the HEAD request shows that a server
      // answered.
      const bool reachable = !t.failed;
      // Erased before the callback runs, so t is no longer used and the callback is free to start
      // another probe.
      transfers_.erase(it);
      done(reachable);
      continue;
    }
    if (pace_ > 0) t.allowed += pace_;
    // With a pace of 1000 and 2500 bytes already in memory, three polls show 1000, 2000 and 2500.
    const long long shown = pace_ > 0 ? std::min(t.received, t.allowed) : t.received;
    if (shown > 0 && shown != t.reported) {
      t.reported = shown;
      nlohmann::json map{{"id", t.id},
                         {"url", t.url},
                         {"status", 1},
                         {"size_downloaded", shown},
                         {"http_status", t.http_status},
                         {"content_length", t.total}};
      // A copy, since the listener may cancel this transfer and destroy the original while it is
      // running.
      Listener listener = t.listener;
      listener(map);
      if (!transfers_.count(id)) continue;  // the listener cancelled it
    }
    // A fetch that has ended is held back until the pace has let all of its received bytes
    // through.
    if (t.ended && shown == t.received) finish(t);
  }
}

bool FetchHttp::ready_for_frame() const {
  if (pace_ <= 0) return true;
  // The next poll will raise allowed by pace_, so the frame waits for that many bytes. With
  // allowed at 1000 and a pace of 500, a running download holds it until 1500 bytes are in or the
  // fetch ends.
  for (const auto& [id, t] : transfers_)
    if (!t->probe_done && !t->ended && t->received < t->allowed + pace_) return false;
  return true;
}

void FetchHttp::finish(Transfer& t) {
  nlohmann::json map{{"id", t.id},
                     {"url", t.url},
                     {"size_downloaded", t.received},
                     {"content_length", t.total},
                     {"http_status", t.http_status}};
  std::error_code ec;
  // Three outcomes: no answer gives status -1, an HTTP error gives status 0 with "error", and a
  // 2xx code writes the file and gives status 0 with "result", or -1 if the write fails.
  if (t.failed) {
    map["status"] = -1;
    map["error"] = "cannot reach " + t.url;
  } else if (t.http_status < 200 || t.http_status >= 300) {
    map["status"] = 0;
    map["error"] = "HTTP " + std::to_string(t.http_status);
  } else {
    fs::create_directories(t.target.parent_path(), ec);
    // Written whole to a temporary sibling, synced, then renamed over the target.
    if (!durable::write_file(t.target, t.body.data(), t.body.size())) {
      map["status"] = -1;
      map["error"] = "cannot write the target";
    } else {
      map["status"] = 0;
      map["result"] = t.target.string();
    }
  }
  Listener listener = std::move(t.listener);
  // The transfer is gone before the listener runs, so running(id) is false there and t must not be
  // used afterwards.
  transfers_.erase(t.id);
  listener(map);
}

}  // namespace eng::services
