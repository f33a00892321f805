#pragma once
// The twenty animals of the phone: analytics names and three-digit numbers, indexed by animal id.
#include <array>
#include <optional>
#include <string_view>

struct AnimalInfo {
  std::string_view name;  // analytics name, spelled as the reports expect ("pinguin", "ruster")
  int number;
};

inline constexpr std::array<AnimalInfo, 20> kAnimals{{
    {"elephant", 123}, {"tiger", 777},   {"parrot", 345}, {"pig", 435},    {"chicken", 812},
    {"lion", 224},     {"pinguin", 753}, {"ape", 901},    {"panda", 456},  {"squirrel", 147},
    {"serpent", 963},  {"cow", 112},     {"mouse", 555},  {"ruster", 159}, {"drake", 332},
    {"dog", 951},      {"horse", 591},   {"goat", 334},   {"sheep", 246},  {"kitten", 111},
}};

// The animal whose number is this value, if any (123 is the elephant, 111 the kitten).
std::optional<int> animal_by_number(double number);
