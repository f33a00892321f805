#pragma once
// Array1: a small list record that either shares the caller's list or keeps its own copy. Games hand
// these around so that a change made by one entity is seen by the others (shared) or not (copy).
#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "engine/io/log.h"

template <class T>
class Array1 {
 public:
  using Array = std::shared_ptr<std::vector<T>>;

  // A shared list the caller can keep and hand to Array1 by reference.
  static Array list(std::vector<T> values = {}) {
    return std::make_shared<std::vector<T>>(std::move(values));
  }

  // Constructing from something that is not a list is logged and gives no record.
  static std::optional<Array1> make(const Array& source, bool by_reference = true) {
    if (!source) {
      eng::log_line("Array1: the source is not an array");
      return std::nullopt;
    }
    return Array1(source, by_reference);
  }

  // Copy mode over a plain list: the usual way the games build a private list.
  static Array1 copy_of(const std::vector<T>& values) { return Array1(list(values), false); }

  bool some(auto&& predicate) const { return std::any_of(array->begin(), array->end(), predicate); }
  bool every(auto&& predicate) const { return std::all_of(array->begin(), array->end(), predicate); }

  void del_val(const T& value) { std::erase(*array, value); }
  void del_idx(std::size_t index) {
    if (index < array->size()) array->erase(array->begin() + static_cast<std::ptrdiff_t>(index));
  }
  std::size_t len() const { return array->size(); }
  // Out of range gives the empty value rather than a crash.
  T get_value(std::size_t index) const { return index < array->size() ? (*array)[index] : T{}; }

  void push(const T& value) { array->push_back(value); }
  // A shared record appends the elements; a copy lays them over its own from index 0 on.
  void push(const std::vector<T>& values) {
    if (ref) {
      array->insert(array->end(), values.begin(), values.end());
      return;
    }
    if (array->size() < values.size()) array->resize(values.size());
    std::copy(values.begin(), values.end(), array->begin());
  }

  bool ref = true;
  Array array;

 private:
  Array1(const Array& source, bool by_reference)
      : ref(by_reference), array(by_reference ? source : std::make_shared<std::vector<T>>(*source)) {}
};
