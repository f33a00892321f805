/*
 * Holds what the download backends share: scheme checks, the early failure report and get_file(),
 * which resolves the path under the save root and wraps download() with a listener that posts to
 * the event queue. The recording backend opens no connection; it stores requests and posts an
 * event when answer() is called.
 */
#include "engine/services/http.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "engine/io/durable.h"
#include "engine/io/log.h"
#include "engine/services/files.h"

namespace eng::services {
namespace fs = std::filesystem;

namespace {
bool starts_with_ci(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char a = text[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (a != prefix[i]) return false;
  }
  return true;
}

}  // namespace

nlohmann::json early_http_failure(int id, const std::string& url, const char* why) {
  return {{"id", id},         {"url", url},           {"status", -1},
          {"http_status", 0}, {"content_length", -1}, {"size_downloaded", 0},
          {"error", why}};
}

bool is_file_url(std::string_view url) {
  return starts_with_ci(url, "file://");
}

int Downloader::get_file(const std::string& url, const std::string& file) {
  auto target = resolve_under(save_root_, file);
  if (!target || file.back() == '/') {
    log_line("http: refused target path \"" + file + "\"");
    return -1;
  }
  return download(url, *target, [this, file](const nlohmann::json& e) {
    nlohmann::json map = e;
    // Swaps the path reported by download() for the name the game asked for. Maps without "result"
    // pass unchanged.
    if (map.contains("result")) map["result"] = file;
    events_.push(AsyncKind::Http, std::move(map));
  });
}

bool is_download_url(std::string_view url) {
  return starts_with_ci(url, "file://") || starts_with_ci(url, "http://") || starts_with_ci(url, "https://");
}

int RecordingHttp::get_file(const std::string& url, const std::string& file) {
  if (!is_download_url(url) || !is_safe_relative_path(file)) return -1;
  // An id is the vector index plus one, so cancelled entries must stay in place.
  int id = static_cast<int>(requests_.size()) + 1;
  requests_.push_back({id, url, file});
  return id;
}

bool RecordingHttp::cancel(int id) {
  if (id < 1 || id > static_cast<int>(requests_.size()) || requests_[id - 1].cancelled) return false;
  requests_[id - 1].cancelled = true;
  return true;
}

bool RecordingHttp::running(int id) const {
  return id >= 1 && id <= static_cast<int>(requests_.size()) && !requests_[id - 1].cancelled;
}

void RecordingHttp::answer(int id, nlohmann::json fields) {
  nlohmann::json map{{"id", id}};
  if (id >= 1 && id <= static_cast<int>(requests_.size())) map["url"] = requests_[id - 1].url;
  // fields wins over the defaults, even for "id"; an unknown id gets no default "url".
  map.update(fields);
  events_.push(AsyncKind::Http, std::move(map));
}

}  // namespace eng::services
