/*
 * Keeps two tables, name to factory and C++ type to name, which add() fills together so that a
 * kind can be made by name and its name found from its class. An unknown name or type gives an
 * empty result, not an error.
 */
#include "engine/app/kinds.h"

#include <map>
#include <unordered_map>

namespace eng::kinds {
namespace {
struct Entry {
  Factory factory;
};
// Function-local statics: registrars run from other translation units' static initialisers.
std::map<std::string, Entry, std::less<>>& by_name() {
  static std::map<std::string, Entry, std::less<>> m;
  return m;
}
std::unordered_map<std::type_index, std::string>& by_type() {
  static std::unordered_map<std::type_index, std::string> m;
  return m;
}
}  // namespace

void add(std::string name, std::type_index type, Factory factory) {
  // Copies the name before the next line moves it away. Adding a name again replaces its factory.
  by_type()[type] = name;
  by_name()[std::move(name)] = Entry{std::move(factory)};
}

std::unique_ptr<Entity> make(std::string_view name) {
  auto it = by_name().find(name);
  if (it == by_name().end()) return nullptr;
  return it->second.factory();
}

bool known(std::string_view name) { return by_name().find(name) != by_name().end(); }

std::string_view name_of(std::type_index type) {
  auto it = by_type().find(type);
  // The view points into the table's own string, so no copy is made.
  return it == by_type().end() ? std::string_view{} : std::string_view{it->second};
}

std::vector<std::string> names() {
  std::vector<std::string> out;
  for (const auto& [name, entry] : by_name()) out.push_back(name);
  return out;
}

}  // namespace eng::kinds
