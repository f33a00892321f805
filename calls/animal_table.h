#pragma once
// The twenty animals as calls, messages, the phone book and the reminders name them. Every lookup
// takes any id: one outside 0..19 gives the empty text.
#include <string>

#include "engine/app/entity.h"

inline constexpr int kAnimalCount = 20;

// The name the reports carry ("pinguin", "ruster").
std::string analytics_name(double id);
// The name the child reads ("Penguin", "Rooster").
std::string display_name(double id);
// The name in a reminder for this device language ("ru"/"RU" Russian, "es"/"ES" Spanish, else English).
std::string reminder_name(double id, const std::string& device_language);
// The three digits of the animal's number ("" out of range).
std::string number_text(double id);

// {"Outgoing":{"<who>":"<what>"}}
std::string outgoing_report(const std::string& who, const std::string& what);

// Sets the entity's `animal` text to the display name of its frame number.
struct has_animal_name {
  std::string animal;
};
void animal_call(eng::Entity& e, has_animal_name& named);
