#pragma once
// Analytics: an event by name, with or without its JSON parameter text (kept exactly as given). Every
// report also goes to eng::records::event, the headless runner's --events output.
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace eng::services {

class Analytics {
 public:
  virtual ~Analytics() = default;
  virtual void report(const std::string& name) = 0;
  virtual void report(const std::string& name, const std::string& params) = 0;
};

// Where batches are posted. The key comes from a setting and is sent as a bearer token; it is never
// written to the log or to the save area.
struct AnalyticsEndpoint {
  std::string url;  // http(s); "" keeps the reports local
  std::string key;
  size_t batch_size = 50;
  std::chrono::milliseconds interval{5000};
  long timeout_seconds = 10;
  size_t max_queued = 5000;  // oldest reports are dropped beyond this while the endpoint is unreachable
};

// The desktop backend: one JSON line per report in "analytics.jsonl" of the save area, and, with an
// endpoint, batches {"events":[...]} posted from a worker thread so that the frame never waits.
class DesktopAnalytics final : public Analytics {
 public:
  DesktopAnalytics(std::filesystem::path save_root, AnalyticsEndpoint endpoint = {});
  ~DesktopAnalytics() override;
  DesktopAnalytics(const DesktopAnalytics&) = delete;
  DesktopAnalytics& operator=(const DesktopAnalytics&) = delete;

  void report(const std::string& name) override { add(name, std::nullopt); }
  void report(const std::string& name, const std::string& params) override { add(name, params); }

  // Reports posted successfully, and reports dropped from a full queue (for the debug overlay and tests).
  size_t posted() const;
  size_t dropped() const;

 private:
  void add(const std::string& name, const std::optional<std::string>& params);
  void worker();
  bool post(const std::vector<std::string>& lines, long timeout_seconds);

  // The local copy is a development aid: past this size it moves to "analytics.1.jsonl" (replacing
  // the one before) and starts afresh, so that years of play never fill the disk.
  static constexpr std::uintmax_t kMaxFileBytes = 4 << 20;
  void open_local();
  std::filesystem::path file_;
  std::ofstream out_;
  std::uintmax_t file_bytes_ = 0;
  AnalyticsEndpoint endpoint_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  struct Queued {
    uint64_t seq;
    std::string text;
  };
  std::deque<Queued> queue_;
  uint64_t next_seq_ = 0;
  bool stopping_ = false;
  size_t posted_ = 0, dropped_ = 0;
  std::thread thread_;
};

class RecordingAnalytics final : public Analytics {
 public:
  struct Report {
    std::string name;
    std::optional<std::string> params;
  };
  void report(const std::string& name) override;
  void report(const std::string& name, const std::string& params) override;
  std::vector<Report> reports;
};

}  // namespace eng::services
