#pragma once
// Asynchronous platform results handed to the game: every service posts here from poll(), and the frame
// loop drains the queue once per frame, in its asynchronous phase, on the game thread.
#include <deque>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace eng::services {

enum class AsyncKind {
  Http,          // an HTTP GET: "id", "status", "http_status", "url", "result", "content_length", ...
  Extension,     // a platform extension: "id" names the sender ("remote_assets", "remote_config")
  Notification,  // a delivered reminder: "type", "status", "data"
};

const char* to_string(AsyncKind kind);

struct AsyncEvent {
  AsyncKind kind;
  nlohmann::json map;
};

class EventQueue {
 public:
  void push(AsyncKind kind, nlohmann::json map) { events_.push_back({kind, std::move(map)}); }
  // Everything posted so far, oldest first; the queue is left empty.
  std::vector<AsyncEvent> drain();
  bool empty() const { return events_.empty(); }
  size_t size() const { return events_.size(); }

 private:
  std::deque<AsyncEvent> events_;
};

}  // namespace eng::services
