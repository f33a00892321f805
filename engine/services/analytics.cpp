/*
 * Writes each desktop report to a local JSON-lines file and, with a usable endpoint, queues it for
 * posting in batches. add() runs on the caller's thread: it writes the line, then queues the same
 * text under mutex_. worker() takes batches from the front of the queue and releases the lock
 * while it posts. The file members belong to the caller's side and have no lock; the queue, the
 * counters and stopping_ are shared.
 */
#include "engine/services/analytics.h"

#include <ctime>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/io/log.h"
#include "engine/io/records.h"
#include "engine/io/tasks.h"
#include "engine/services/http.h"

namespace eng::services {
namespace fs = std::filesystem;

namespace {
std::string utc_now() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}
}  // namespace

DesktopAnalytics::DesktopAnalytics(fs::path save_root, AnalyticsEndpoint endpoint)
    : file_(save_root / "analytics.jsonl"), endpoint_(std::move(endpoint)) {
  std::error_code ec;
  fs::create_directories(save_root, ec);
  open_local();
  if (!endpoint_.url.empty()) {
    // Clearing the URL is what turns posting off: add() tests it before queueing, and no thread is
    // started.
    if (endpoint_.url.rfind("http://", 0) != 0 && endpoint_.url.rfind("https://", 0) != 0) {
      log_line("analytics: the endpoint must be an http(s) URL; reports stay local");
      endpoint_.url.clear();
    } else if (!kHasThreads) {
      log_line("analytics: this build posts to no endpoint; reports stay local");
      endpoint_.url.clear();
    } else {
      thread_ = std::thread([this] { worker(); });
    }
  }
}

void DesktopAnalytics::open_local() {
  std::error_code ec;
  file_bytes_ = fs::file_size(file_, ec);
  if (ec) file_bytes_ = 0;
  // The old file must be moved before the stream opens, or new lines would go on in the full one.
  // This also catches a file that was already full at startup.
  if (file_bytes_ >= kMaxFileBytes) {
    out_.close();
    fs::path older = file_;
    older.replace_extension(".1.jsonl");
    fs::rename(file_, older, ec);
    file_bytes_ = 0;
  }
  out_.open(file_, std::ios::app | std::ios::binary);
  if (!out_) log_line("analytics: cannot open " + file_.string());
}

DesktopAnalytics::~DesktopAnalytics() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  // A joinable std::thread must be joined before it is destroyed. The wait includes a post already
  // under way, which keeps the timeout it started with.
  if (thread_.joinable()) thread_.join();
}

void DesktopAnalytics::add(const std::string& name, const std::optional<std::string>& params) {
  records::event(name, params);
  nlohmann::json line{{"time", utc_now()}, {"frame", records::frame()}, {"name", name}};
  if (params) line["params"] = *params;
  // Parameter texts are the game's own concatenations and may hold any bytes.
  std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (out_) {
    out_ << text << '\n';
    out_.flush();
    file_bytes_ += text.size() + 1;
    if (file_bytes_ >= kMaxFileBytes) {
      out_.close();
      open_local();
    }
  }
  if (endpoint_.url.empty()) return;
  {
    std::lock_guard lock(mutex_);
    // Sequence numbers let the worker remove what it posted even if the front was dropped
    // meanwhile. Say 0 to 49 are being posted and 0 to 2 are dropped: on success 3 to 49 go and 50
    // stays.
    queue_.push_back({next_seq_++, std::move(text)});
    while (queue_.size() > endpoint_.max_queued) {
      queue_.pop_front();
      ++dropped_;
    }
  }
  wake_.notify_all();
}

void DesktopAnalytics::worker() {
  std::unique_lock lock(mutex_);
  auto retry_pause = endpoint_.interval;
  for (;;) {
    // A full batch or shutdown ends the wait early; otherwise a partial batch goes out after the
    // interval.
    wake_.wait_for(lock, endpoint_.interval,
                   [this] { return stopping_ || queue_.size() >= endpoint_.batch_size; });
    if (queue_.empty()) {
      if (stopping_) return;
      continue;
    }
    size_t n = std::min(queue_.size(), endpoint_.batch_size);
    std::vector<std::string> batch;
    // The texts are copied, not moved, since a failed batch stays queued for the next try.
    for (size_t i = 0; i < n; ++i) batch.push_back(queue_[i].text);
    uint64_t last_seq = queue_[n - 1].seq;
    // At shutdown one short last attempt is made for what is left; nothing waits on a dead endpoint.
    bool last_chance = stopping_;
    lock.unlock();
    bool ok = post(batch, last_chance ? std::min(endpoint_.timeout_seconds, 2L) : endpoint_.timeout_seconds);
    lock.lock();
    if (ok) {
      while (!queue_.empty() && queue_.front().seq <= last_seq) queue_.pop_front();
      posted_ += n;
      retry_pause = endpoint_.interval;
    } else if (last_chance) {
      return;
    } else {
      // Only shutdown cuts this pause short, not new reports. From the default 5 s it grows to 10,
      // 20, 40 and then 60 s, until a success resets it.
      wake_.wait_for(lock, retry_pause, [this] { return stopping_; });
      retry_pause = std::min(retry_pause * 2, std::chrono::milliseconds(60000));
    }
  }
}

size_t DesktopAnalytics::posted() const {
  std::lock_guard lock(mutex_);
  return posted_;
}

size_t DesktopAnalytics::dropped() const {
  std::lock_guard lock(mutex_);
  return dropped_;
}

// The missing parameter text is kept as nullopt, distinct from an empty one.
void RecordingAnalytics::report(const std::string& name) {
  records::event(name);
  reports.push_back({name, std::nullopt});
}

void RecordingAnalytics::report(const std::string& name, const std::string& params) {
  records::event(name, params);
  reports.push_back({name, params});
}

}  // namespace eng::services
