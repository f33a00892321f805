/*
 * Answers number lookups from fetched values laid over text defaults. The desktop backend loads
 * the stored values at construction, and init replaces the defaults and starts a fetch, either
 * through the downloader or, for a plain file, at the next poll. Both routes end in fetched, which
 * merges the result, stores it and posts one event; a failure posts an event too but leaves the
 * values alone. The recording backend shares the lookup and fetches only when complete_fetch is
 * called.
 */
#include "engine/services/remote_config.h"

#include <charconv>
#include <system_error>

#include "engine/io/json_in.h"
#include "engine/io/log.h"
#include "engine/io/numbers.h"
#include "engine/services/files.h"

namespace eng::services {
namespace fs = std::filesystem;

namespace {
constexpr const char* kStore = "remote_config.json";
// One limit for the stored values, a downloaded file and a plain source file.
constexpr size_t kMaxConfigBytes = 256 * 1024;

std::optional<double> number_of_text(const std::string& text) {
  size_t start = text.find_first_not_of(" \t");
  size_t end = text.find_last_not_of(" \t");
  if (start == std::string::npos) return std::nullopt;
  // Blanks around the number are cut off: for " 12 " start is 1 and end is 2, so 2 characters are
  // passed on. A text of blanks alone has no number.
  return parse_real(std::string_view(text).substr(start, end + 1 - start));
}

std::optional<double> lookup(const nlohmann::json& values, const std::map<std::string, std::string>& defaults,
                             const std::string& key) {
  if (values.contains(key)) {
    // A value that is present but not numeric does not hide the default; the search goes on below.
    if (auto v = config_number(values[key])) return v;
  }
  auto it = defaults.find(key);
  if (it == defaults.end()) return std::nullopt;
  return number_of_text(it->second);
}
}  // namespace

std::map<std::string, std::string> parse_config_defaults(const std::string& text) {
  std::map<std::string, std::string> out;
  std::vector<std::string> parts;
  size_t start = 0;
  // With <= a trailing ';' still yields a last, empty part: "a;" gives "a" and "", so the key is
  // kept with an empty text that later reads as no number.
  while (start <= text.size()) {
    size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    // A key given twice keeps its last value.
    if (!parts[i].empty()) out[parts[i]] = parts[i + 1];
  }
  return out;
}

std::optional<double> config_number(const nlohmann::json& value) {
  if (value.is_number()) return value.get<double>();
  if (value.is_boolean()) return value.get<bool>() ? 1.0 : 0.0;
  if (value.is_string()) return number_of_text(value.get<std::string>());
  return std::nullopt;
}

DesktopRemoteConfig::DesktopRemoteConfig(fs::path save_root, std::string source, Downloader& http,
                                         EventQueue& events)
    : save_root_(std::move(save_root)), source_(std::move(source)), http_(http), events_(events) {
  if (auto text = read_small_file(save_root_ / kStore, kMaxConfigBytes)) {
    auto j = json_in::parse(*text, "remote config store");
    if (j && j->is_object()) values_ = std::move(*j);
  }
}

DesktopRemoteConfig::~DesktopRemoteConfig() {
  // The download callback captures this object, so an open request must not outlive it.
  if (request_ >= 0) http_.cancel(request_);
}

void DesktopRemoteConfig::init(const std::string& defaults) {
  defaults_ = parse_config_defaults(defaults);
  // One fetch at a time: a repeated init still replaces the defaults but leaves a running or
  // waiting fetch alone.
  if (source_.empty() || request_ >= 0 || read_file_pending_) return;
  if (is_download_url(source_)) {
    request_ =
        http_.download(source_, save_root_ / ".remote_config.download", [this](const nlohmann::json& e) {
          // Status 1 leaves the request open; any other status ends it, and clearing request_ then
          // lets a later init fetch again.
          if (e["status"] == 1) return;
          request_ = -1;
          std::optional<std::string> text;
          if (e.contains("result")) {
            fs::path file = e["result"].get<std::string>();
            text = read_small_file(file, kMaxConfigBytes);
            std::error_code ec;
            // The download is only a carrier: its values are merged into the store, so the file
            // goes whether or not it could be read.
            fs::remove(file, ec);
          }
          fetched(text, e.value("error", std::string("unreadable")));
        });
    if (request_ < 0) fetched(std::nullopt, "refused source");
  } else {
    // A plain file is read at the next poll, as a download would answer: never inside init.
    read_file_pending_ = true;
  }
}

void DesktopRemoteConfig::poll() {
  if (!read_file_pending_) return;
  read_file_pending_ = false;
  fetched(read_small_file(source_, kMaxConfigBytes), "cannot read " + source_);
}

void DesktopRemoteConfig::fetched(const std::optional<std::string>& text, const std::string& why) {
  // A missing text and one that does not parse both become a null value, so the single object
  // check below catches every kind of failure.
  nlohmann::json j = text ? json_in::parse(*text, "remote config").value_or(nlohmann::json()) : nlohmann::json();
  if (!j.is_object()) {
    log_line("remote config: fetch failed: " + (text ? std::string("not a JSON object") : why));
    events_.push(AsyncKind::Extension, {{"id", "remote_config"}, {"fetch", 0}});
    return;
  }
  nlohmann::json keys = nlohmann::json::array();
  for (auto& [key, value] : j.items()) {
    // Nulls, arrays and nested objects are passed over and keep any older value. From
    // {"a":1,"b":null,"c":[2]} only "a" is merged and reported.
    if (!value.is_primitive() || value.is_null()) continue;
    values_[key] = value;
    keys.push_back(key);
  }
  // The merged set is stored, including keys this fetch did not bring. If the write fails, the new
  // values still hold for this run and the fetch still counts as done.
  if (!write_file_atomic(save_root_ / kStore, values_.dump())) log_line("remote config: cannot store values");
  events_.push(AsyncKind::Extension, {{"id", "remote_config"}, {"fetch", 1}, {"keys", keys}});
}

std::optional<double> DesktopRemoteConfig::number(const std::string& key) const {
  return lookup(values_, defaults_, key);
}

void RecordingRemoteConfig::init(const std::string& defaults) {
  // Each defaults text is kept for inspection, and no fetch is started.
  inits.push_back(defaults);
  defaults_ = parse_config_defaults(defaults);
}

std::optional<double> RecordingRemoteConfig::number(const std::string& key) const {
  return lookup(values, defaults_, key);
}

void RecordingRemoteConfig::complete_fetch(const nlohmann::json& fetched) {
  // Merges over the present values, so a key absent from the fetch keeps its old one.
  values.update(fetched);
  nlohmann::json keys = nlohmann::json::array();
  for (auto& [key, value] : fetched.items()) keys.push_back(key);
  events_.push(AsyncKind::Extension, {{"id", "remote_config"}, {"fetch", 1}, {"keys", keys}});
}

}  // namespace eng::services
