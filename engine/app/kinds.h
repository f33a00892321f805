#pragma once
// Entity kinds by name, so scene layouts can place them. A kind registers itself with one line in its
// own .cpp:
//   DINDOLO_KIND(dialer, "dialer");
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/app/entity.h"

namespace eng::kinds {

using Factory = std::function<std::unique_ptr<Entity>()>;

void add(std::string name, std::type_index type, Factory factory);
// nullptr when no kind of that name is registered.
std::unique_ptr<Entity> make(std::string_view name);
bool known(std::string_view name);
// The registered name of a C++ class, or "" for a class that was never registered.
std::string_view name_of(std::type_index type);
std::vector<std::string> names();

template <class T>
struct Registrar {
  explicit Registrar(const char* name) {
    add(name, typeid(T), [] { return std::unique_ptr<Entity>(new T()); });
  }
};

}  // namespace eng::kinds

#define DINDOLO_KIND_CAT2(a, b) a##b
#define DINDOLO_KIND_CAT(a, b) DINDOLO_KIND_CAT2(a, b)
#define DINDOLO_KIND(Type, name) \
  static const ::eng::kinds::Registrar<Type> DINDOLO_KIND_CAT(dindolo_kind_registrar_, __LINE__)(name)
