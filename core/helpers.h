#pragma once
// Small helpers the whole game shares: text-to-number, splitting, membership, wrap-around limits, random
// picks and one-line text files in the save area.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/rand.h"

// Tolerant number reader: drops everything but digits and points (commas count as points); no digit gives 0.
double f_real(std::string_view text);
inline double f_real(std::nullopt_t) {
  return 0;
}

// The text form of a number the game writes and reports: 5 -> "5", 1.5 -> "1.5".
std::string num_text(double value);

// Pieces between delimiters; empty pieces are dropped.
std::vector<std::string> str_split(std::string_view text, char delimiter);

template <class V, class... C>
bool equals_to_oneof(const V& value, const C&... candidates) {
  return ((value == candidates) || ...);
}

template <class T, class V>
int array_index_of(const std::vector<T>& array, const V& value) {
  for (std::size_t i = 0; i < array.size(); ++i)
    if (array[i] == value) return static_cast<int>(i);
  return -1;
}

// Wrap-around limit: above high becomes low, below low becomes high.
template <class T>
T round_clamp(T value, T low, T high) {
  if (value > high) return low;
  if (value < low) return high;
  return value;
}

// Fisher-Yates after a fresh seed, as the games expect a new order on every call.
template <class T>
std::vector<T> array_shuffle(std::vector<T> array) {
  game::randomize();
  for (std::size_t i = array.size(); i-- > 1;) {
    auto r = static_cast<std::size_t>(game::irandom(0, static_cast<int>(i)));
    std::swap(array[i], array[r]);
  }
  return array;
}

// count distinct integers in minimum..maximum, in the order drawn; count is capped at the range size.
std::vector<int> irandom_arr(int minimum, int maximum, int count);

// One-line text files in the save area; a missing file gives the default text, or "".
std::string f_read_file(const std::string& path, const std::optional<std::string>& fallback = std::nullopt);
std::string f_read_file(const std::string& path, double fallback);
void f_write_file(const std::string& path, const std::string& value = "");
void f_write_file(const std::string& path, double value);

// A message for the developer: a message box on a desktop window, the debug log everywhere.
void show_messag(const std::string& text);

namespace eng {
class Entity;
}  // namespace eng

// Runs one of the entity's own callbacks at once; kind 0 is the user events (0..15).
inline constexpr int kUserEventCallback = 0;
void event(eng::Entity& self, int callback_kind, int number);
