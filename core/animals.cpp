/*
 * Finds an animal's id by scanning kAnimals; 123 gives 0, 123.5 nothing.
 */
#include "core/animals.h"

#include <cstddef>

std::optional<int> animal_by_number(double number) {
  for (std::size_t id = 0; id < kAnimals.size(); ++id)
    if (kAnimals[id].number == number) return static_cast<int>(id);
  return std::nullopt;
}
