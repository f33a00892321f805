#include "calls/reminders.h"

#include "calls/animal_table.h"
#include "calls/platform_link.h"
#include "core/files.h"
#include "core/helpers.h"
#include "core/rand.h"
#include "core/seams.h"

namespace {
const char* kHourFile = "flounch.hour";

}  // namespace

void install_reminders() {
  // The main scene's creation steps schedule through this seam.
  seams().schedule_reminders = [] { schedule_reminders(local_now()); };
}

std::string loc_tit() {
  return "Dindolo";
}

std::string loc_anim(double id) {
  return reminder_name(id, device_language());
}

std::string loc_cal() {
  auto lang = device_language();
  if (lang == "ru" || lang == "RU") return " звонит тебе!";
  if (lang == "es" || lang == "ES") return " le esta llamando!";
  return " is calling you!";
}

void schedule_reminders(const eng::services::LocalTime& now) {
  bool stored = game::files::exists(kHourFile);
  double hour = stored ? f_real(f_read_file(kHourFile)) : now.hour;
  if (hour < 11 || hour > 20) hour = game::irandom(11, 20);
  if (!stored) f_write_file(kHourFile, hour);

  auto base = now;
  base.hour = static_cast<int>(hour);
  // Every visit of the phone screen schedules the coming days afresh: the new set replaces the old,
  // so a child is reminded once a day at most, however often the phone was opened.
  cancel_reminders();
  for (int days : kReminderDays) {
    game::randomize();
    auto when = base.plus_days(days);
    int animal = game::irandom(0, 19);
    schedule_reminder(when, loc_tit(), loc_anim(animal) + loc_cal(), std::to_string(animal));
  }
}
