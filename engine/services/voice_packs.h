#pragma once
// The voice-pack service: language packs "<code>.zip" fetched from a pack source and unpacked into the
// save area as "<code>/...", where the save-area-first file lookup finds "<code>/<phrase>.ogg".
//
// Answers are JSON texts: check gives {"r":"ready"} for an installed pack; download gives {"r":"ready"},
// {"r":"not_found"}, {"r":"error"}, {"r":"busy"} or {"r":"start","size":N}. Progress comes as
// AsyncKind::Extension events {"id":"remote_assets","status":"download","total_size","downloaded_size"},
// then "complete", "error" or "cancel".
#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/events.h"
#include "engine/services/http.h"
#include "engine/services/network.h"
#include "engine/services/zip.h"

namespace eng::services {

// The twenty languages in the language screen's base order; "en" is built in, the others are packs.
const std::array<std::string_view, 20>& language_codes();
bool is_language_code(std::string_view code);

class VoicePacks {
 public:
  virtual ~VoicePacks() = default;
  virtual void set_project_name(const std::string& name) = 0;
  virtual std::string local_config_id() = 0;  // "" while no local catalogue exists
  virtual void scan() = 0;
  virtual std::string check(const std::string& code) = 0;
  virtual std::string find_start(const std::string& folder) = 0;
  virtual std::string find_next() = 0;
  virtual std::string download(const std::string& code) = 0;
  virtual void cancel() = 0;
  virtual bool network_available() = 0;
  virtual void poll() = 0;
};

class DesktopVoicePacks final : public VoicePacks {
 public:
  // source: "file:///..." or "http(s)://host/dir"; packs are source + "/<code>.zip".
  // `deterministic`: the unpacking is awaited at the poll after the download, and reachability is
  // probed on the spot (headless runs).
  DesktopVoicePacks(std::filesystem::path save_root, std::string source, Downloader& http, EventQueue& events,
                    const NetworkSwitch& network, ZipLimits limits = {}, bool deterministic = false);
  ~DesktopVoicePacks() override;

  void set_project_name(const std::string& name) override { project_ = name; }
  std::string local_config_id() override;
  void scan() override;
  std::string check(const std::string& code) override;
  std::string find_start(const std::string& folder) override;
  std::string find_next() override;
  std::string download(const std::string& code) override;
  void cancel() override;
  bool network_available() override;
  void poll() override;

  bool installed(const std::string& code) const;
  bool downloading() const { return !code_.empty(); }
  const std::string& source() const { return source_; }

 private:
  void on_http(const nlohmann::json& e);
  void post(nlohmann::json map);
  void finish_extraction();
  void install(const std::filesystem::path& unpacked);
  void clean_work_files();
  void start_probe();
  std::vector<std::string> installed_packs() const;

  std::filesystem::path save_root_, work_dir_;
  std::string source_, project_;
  Downloader& http_;
  EventQueue& events_;
  const NetworkSwitch& network_;
  ZipLimits limits_;
  bool deterministic_ = false;

  std::string code_;  // the pack being fetched, "" when idle
  int request_ = -1;
  long long announced_ = 0;
  bool cancelled_ = false;
  std::future<ZipResult> extraction_;

  std::vector<std::string> listing_;
  size_t listing_pos_ = 0;

  // Reachability of an http(s) source, asked of the downloader, which answers from a later poll.
  bool probe_running_ = false;
  bool reachable_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::chrono::steady_clock::time_point probed_at_{};
};

// The test backend: answers come from a table the test fills; every call is recorded.
class RecordingVoicePacks final : public VoicePacks {
 public:
  explicit RecordingVoicePacks(EventQueue& events) : events_(events) {}
  void set_project_name(const std::string& name) override;
  std::string local_config_id() override;
  void scan() override;
  std::string check(const std::string& code) override;
  std::string find_start(const std::string& folder) override;
  std::string find_next() override;
  std::string download(const std::string& code) override;
  void cancel() override;
  bool network_available() override;
  void poll() override {}

  // Posts a service event as the desktop backend would ("download", "complete", "error", "cancel").
  void emit(const std::string& status, long long total = 0, long long downloaded = 0);

  std::vector<std::string> installed;  // codes check() reports ready ("en" always is)
  std::string download_answer = R"({"r":"start","size":0})";
  std::string config_id;
  bool online = true;
  std::vector<std::string> calls;  // "check de", "download de", "cancel", ...

 private:
  EventQueue& events_;
  size_t find_pos_ = 0;
};

}  // namespace eng::services
