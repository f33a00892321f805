#include "core/modal.h"

#include <algorithm>

#include "core/game.h"
#include "core/touch.h"
#include "engine/app/world.h"

namespace modal {
namespace {

// The layers live in the run's touch poller, so a new run starts with none.
std::vector<multy::ModalLayer>* layers() {
  if (!game::has_engine()) return nullptr;
  auto* poller = multy::current();
  return poller ? &poller->modal_layers : nullptr;
}

bool gone(eng::EntityId id) {
  auto* e = game::world().find<eng::Entity>(id);
  return !e || !e->alive();
}

// Drops the layers whose owner has left; a layer over a closed one goes with it.
std::vector<multy::ModalLayer>* open_layers() {
  auto* list = layers();
  if (!list) return nullptr;
  auto first_gone = std::find_if(list->begin(), list->end(), [](auto& l) { return gone(l.owner); });
  list->erase(first_gone, list->end());
  return list;
}

}  // namespace

void open(const eng::Entity& layer) {
  auto* list = open_layers();
  if (!list) return;
  for (auto& l : *list)
    if (l.owner == layer.id()) return;
  list->push_back({layer.id(), {}});
}

void admit(const eng::Entity& layer, const eng::Entity& member) {
  if (auto* list = open_layers())
    for (auto& l : *list)
      if (l.owner == layer.id()) l.members.push_back(member.id());
}

void close(const eng::Entity& layer) {
  auto* list = open_layers();
  if (!list) return;
  auto it = std::find_if(list->begin(), list->end(), [&](auto& l) { return l.owner == layer.id(); });
  list->erase(it, list->end());
}

bool any() {
  auto* list = open_layers();
  return list && !list->empty();
}

bool receives(const mtObj& e) {
  // Not tidied here: a layer whose owner closes during a poll keeps the rest of that poll to itself.
  auto* list = layers();
  if (!list || list->empty() || e.mt_beside_modal) return true;
  const auto& top = list->back();
  return e.id() == top.owner ||
         std::find(top.members.begin(), top.members.end(), e.id()) != top.members.end();
}

}  // namespace modal
