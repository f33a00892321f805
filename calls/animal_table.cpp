/*
 * Turns an animal id into the texts that calls, reports and reminders show. Ids arrive as doubles,
 * and every lookup passes through index_of first, so a fraction, a NaN or a number out of range
 * ends as empty text and never reaches an array.
 */
#include "calls/animal_table.h"

#include <array>
#include <cmath>
#include <cstddef>

#include "core/animals.h"
#include "core/helpers.h"

namespace {
// The position in each table is the animal's id, so all the tables must keep one order: 6 is
// Penguin here, Пингвин and Pinguino below. A missing entry would still compile and leave a null
// pointer, from which no std::string may be built.
constexpr std::array<const char*, kAnimalCount> kDisplay{
    "Elephant", "Tiger", "Parrot", "Pig",     "Chicken", "Lion", "Penguin", "Monkey", "Panda", "Squirrel",
    "Snake",    "Cow",   "Mouse",  "Rooster", "Duck",    "Dog",  "Horse",   "Goat",   "Sheep", "Cat"};
constexpr std::array<const char*, kAnimalCount> kRussian{
    "Слоник",    "Тигренок", "Попугай", "Свинка",  "Курица", "Лев",   "Пингвин",
    "Обезьянка", "Панда",    "Белочка", "Змейка",  "Корова", "Мышка", "Петух",
    "Утка",      "Собачка",  "Лошадка", "Козочка", "Овечка", "Котик"};
constexpr std::array<const char*, kAnimalCount> kSpanish{
    "Elefante",  "Tigre", "Loro",  "Cerdo", "Gallina", "Leon",  "Pinguino", "Mono",  "Panda", "Ardilla",
    "Serpiente", "Vaca",  "Raton", "Gallo", "Pato",    "Perro", "Caballo",  "Cabra", "Oveja", "Gato"};

// The index of a whole id in range, or -1.
int index_of(double id) {
  // These tests must come before the cast, which is undefined for NaN or huge values. 19 passes;
  // 20, -1 and 2.5 give -1.
  if (!std::isfinite(id) || id < 0 || id >= kAnimalCount || id != std::floor(id)) return -1;
  return static_cast<int>(id);
}

template <class T>
std::string at(const T& table, double id) {
  int i = index_of(id);
  return i < 0 ? "" : std::string(table[static_cast<std::size_t>(i)]);
}
}  // namespace

std::string analytics_name(double id) {
  int i = index_of(id);
  return i < 0 ? "" : std::string(kAnimals[static_cast<std::size_t>(i)].name);
}

std::string display_name(double id) {
  return at(kDisplay, id);
}

std::string reminder_name(double id, const std::string& lang) {
  if (lang == "ru" || lang == "RU") return at(kRussian, id);
  if (lang == "es" || lang == "ES") return at(kSpanish, id);
  return at(kDisplay, id);
}

std::string number_text(double id) {
  int i = index_of(id);
  return i < 0 ? "" : std::to_string(kAnimals[static_cast<std::size_t>(i)].number);
}

// Both parts go in unescaped, so neither may hold a quote or a backslash.
std::string outgoing_report(const std::string& who, const std::string& what) {
  return R"({"Outgoing":{")" + who + R"(":")" + what + R"("}})";
}

void animal_call(eng::Entity& e, has_animal_name& named) {
  named.animal = display_name(e.image_index);
}
