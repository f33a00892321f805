/*
 * Names the event kinds and empties the queue by moving its payloads out in posting order.
 */
#include "engine/services/events.h"

namespace eng::services {

const char* to_string(AsyncKind kind) {
  switch (kind) {
    case AsyncKind::Http:
      return "http";
    case AsyncKind::Extension:
      return "extension";
    case AsyncKind::Notification:
      return "notification";
  }
  return "unknown";
}

std::vector<AsyncEvent> EventQueue::drain() {
  std::vector<AsyncEvent> out(std::make_move_iterator(events_.begin()),
                              std::make_move_iterator(events_.end()));
  // Moved-from events stay in the deque until this, and size() would still count them.
  events_.clear();
  return out;
}

}  // namespace eng::services
