/*
 * Owns the entities and runs the scenes and frame phases over them. Destroying an entity only
 * marks it dead; its memory is released by a sweep when no walk is in progress, so callbacks may
 * create and destroy freely while a phase iterates. Scene changes are likewise only noted when
 * asked for and carried out in end_frame, which ends the old scene, runs the switch steps and
 * builds the new one. Resting entities skip the step phases, timers, image animation and drawing,
 * and get their timers shifted when they wake. The entity list stays in creation order, which
 * lookup by id and drawing at equal depth rely on.
 */
#include "engine/app/world.h"

#include <algorithm>
#include <cmath>

#include "engine/io/log.h"
#include "engine/io/records.h"

namespace eng {

World::World(Engine* engine) : engine_(engine) { reset_views(); }

World::~World() {
  // No callbacks at shutdown: other subsystems may already be gone.
  entities_.clear();
}

Entity& World::adopt(std::unique_ptr<Entity> owned, std::string_view kind, double x, double y, double depth,
                     const nlohmann::json* fields) {
  Entity& e = *owned;
  e.world_ = this;
  // The id is taken here but the entity joins the list only after on_fields, so on_fields must not
  // create entities: theirs would have higher ids yet stand earlier, and the list would no longer
  // be sorted.
  e.id_ = EntityId{next_id_++};
  e.kind_ = std::string(kind);
  e.x = e.xstart = x;
  e.y = e.ystart = y;
  e.depth = depth;
  if (fields) e.on_fields(*fields);
  // Joining the list before on_create lets the entity be found by id from its own on_create, and
  // keeps anything created there behind it.
  entities_.push_back(std::move(owned));
  Walk walk(*this);
  e.created_ = true;
  e.on_create();
  return e;
}

Entity* World::create(std::string_view kind, double x, double y, double depth, const nlohmann::json& fields) {
  auto made = kinds::make(kind);
  if (!made) {
    log_line("create: no entity kind \"" + std::string(kind) + "\"");
    return nullptr;
  }
  return &adopt(std::move(made), kind, x, y, depth, &fields);
}

void World::destroy(Entity& e) {
  if (!e.alive_ || e.world_ != this) return;
  // Cleared before the callback, so destroying the entity again from on_destroy returns early and
  // on_destroy runs once.
  e.alive_ = false;
  Walk walk(*this);
  e.on_destroy();
}

Entity* World::find_entity(EntityId id) {
  if (!id) return nullptr;
  // Ids grow with creation order, so the vector is sorted by id.
  auto it = std::lower_bound(entities_.begin(), entities_.end(), id.value,
                             [](const std::unique_ptr<Entity>& p, std::uint64_t v) { return p->id_.value < v; });
  if (it == entities_.end() || (*it)->id_ != id || !(*it)->alive_) return nullptr;
  return it->get();
}

std::vector<Entity*> World::by_kind(std::string_view kind) {
  std::vector<Entity*> out;
  for (auto& p : entities_)
    if (p->alive_ && p->kind_ == kind) out.push_back(p.get());
  return out;
}

void World::for_all(const std::function<void(Entity&)>& fn) {
  Walk walk(*this);
  // Indices and a count fixed at the start: a callback may create entities and make the vector
  // reallocate, and those newcomers are left for the next walk.
  for (size_t i = 0, n = entities_.size(); i < n; ++i) {
    Entity* e = entities_[i].get();
    if (e->alive_) fn(*e);
  }
}

void World::collect() {
  // During a walk the dead stay in place, since erasing would shift the indices and free objects
  // still in use.
  if (walking_ == 0) sweep();
}

void World::sweep() {
  std::erase_if(entities_, [](const std::unique_ptr<Entity>& p) { return !p->alive_; });
}

// ---- Scenes ----------------------------------------------------------------------------------------

void World::define_scene(SceneLayout layout) {
  std::string name = layout.name;
  // A second definition under the same name replaces the first; the scene being played has its own
  // copy in scene_.
  defined_[name] = std::move(layout);
}

void World::add_creation_step(std::string scene, Step step) {
  creation_steps_[std::move(scene)].push_back(std::move(step));
}

void World::add_run_start(Step step) { run_start_.push_back(std::move(step)); }
void World::add_scene_switch(Step step) { scene_switch_.push_back(std::move(step)); }

std::optional<SceneLayout> World::find_layout(std::string_view name) {
  // Scenes defined in code win over those the layouts_ callback supplies.
  if (auto it = defined_.find(name); it != defined_.end()) return it->second;
  if (!layouts_ || name.empty()) return std::nullopt;
  auto layout = layouts_(name);
  // The layout takes the name it was asked for, so restart_scene and the creation steps find it
  // under that name.
  if (layout) layout->name = std::string(name);
  return layout;
}

bool World::scene_exists(std::string_view name) { return find_layout(name).has_value(); }

void World::go_to(std::string_view scene) {
  auto layout = find_layout(scene);
  if (!layout) {
    log_line("go_to: there is no scene \"" + std::string(scene) + "\"; staying in \"" + scene_.name + "\"");
    return;
  }
  // A restart of the application already asked for in this frame wins over a plain switch.
  if (pending_ && pending_->kind == Pending::Kind::restart_app) return;
  // The layout is looked up now and kept, so an unknown name is reported at the call. Of several
  // requests in one frame the last wins.
  pending_ = Pending{Pending::Kind::scene, std::move(*layout)};
}

void World::restart_scene() { go_to(scene_.name); }

void World::restart_app() { pending_ = Pending{Pending::Kind::restart_app, {}}; }

void World::pass_app_start_to(std::string_view scene) {
  // Takes effect only while the first scene's entities are being placed. If one of them passes
  // "menu" here, on_app_start is held back until the scene "menu" is entered.
  if (building_first_) app_start_waits_for_ = std::string(scene);
}

void World::set_window_size(int w, int h) {
  // Must be worked out before the sizes change: view 0 follows the window only while its port
  // still covers the whole old window, and a port the game set itself is left alone.
  const bool follow = views_[0].port == Rect{0, 0, double(window_w_), double(window_h_)};
  window_w_ = std::max(1, w);
  window_h_ = std::max(1, h);
  if (follow) views_[0].port = {0, 0, double(window_w_), double(window_h_)};
}

void World::reset_views() {
  views_ = {};
  views_[0] = View{true, {0, 0, scene_.width, scene_.height}, {0, 0, double(window_w_), double(window_h_)}};
}

bool World::has_persistent_twin(const Entity& e) const {
  // A twin is another living persistent entity of the same kind; its other fields play no part.
  for (const auto& p : entities_)
    if (p.get() != &e && p->alive_ && p->persistent && p->kind_ == e.kind_) return true;
  return false;
}

void World::enter(const SceneLayout& layout, bool first_of_run) {
  scene_ = layout;
  // Only the scene's description is kept; the entities to place are read from the layout argument.
  scene_.entities.clear();
  reset_views();
  for (size_t i = 0; i < layout.views.size(); ++i) views_[i] = layout.views[i];
  // The new scene counts towards the coming frame. start lowers frame_ by one beforehand, so a run
  // starting at frame 0 records its first scene at 0.
  records::set_frame(frame_ + 1);
  records::scene_entered(scene_.name);

  Walk walk(*this);
  // Cleared before anything is placed, because the entities being placed may set it anew.
  if (first_of_run) app_start_waits_for_.clear();
  building_first_ = first_of_run;
  for (const auto& placed : layout.entities) {
    auto made = kinds::make(placed.kind);
    if (!made) {
      log_line("scene \"" + scene_.name + "\": no entity kind \"" + placed.kind + "\"");
      continue;
    }
    // The twin check compares kinds and needs the persistent flag, which the fields may set, so
    // both come before it. A rejected copy gets no id and no on_create.
    made->kind_ = placed.kind;
    made->on_fields(placed.fields);
    // Application-wide entities live for the whole run: placing one again makes no second copy.
    if (made->persistent && has_persistent_twin(*made)) continue;
    // The fields were applied above, so null keeps adopt from applying them twice.
    adopt(std::move(made), placed.kind, placed.x, placed.y, placed.depth, nullptr);
  }
  building_first_ = false;
  bool app_start = first_of_run && app_start_waits_for_.empty();
  if (!first_of_run && !app_start_waits_for_.empty() && app_start_waits_for_ == scene_.name) {
    app_start = true;
    app_start_waits_for_.clear();
  }
  // Everything placed exists by now, so on_app_start can reach any entity of the scene. The
  // creation steps follow, and on_scene_start comes last.
  if (app_start) for_all([](Entity& e) { e.on_app_start(); });
  if (auto it = creation_steps_.find(scene_.name); it != creation_steps_.end()) {
    auto steps = it->second;  // a step may register more steps
    for (auto& step : steps) step(*this);
  }
  for_all([](Entity& e) { e.on_scene_start(); });
}

void World::end_scene(bool everything) {
  {
    Walk walk(*this);
    for_all([](Entity& e) { e.on_scene_end(); });
    // Marked dead directly, without on_destroy: entities that leave with their scene hear only
    // on_scene_end.
    for (auto& p : entities_)
      if (everything || !p->persistent) p->alive_ = false;
  }
  if (walking_ == 0) sweep();
}

bool World::start(std::string_view scene) {
  // Looked up before anything changes, so an unknown scene leaves the world as it was.
  auto layout = find_layout(scene);
  if (!layout) {
    log_line("start: there is no scene \"" + std::string(scene) + "\"");
    return false;
  }
  first_scene_ = std::string(scene);
  ++runs_;
  const long saved = frame_;
  frame_ = saved - 1;  // building the first scene belongs to the frame before it
  // Runs over a copy, because a step may register further steps and make the original vector
  // reallocate.
  for (auto& step : std::vector<Step>(run_start_)) step(*this);
  enter(*layout, true);
  frame_ = saved;
  return true;
}

void World::end_frame() {
  collect();
  if (!pending_) return;
  Pending pending = std::move(*pending_);
  // Emptied before the switch, so a go_to made while the new scene is being built is kept for the
  // next end_frame.
  pending_.reset();
  if (pending.kind == Pending::Kind::scene) {
    end_scene(false);
    for (auto& step : std::vector<Step>(scene_switch_)) step(*this);
    enter(pending.layout, false);
    return;
  }
  auto layout = find_layout(first_scene_);
  // Persistent entities go too, so the first scene places fresh ones instead of finding twins.
  end_scene(true);
  for (auto& step : std::vector<Step>(scene_switch_)) step(*this);
  if (!layout) {
    log_line("restart: the first scene \"" + first_scene_ + "\" is gone");
    return;
  }
  ++runs_;
  for (auto& step : std::vector<Step>(run_start_)) step(*this);
  enter(*layout, true);
}

// ---- Frame phases ----------------------------------------------------------------------------------

void World::run_async(const AsyncEvent& ev) {
  // Unlike the step phases, async events reach resting entities as well.
  PhaseWalk phase(*this);
  for_all([&](Entity& e) { e.on_async(ev); });
}
void World::run_begin_step() {
  PhaseWalk phase(*this);
  for_all([](Entity& e) {
    if (!e.resting_) e.on_begin_step();
  });
}
void World::run_step() {
  PhaseWalk phase(*this);
  for_all([](Entity& e) {
    if (!e.resting_) e.on_step();
  });
}
void World::run_end_step() {
  PhaseWalk phase(*this);
  for_all([](Entity& e) {
    if (!e.resting_) e.on_end_step();
  });
}

void World::rest_others(const Entity& keep) {
  for (auto& p : entities_) {
    Entity& e = *p;
    // An entity already at rest keeps its earlier rested_at_; overwriting it would shorten the
    // shift its timers get on waking.
    if (!e.alive_ || e.resting_ || &e == &keep || e.persistent) continue;
    e.resting_ = true;
    e.rested_at_ = frame_;
  }
}

void World::wake_all() {
  for (auto& p : entities_) {
    Entity& e = *p;
    if (!e.resting_) continue;
    e.resting_ = false;
    // A timer keeps the frames it had left when its entity went to rest.
    const long slept = frame_ - e.rested_at_;
    // Negative means not set. Resting at frame 100 with a timer due at 130 and waking at 150 moves
    // it to 180, so the 30 frames left are kept.
    for (long& fire : e.timer_fire_)
      if (fire >= 0) fire += slept;
  }
}

bool World::anything_resting() const {
  for (const auto& p : entities_)
    if (p->alive_ && p->resting_) return true;
  return false;
}

void World::run_timers() {
  PhaseWalk phase(*this);
  for (size_t i = 0, n = entities_.size(); i < n; ++i) {
    Entity* e = entities_[i].get();
    if (e->timers_running_ == 0 || e->resting_) continue;
    for (int t = 0; t < kTimerCount && e->alive_; ++t) {
      long& fire = e->timer_fire_[static_cast<size_t>(t)];
      if (fire < 0 || fire > frame_) continue;
      // Cleared and uncounted before the callback, so on_timer can set the same timer again
      // without having it wiped afterwards.
      fire = -1;
      --e->timers_running_;
      e->on_timer(t);
    }
  }
}

void World::run_animation(const std::function<int(const Entity&)>& frame_count) {
  PhaseWalk phase(*this);
  for (size_t i = 0, n = entities_.size(); i < n; ++i) {
    Entity* e = entities_[i].get();
    if (!e->alive_ || e->resting_ || e->image_speed == 0 || e->image.kind != Art::Kind::image) continue;
    const int frames = frame_count ? frame_count(*e) : 0;
    e->image_index += e->image_speed;
    // With no known frame count the index still advances but is not wrapped, and no end is
    // reported.
    if (frames <= 0) continue;
    if (e->image_index >= frames || e->image_index < 0) {
      // With 4 frames, 4.5 wraps to 0.5; playing backwards, -0.25 stays negative after fmod and
      // becomes 3.75. However many loops one advance spans, on_animation_end is called once.
      e->image_index = std::fmod(e->image_index, double(frames));
      if (e->image_index < 0) e->image_index += frames;
      e->on_animation_end(0);
    }
  }
}

std::vector<Entity*> World::draw_order() {
  std::vector<Entity*> order;
  order.reserve(entities_.size());
  for (auto& p : entities_)
    if (p->alive_ && !p->resting_ && p->visible) order.push_back(p.get());
  // Greater depth is drawn first and so lies behind. The stable sort keeps creation order at equal
  // depth, so overlapping entities do not swap places between frames.
  std::stable_sort(order.begin(), order.end(), [](const Entity* a, const Entity* b) { return a->depth > b->depth; });
  return order;
}

void World::run_draw() {
  PhaseWalk phase(*this);
  // The order is fixed before the first on_draw: a depth changed while drawing counts from the
  // next pass, and an entity destroyed by an earlier one is skipped.
  for (Entity* e : draw_order())
    if (e->alive_) e->on_draw();
}

void World::run_draw_overlay() {
  PhaseWalk phase(*this);
  for (Entity* e : draw_order())
    if (e->alive_) e->on_draw_overlay();
}

}  // namespace eng
