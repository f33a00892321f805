/*
 * Starts animations and keeps a list of ends owed for those that could not start, which
 * deliver_missing_animation_ends works off frame by frame.
 */
#include "core/skeleton_play.h"

#include <vector>

#include "core/art.h"
#include "core/game.h"
#include "engine/app/skeleton_art.h"
#include "engine/app/world.h"
#include "engine/io/log.h"
#include "engine/io/records.h"

namespace {
struct OwedEnd {
  eng::EntityId entity;
  int track;
  long due_frame;
};
std::vector<OwedEnd> owed;
}  // namespace

bool play_animation(eng::Entity& e, const std::string& name, bool loop, int track, float mix) {
  const bool skeleton = e.image.kind == eng::Art::Kind::skeleton && art_exists(e.image);
  if (skeleton && eng::set_animation(e, name, loop, track, mix)) return true;
  const std::string what =
      std::string(e.kind()) + (skeleton ? " has no animation " : " has no skeleton for ") + name;
  eng::log_line("animation: " + what);
  eng::records::asset_miss("animation", std::string(e.kind()) + ":" + name);
  // Asked for in frame 100, the end falls due in 101, so the caller finishes its own set-up before
  // it hears the end.
  owed.push_back({e.id(), track, game::world().frame() + 1});
  return false;
}

void deliver_missing_animation_ends() {
  if (owed.empty()) return;
  const long now = game::world().frame();
  std::vector<OwedEnd> due;
  // Due entries leave the list before any handler runs: a handler may call play_animation, which
  // can append to owed and would upset a walk over it.
  std::erase_if(owed, [&](const OwedEnd& o) {
    if (o.due_frame > now) return false;
    due.push_back(o);
    return true;
  });
  for (const auto& o : due) {
    // Only the id was kept, because the entity may have been destroyed since.
    if (auto* e = game::world().find(o.entity); e && e->alive()) e->on_animation_end(o.track);
  }
}
