/*
 * Fetches language packs one at a time, unpacks them on a worker and moves them into the save
 * area. download() starts the transfer, on_http() passes the finished archive to the extraction
 * task, and poll() collects the result and installs it, so nothing is installed unless poll()
 * keeps being called. code_ is set for that whole span and marks the service as busy, while
 * request_ is only set during the transfer. The recording backend at the end answers from fields
 * and starts no work.
 */
#include "engine/services/voice_packs.h"

#include <algorithm>
#include <system_error>

#include "engine/io/json_in.h"
#include "engine/io/log.h"
#include "engine/io/tasks.h"
#include "engine/services/files.h"

namespace eng::services {
namespace fs = std::filesystem;

namespace {
constexpr std::array<std::string_view, 20> kCodes = {"en", "es", "ru", "fr", "de", "pt", "it",
                                                     "zh", "nl", "he", "in", "ar", "ko", "pl",
                                                     "th", "tr", "vi", "uk", "fa", "ro"};
// Its presence in a pack's folder is what makes the pack count as installed.
constexpr const char* kMarker = ".installed";
constexpr const char* kCatalogue = "remote_assets.json";
const std::string kReady = R"({"r":"ready"})";
const std::string kMissing = R"({"r":"missing"})";
const std::string kNotFound = R"({"r":"not_found"})";
const std::string kError = R"({"r":"error"})";
const std::string kBusy = R"({"r":"busy"})";

// The local path of a file:// URL, "" for other schemes.
std::string file_url_path(const std::string& url) {
  if (url.rfind("file://", 0) != 0) return "";
  std::string rest = url.substr(7);
  if (rest.rfind("localhost/", 0) == 0) rest = rest.substr(9);
  return rest;
}
}  // namespace

const std::array<std::string_view, 20>& language_codes() {
  return kCodes;
}

bool is_language_code(std::string_view code) {
  return std::find(kCodes.begin(), kCodes.end(), code) != kCodes.end();
}

DesktopVoicePacks::DesktopVoicePacks(fs::path save_root, std::string source, Downloader& http,
                                     EventQueue& events, const NetworkSwitch& network, ZipLimits limits,
                                     bool deterministic)
    : save_root_(std::move(save_root)),
      work_dir_(save_root_ / ".packs"),
      source_(std::move(source)),
      http_(http),
      events_(events),
      network_(network),
      limits_(limits),
      deterministic_(deterministic) {
  while (!source_.empty() && source_.back() == '/') source_.pop_back();
  // Leftovers of a run that stopped mid-download are never an installed pack.
  std::error_code ec;
  fs::remove_all(work_dir_, ec);
  if (!deterministic_) start_probe();
}

DesktopVoicePacks::~DesktopVoicePacks() {
  // The download callback holds a bare this, so an open request must not stay behind.
  if (request_ >= 0) http_.cancel(request_);
  if (extraction_.valid()) extraction_.wait();
  clean_work_files();
}

bool DesktopVoicePacks::installed(const std::string& code) const {
  // Only known codes become part of a path. "en" has no pack folder, and check() answers for it
  // before coming here.
  if (!is_language_code(code) || code == "en") return false;
  std::error_code ec;
  return fs::is_regular_file(save_root_ / code / kMarker, ec);
}

std::vector<std::string> DesktopVoicePacks::installed_packs() const {
  std::vector<std::string> out;
  for (auto code : kCodes) {
    if (installed(std::string(code))) out.emplace_back(code);
  }
  return out;
}

std::string DesktopVoicePacks::local_config_id() {
  auto text = read_small_file(save_root_ / kCatalogue);
  if (!text) return "";
  auto j = json_in::parse(*text, "voice pack catalogue");
  return j ? json_in::text(*j, "id", "voice pack catalogue") : "";
}

void DesktopVoicePacks::scan() {
  // The id is the source, so local_config_id() returns the source that was in use at the last
  // scan. The list is rebuilt from the marker files each time.
  nlohmann::json catalogue{{"id", source_}, {"project", project_}, {"packs", installed_packs()}};
  if (!write_file_atomic(save_root_ / kCatalogue, catalogue.dump()))
    log_line("voice packs: cannot write the local catalogue");
}

std::string DesktopVoicePacks::check(const std::string& code) {
  if (code == "en") return kReady;
  return installed(code) ? kReady : kMissing;
}

std::string DesktopVoicePacks::find_start(const std::string& folder) {
  // Cleared before the folder check, so that find_next() returns "" after a refused folder too.
  // The listing is a snapshot: a pack installed later shows up only after another find_start().
  listing_.clear();
  listing_pos_ = 0;
  if (folder != "./" && folder != "" && folder != ".") {
    log_line("voice packs: packs are listed from \"./\" only, not \"" + folder + "\"");
    return "";
  }
  listing_ = installed_packs();
  return find_next();
}

std::string DesktopVoicePacks::find_next() {
  if (listing_pos_ >= listing_.size()) return "";
  return listing_[listing_pos_++];
}

std::string DesktopVoicePacks::download(const std::string& code) {
  if (!is_language_code(code)) return kNotFound;
  // An installed pack is reported ready even while another one is downloading or the network is
  // off, hence this check comes before those two.
  if (check(code) == kReady) return kReady;
  if (!code_.empty()) return kBusy;
  if (!network_.online()) return kError;

  long long size = 0;
  std::string url = source_ + "/" + code + ".zip";
  // For a file source the pack's existence and size are known at once. For http the size in the
  // answer is 0, and the total comes with the progress events.
  if (std::string local = file_url_path(source_); !local.empty()) {
    std::error_code ec;
    fs::path pack = fs::path(local) / (code + ".zip");
    if (!fs::is_regular_file(pack, ec)) return kNotFound;
    size = static_cast<long long>(fs::file_size(pack, ec));
  }
  std::error_code ec;
  fs::create_directories(work_dir_, ec);
  int id = http_.download(url, work_dir_ / (code + ".zip"), [this](const nlohmann::json& e) { on_http(e); });
  if (id < 0) return kError;
  // Set only once the request has been accepted, so a refused start leaves the service idle.
  code_ = code;
  request_ = id;
  announced_ = size;
  cancelled_ = false;
  return nlohmann::json{{"r", "start"}, {"size", size}}.dump();
}

void DesktopVoicePacks::post(nlohmann::json map) {
  map["id"] = "remote_assets";
  events_.push(AsyncKind::Extension, std::move(map));
}

void DesktopVoicePacks::on_http(const nlohmann::json& e) {
  int status = e.value("status", -1);
  if (status == 1) {
    long long length = e.value("content_length", -1LL);
    // A missing or zero length keeps the total announced before.
    if (length > 0) announced_ = length;
    post({{"status", "download"},
          {"total_size", announced_},
          {"downloaded_size", e.value("size_downloaded", 0LL)}});
    return;
  }
  // The transfer is over either way. From here on cancel() takes its extraction branch, as long as
  // code_ is still set.
  request_ = -1;
  if (status == 0 && e.contains("result")) {
    fs::path archive = e["result"].get<std::string>();
    fs::path unpacked = work_dir_ / (code_ + ".unpacked");
    ZipLimits limits = limits_;
    // The task gets copies of the paths and limits, so the worker does not touch the service's
    // fields.
    extraction_ = start_task([archive, unpacked, limits] { return extract_zip(archive, unpacked, limits); });
    return;
  }
  log_line("voice packs: download of \"" + code_ + "\" failed: " + e.value("error", std::string("unknown")));
  code_.clear();
  clean_work_files();
  post({{"status", "error"}});
}

void DesktopVoicePacks::finish_extraction() {
  // get() leaves the future invalid, without which clean_work_files() below would return early.
  // code_ is cleared only after install(), which builds its paths from it.
  ZipResult r = extraction_.get();
  fs::path unpacked = work_dir_ / (code_ + ".unpacked");
  if (cancelled_) {
    // The cancel event went out when it was asked for; the finished work is thrown away.
  } else if (!r.ok) {
    log_line("voice packs: pack \"" + code_ + "\" refused: " + r.error);
    post({{"status", "error"}});
  } else {
    install(unpacked);
  }
  code_.clear();
  cancelled_ = false;
  clean_work_files();
}

void DesktopVoicePacks::install(const fs::path& unpacked) {
  // Packs hold "<code>/<phrase>.ogg"; a flat archive is taken as the folder's content.
  std::error_code ec;
  fs::path content = unpacked;
  if (fs::is_directory(unpacked / code_, ec)) {
    size_t others = 0;
    // With only "de" inside, that folder is the content; a single other entry beside it makes the
    // whole unpacked folder the content.
    for (auto& entry : fs::directory_iterator(unpacked, ec)) others += entry.path().filename() != code_;
    if (others == 0) content = unpacked / code_;
  }
  fs::path target = save_root_ / code_;
  // rename cannot replace a folder that has files in it, so the target is removed first.
  fs::remove_all(target, ec);
  fs::rename(content, target, ec);
  nlohmann::json marker{{"source", source_}, {"code", code_}};
  // The marker is written after the move. If the program stops in between, the folder has no
  // marker and installed() stays false, so the pack can be downloaded again.
  if (ec || !write_file_atomic(target / kMarker, marker.dump())) {
    log_line("voice packs: cannot install \"" + code_ + "\"");
    fs::remove_all(target, ec);
    post({{"status", "error"}});
    return;
  }
  // The catalogue is rewritten before the event is posted, so it already lists the pack when
  // "complete" is handled.
  scan();
  post({{"status", "complete"}});
}

void DesktopVoicePacks::clean_work_files() {
  std::error_code ec;
  if (extraction_.valid()) return;  // the worker still writes there
  fs::remove_all(work_dir_, ec);
}

void DesktopVoicePacks::cancel() {
  if (code_.empty()) return;
  if (request_ >= 0) {
    http_.cancel(request_);
    request_ = -1;
    code_.clear();
    clean_work_files();
  } else {
    // code_ stays set here, so download() answers busy until poll() has collected the worker's
    // result.
    cancelled_ = true;  // extraction is under way; poll throws its output away
  }
  post({{"status", "cancel"}});
}

void DesktopVoicePacks::poll() {
  if (!extraction_.valid()) return;
  // Blocks until the unpacking is done, so the install falls in this poll however fast the worker
  // is. Otherwise the zero timeout below only asks whether it is ready.
  if (deterministic_) extraction_.wait();
  if (extraction_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) finish_extraction();
}

void DesktopVoicePacks::start_probe() {
  if (!file_url_path(source_).empty() || probe_running_) return;
  probe_running_ = true;
  probed_at_ = std::chrono::steady_clock::now();
  // The answer comes from a later poll of the downloader, which this service does not outlive.
  std::weak_ptr<bool> alive = alive_;
  http_.probe(source_ + "/", [this, alive](bool reachable) {
    // The callback may run after the service is gone. alive_ dies with it, so the weak pointer is
    // tested before any field is touched.
    if (alive.expired()) return;
    reachable_ = reachable;
    probe_running_ = false;
  });
}

bool DesktopVoicePacks::network_available() {
  if (!network_.online()) return false;
  if (std::string local = file_url_path(source_); !local.empty()) {
    std::error_code ec;
    return fs::is_directory(local, ec);
  }
  // Without an immediate answer this falls through to the stored one.
  if (deterministic_)
    if (auto now = http_.probe_now(source_ + "/")) return *now;
  // Returns the last known answer and asks again once the previous probe began over two seconds
  // ago. It is false until a first probe has succeeded.
  if (std::chrono::steady_clock::now() - probed_at_ > std::chrono::seconds(2)) start_probe();
  return reachable_;
}

void RecordingVoicePacks::set_project_name(const std::string& name) {
  calls.push_back("project " + name);
}
std::string RecordingVoicePacks::local_config_id() {
  calls.push_back("local_config_id");
  return config_id;
}
void RecordingVoicePacks::scan() {
  calls.push_back("scan");
  // An id set by the test is kept.
  if (config_id.empty()) config_id = "scanned";
}
std::string RecordingVoicePacks::check(const std::string& code) {
  calls.push_back("check " + code);
  bool ready = code == "en" || std::find(installed.begin(), installed.end(), code) != installed.end();
  return ready ? kReady : kMissing;
}
std::string RecordingVoicePacks::find_start(const std::string& folder) {
  calls.push_back("find_start " + folder);
  find_pos_ = 0;
  return find_next();
}
std::string RecordingVoicePacks::find_next() {
  // Leaves no entry in calls, unlike find_start().
  return find_pos_ < installed.size() ? installed[find_pos_++] : "";
}
std::string RecordingVoicePacks::download(const std::string& code) {
  calls.push_back("download " + code);
  return download_answer;
}
void RecordingVoicePacks::cancel() {
  calls.push_back("cancel");
}
bool RecordingVoicePacks::network_available() {
  return online;
}
void RecordingVoicePacks::emit(const std::string& status, long long total, long long downloaded) {
  nlohmann::json map{{"id", "remote_assets"}, {"status", status}};
  // Sizes go only with "download", matching the events of DesktopVoicePacks.
  if (status == "download") {
    map["total_size"] = total;
    map["downloaded_size"] = downloaded;
  }
  events_.push(AsyncKind::Extension, std::move(map));
}

}  // namespace eng::services
