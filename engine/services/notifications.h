#pragma once
// Local notifications (the call reminders). A reminder that falls due while the game runs is handed to it
// as the AsyncKind::Notification event {"type":"get_notification","status":1,"data":...}, once.
#include <filesystem>
#include <string>
#include <vector>

#include <sys/types.h>
#include <nlohmann/json.hpp>

#include "engine/services/events.h"
#include "engine/services/local_time.h"

namespace eng::services {

struct Reminder {
  LocalTime time;
  std::string title, body, data;
};

class Notifications {
 public:
  virtual ~Notifications() = default;
  virtual void schedule(const LocalTime& time, const std::string& title, const std::string& body,
                        const std::string& data) = 0;
  virtual void cancel_all() = 0;
  // Hands a delivered reminder to the game as it stands (a script line's notification).
  virtual void deliver(const nlohmann::json& map) = 0;
  // Delivers every reminder due at `now`.
  virtual void poll(const LocalTime& now) = 0;
  virtual std::vector<Reminder> pending() const = 0;
};

// The desktop backend keeps the schedule in "notifications.json" of the save area. Reminders that fell
// due while the game was not running are dropped at the first poll: nobody saw them. A delivered
// reminder is also shown on the desktop through notify-send when that program exists.
class DesktopNotifications final : public Notifications {
 public:
  DesktopNotifications(std::filesystem::path save_root, EventQueue& events, bool desktop_popups = true);
  ~DesktopNotifications() override;
  void schedule(const LocalTime& time, const std::string& title, const std::string& body,
                const std::string& data) override;
  void cancel_all() override;
  void deliver(const nlohmann::json& map) override;
  void poll(const LocalTime& now) override;
  std::vector<Reminder> pending() const override;

 private:
  struct Entry {
    Reminder reminder;
    bool earlier_run;  // read from the schedule file: scheduled by a previous run
  };
  void save() const;
  // The game keeps a handful of reminders; a runaway caller must not grow the file without end.
  static constexpr size_t kMaxPending = 64;
  void keep_within_bound();
  void show_on_desktop(const Reminder& r);
  void reap_children();

  std::filesystem::path file_;
  EventQueue& events_;
  bool desktop_popups_;
  bool first_poll_ = true;
  std::vector<Entry> pending_;
  std::vector<pid_t> children_;
};

class RecordingNotifications final : public Notifications {
 public:
  explicit RecordingNotifications(EventQueue& events) : events_(events) {}
  void schedule(const LocalTime& time, const std::string& title, const std::string& body,
                const std::string& data) override;
  void cancel_all() override;
  void deliver(const nlohmann::json& map) override;
  void poll(const LocalTime&) override {}
  std::vector<Reminder> pending() const override { return scheduled; }

  std::vector<Reminder> scheduled;
  int cancels = 0;

 private:
  EventQueue& events_;
};

// The full path of an executable found on PATH, or "" (never through a shell).
std::string find_on_path(const std::string& program);

}  // namespace eng::services
