#pragma once
// The switch behind "--network off" and the script's network lines: while it is off every download fails
// as it would offline and the voice-pack service reports no connection.
#include <atomic>

namespace eng::services {

class NetworkSwitch {
 public:
  bool online() const { return online_.load(std::memory_order_relaxed); }
  void set_online(bool on) { online_.store(on, std::memory_order_relaxed); }

 private:
  std::atomic<bool> online_{true};
};

}  // namespace eng::services
