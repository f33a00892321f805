/*
 * Posts one batch as a JSON body and waits for the answer. It runs on the analytics worker with
 * the queue unlocked, and its result decides whether the batch leaves the queue.
 */
#include <curl/curl.h>

#include "engine/io/log.h"
#include "engine/services/analytics.h"

// The endpoint's client on the desktop: one JSON POST per batch through libcurl.
namespace eng::services {
namespace {
// Without a write callback libcurl prints the answer to stdout. Returning less than the full count
// would abort the transfer.
size_t discard_body(char*, size_t size, size_t count, void*) {
  return size * count;
}
}  // namespace

bool DesktopAnalytics::post(const std::vector<std::string>& lines, long timeout_seconds) {
  std::string body = "{\"events\":[";
  // Each line is already a JSON object, so joining them with commas is enough: two lines give
  // {"events":[a,b]}.
  for (size_t i = 0; i < lines.size(); ++i) body += (i ? "," : "") + lines[i];
  body += "]}";
  static const bool curl_ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)curl_ready;
  CURL* easy = curl_easy_init();
  if (!easy) return false;
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
  std::string auth;
  if (!endpoint_.key.empty()) {
    auth = "Authorization: Bearer " + endpoint_.key;
    headers = curl_slist_append(headers, auth.c_str());
  }
  curl_easy_setopt(easy, CURLOPT_URL, endpoint_.url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  // Keeps libcurl from using signals for timeouts, which do not suit a worker thread.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  // libcurl keeps only a pointer to the body, so the string must live until the transfer ends; the
  // same holds for the header list.
  curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.c_str());
  curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(easy, CURLOPT_TIMEOUT, timeout_seconds);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, timeout_seconds);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, discard_body);
  CURLcode rc = curl_easy_perform(easy);
  long code = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
  curl_slist_free_all(headers);
  curl_easy_cleanup(easy);
  // The key stays out of the log: only the outcome is written.
  if (rc != CURLE_OK)
    log_line(std::string("analytics: post failed: ") + curl_easy_strerror(rc));
  else if (code < 200 || code >= 300)
    log_line("analytics: endpoint answered HTTP " + std::to_string(code));
  // Redirects are not followed by default, so a 3xx answer counts as a failure too.
  return rc == CURLE_OK && code >= 200 && code < 300;
}

}  // namespace eng::services
