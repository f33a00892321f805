#pragma once
// Call reminders: six local notifications over the coming nine days, always at one hour of the day
// (kept in "flounch.hour"), each announcing that a random animal is calling.
#include <array>
#include <string>

#include "engine/services/local_time.h"

inline constexpr std::array<int, 6> kReminderDays{1, 2, 3, 5, 7, 9};

std::string loc_tit();
std::string loc_anim(double id);
std::string loc_cal();

// Lets the phone screen's creation schedule the reminders (core/seams.h); the start-up wiring calls it.
void install_reminders();
// Schedules the six reminders from `now`. Throws when the scheduler fails; the caller logs it.
void schedule_reminders(const eng::services::LocalTime& now);
