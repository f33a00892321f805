/*
 * Keeps reminders until they fall due and turns them into events on the shared queue. In the
 * desktop backend the schedule is loaded once by the constructor and written back after each
 * change; poll takes the due entries out, saves what remains, then posts the events and optionally
 * starts a notify-send process for each. Those processes are collected by later polls and finally
 * by the destructor. The recording backend keeps its list in memory and leaves delivery to an
 * explicit deliver call.
 */
#include "engine/services/notifications.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/io/json_in.h"
#include "engine/io/log.h"
#include "engine/io/records.h"
#include "engine/services/files.h"

extern char** environ;

namespace eng::services {
namespace fs = std::filesystem;

namespace {
nlohmann::json to_json(const Reminder& r) {
  return {{"time", r.time.text()}, {"title", r.title}, {"body", r.body}, {"data", r.data}};
}

void record(const Reminder& r) {
  records::notification(r.time.text(), r.title, r.body, r.data);
}

nlohmann::json delivered_map(const Reminder& r) {
  return {
      {"type", "get_notification"}, {"status", 1}, {"data", r.data}, {"title", r.title}, {"body", r.body}};
}
}  // namespace

std::string find_on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  // A name with a slash is already a path and is refused, not looked up.
  if (!path || program.empty() || program.find('/') != std::string::npos) return "";
  std::string all = path;
  size_t start = 0;
  while (start <= all.size()) {
    size_t end = all.find(':', start);
    if (end == std::string::npos) end = all.size();
    std::string dir = all.substr(start, end - start);
    // An empty PATH entry, which by convention means the current directory, is skipped, so a
    // program there is not picked up through it.
    if (!dir.empty()) {
      std::string candidate = dir + "/" + program;
      if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    start = end + 1;
  }
  return "";
}

DesktopNotifications::DesktopNotifications(fs::path save_root, EventQueue& events, bool desktop_popups)
    : file_(save_root / "notifications.json"), events_(events), desktop_popups_(desktop_popups) {
  constexpr std::string_view what = "notifications.json";
  std::error_code ec;
  auto text = read_small_file(file_);
  if (!text) {
    if (fs::exists(file_, ec)) log_line("notifications: the schedule is not a readable file under 1 MiB; starting empty");
    return;
  }
  auto doc = json_in::parse(*text, what);
  if (!doc || !json_in::array(*doc, "pending", what).is_array()) {
    log_line("notifications: unreadable schedule, starting empty");
    return;
  }
  for (const auto& item : (*doc)["pending"]) {
    if (!item.is_object()) {
      log_line("notifications: a reminder that is not an object; skipped");
      continue;
    }
    auto time = LocalTime::parse(json_in::text(item, "time", what));
    // A reminder without a valid time could not be ordered or fall due, so it is dropped, while
    // the rest of the schedule still loads.
    if (!time) continue;
    pending_.push_back({{*time, json_in::text(item, "title", what), json_in::text(item, "body", what),
                         json_in::text(item, "data", what)},
                        true});
  }
  // The file may hold more entries than the limit, so the bound applies to loaded reminders as
  // well as new ones.
  keep_within_bound();
}

void DesktopNotifications::keep_within_bound() {
  if (pending_.size() <= kMaxPending) return;
  log_line("notifications: " + std::to_string(pending_.size()) + " reminders pending; keeping the " +
           std::to_string(kMaxPending) + " scheduled last");
  // New entries are appended, so the front holds those scheduled earliest, whatever their due
  // time. With 70 pending, the first 6 go.
  pending_.erase(pending_.begin(), pending_.end() - static_cast<std::ptrdiff_t>(kMaxPending));
}

DesktopNotifications::~DesktopNotifications() {
  // notify-send exits at once; the children are waited for so none is left a zombie.
  for (pid_t pid : children_) ::waitpid(pid, nullptr, 0);
}

void DesktopNotifications::save() const {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& e : pending_) list.push_back(to_json(e.reminder));
  nlohmann::json doc{{"pending", list}};
  // The replace handler substitutes invalid UTF-8 in a title or body; the default handler would
  // throw from dump. A failed write is only logged, and the schedule in memory stays in force.
  if (!write_file_atomic(file_, doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)))
    log_line("notifications: cannot save the schedule");
}

void DesktopNotifications::schedule(const LocalTime& time, const std::string& title, const std::string& body,
                                    const std::string& data) {
  Reminder r{time, title, body, data};
  record(r);
  // False marks the entry as made in this run, so the first poll delivers it even if its time has
  // already passed.
  pending_.push_back({std::move(r), false});
  keep_within_bound();
  save();
}

void DesktopNotifications::cancel_all() {
  pending_.clear();
  save();
}

// Bypasses the schedule: nothing is looked up, removed or saved. A map that is not an object
// becomes a status 0 event, so the queue still gets an answer.
void DesktopNotifications::deliver(const nlohmann::json& map) {
  events_.push(AsyncKind::Notification,
               map.is_object() ? map : nlohmann::json{{"status", 0}, {"error", "bad"}});
}

std::vector<Reminder> DesktopNotifications::pending() const {
  std::vector<Reminder> out;
  for (const auto& e : pending_) out.push_back(e.reminder);
  return out;
}

void DesktopNotifications::poll(const LocalTime& now) {
  reap_children();
  // The flag is used up by the first call even when nothing is due. A reminder loaded from the
  // file that falls due later in this run is therefore delivered normally.
  bool first = first_poll_;
  first_poll_ = false;
  // The defaulted comparison goes from year down to second, so this is chronological order, and a
  // reminder for exactly `now` counts as due.
  auto due = [&](const Entry& e) { return e.reminder.time <= now; };
  if (std::none_of(pending_.begin(), pending_.end(), due)) return;

  std::vector<Entry> fired, later;
  for (auto& e : pending_) (due(e) ? fired : later).push_back(std::move(e));
  pending_ = std::move(later);
  // Saved before delivery, so that a crash in the game never delivers the same reminder twice.
  save();
  // Several reminders may fall due between two polls; they go out in time order, and those with
  // equal times keep the order in which they were scheduled.
  std::stable_sort(fired.begin(), fired.end(),
                   [](const Entry& a, const Entry& b) { return a.reminder.time < b.reminder.time; });
  for (const auto& e : fired) {
    // Dropped here only after the save above, so a missed reminder does not come back at the next
    // start.
    if (first && e.earlier_run) {
      log_line("notifications: reminder of " + e.reminder.time.text() +
               " fell due while the game was closed");
      continue;
    }
    events_.push(AsyncKind::Notification, delivered_map(e.reminder));
    if (desktop_popups_) show_on_desktop(e.reminder);
  }
}

void DesktopNotifications::show_on_desktop(const Reminder& r) {
  // PATH is searched once per process; a program installed later is not noticed until the next
  // start.
  static const std::string program = find_on_path("notify-send");
  if (program.empty()) return;
  // An argument vector, never a shell line; "--" keeps a text that starts with '-' from reading as an option.
  std::vector<std::string> args = {program, "--app-name=Dindolo", "--", r.title, r.body};
  // The pointers refer to the strings in args, which must stay alive and unchanged until the spawn
  // call returns. The list must end with a null pointer.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) == 0)
    children_.push_back(pid);
}

void DesktopNotifications::reap_children() {
  // With WNOHANG, waitpid gives 0 while the child still runs, so that pid is kept. A finished
  // child gives its pid and an error gives -1; both are removed, as there is nothing left to wait
  // for.
  std::erase_if(children_, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

void RecordingNotifications::schedule(const LocalTime& time, const std::string& title,
                                      const std::string& body, const std::string& data) {
  Reminder r{time, title, body, data};
  record(r);
  scheduled.push_back(std::move(r));
}

void RecordingNotifications::cancel_all() {
  ++cancels;
  scheduled.clear();
}

void RecordingNotifications::deliver(const nlohmann::json& map) {
  events_.push(AsyncKind::Notification, map);
}

}  // namespace eng::services
