#pragma once
// The world: every live entity in creation order, the queries that find them, and the current scene
// with its views. The frame loop (engine.h) calls the run_* phases; game code uses the verbs.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/app/entity.h"
#include "engine/app/kinds.h"
#include "engine/app/scene.h"

namespace eng {

class World {
 public:
  // Finds the layout of a scene by name; nullopt when there is no such scene.
  using LayoutSource = std::function<std::optional<SceneLayout>(std::string_view name)>;
  using Step = std::function<void(World&)>;

  explicit World(Engine* engine = nullptr);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // ---- Creating and destroying -------------------------------------------------------------------
  // Makes a T at (x, y) and runs its on_create before returning.
  template <class T>
  T& create(double x, double y, double depth = 0) {
    static_assert(std::is_base_of_v<Entity, T>, "entity kinds derive from eng::Entity");
    auto owned = std::make_unique<T>();
    T& ref = *owned;
    adopt(std::move(owned), kinds::name_of(typeid(T)), x, y, depth, nullptr);
    return ref;
  }
  // By registered kind name, with layout fields; nullptr (and a log line) for an unknown kind.
  Entity* create(std::string_view kind, double x, double y, double depth = 0,
                 const nlohmann::json& fields = nlohmann::json::object());
  void destroy(Entity& e);
  template <class T>
  void destroy_all() {
    each<T>([this](T& e) { destroy(e); });
  }

  // ---- Modal rest -------------------------------------------------------------------------------
  // Every entity but `keep` and the persistent (application-wide) ones rests: it gets no step,
  // timer, animation, draw or touch, and its timers stop counting. Entities created later are awake.
  // Queries still find resting entities, and user events and async results still reach them.
  void rest_others(const Entity& keep);
  // Wakes every resting entity; their timers go on from where they stopped.
  void wake_all();
  bool anything_resting() const;

  // ---- Finding others: by kind (derived kinds included), in creation order ----------------------
  // Entities destroyed during the walk are skipped; entities created during it are not visited.
  template <class T, class Fn>
  void each(Fn&& fn) {
    Walk walk(*this);
    for (size_t i = 0, n = entities_.size(); i < n; ++i) {
      Entity* e = entities_[i].get();
      if (!e->alive_) continue;
      if (T* t = dynamic_cast<T*>(e)) fn(*t);
    }
  }
  template <class T = Entity>
  T* first() {
    for (auto& p : entities_)
      if (p->alive_)
        if (T* t = dynamic_cast<T*>(p.get())) return t;
    return nullptr;
  }
  template <class T = Entity>
  bool exists() {
    return first<T>() != nullptr;
  }
  template <class T = Entity>
  int count() {
    int n = 0;
    for (auto& p : entities_)
      if (p->alive_ && dynamic_cast<T*>(p.get())) ++n;
    return n;
  }
  // The entity with this id while it lives, else nullptr; also nullptr when it is not a T.
  template <class T = Entity>
  T* find(EntityId id) {
    Entity* e = find_entity(id);
    return e ? dynamic_cast<T*>(e) : nullptr;
  }
  Entity* find_entity(EntityId id);
  // By registered kind name (exact kind).
  std::vector<Entity*> by_kind(std::string_view kind);

  // ---- Scenes ------------------------------------------------------------------------------------
  void set_layout_source(LayoutSource source) { layouts_ = std::move(source); }
  // A scene made in code; it wins over a layout file of the same name.
  void define_scene(SceneLayout layout);
  // Code that runs when `scene` is entered, after its entities' on_create (and on_app_start).
  void add_creation_step(std::string scene, Step step);
  // Code that runs at the start of every run, before the first scene is built (a process start and
  // every restart_app).
  void add_run_start(Step step);
  // Code that runs at every scene switch, after the old scene ended and before the new one is built.
  void add_scene_switch(Step step);
  bool scene_exists(std::string_view name);

  // Switches at the end of the current frame. A scene that does not exist is logged and ignored.
  void go_to(std::string_view scene);
  void restart_scene();
  // Ends every entity, persistent ones too, and starts a new run of the game in this process.
  void restart_app();
  // Asked while the first scene of a run is being built, which then leaves before it is ever shown:
  // the application start (on_app_start of every entity) waits for the next entry of `scene`.
  // Ignored at any other time.
  void pass_app_start_to(std::string_view scene);

  const std::string& scene_name() const { return scene_.name; }
  double scene_width() const { return scene_.width; }
  double scene_height() const { return scene_.height; }
  std::array<View, kViewCount>& views() { return views_; }
  View& view(int n) { return views_.at(static_cast<size_t>(n)); }
  // Window size in pixels, for the default view; the engine keeps it up to date.
  void set_window_size(int w, int h);
  int window_width() const { return window_w_; }
  int window_height() const { return window_h_; }
  // Runs started so far, this one included (1 in the first run of the process).
  int run_count() const { return runs_; }
  bool switch_pending() const { return pending_.has_value(); }

  // ---- Frame phases, called by the frame loop -----------------------------------------------------
  long frame() const { return frame_; }
  void set_frame(long f) { frame_ = f; }
  // Starts a run: run-start steps, then enters `scene` as the first scene. False when it is missing.
  bool start(std::string_view scene);
  void run_async(const AsyncEvent& ev);
  void run_begin_step();
  void run_timers();
  void run_step();
  void run_end_step();
  // Steps image_index by image_speed; image animations that wrap call on_animation_end(0).
  void run_animation(const std::function<int(const Entity&)>& frame_count);
  // Visible entities, back to front: larger depth first, equal depths in creation order.
  std::vector<Entity*> draw_order();
  void run_draw();
  void run_draw_overlay();
  // Applies a switch requested during this frame.
  void end_frame();
  // Runs fn for every live entity, in creation order.
  void for_all(const std::function<void(Entity&)>& fn);
  // Frees the entities destroyed so far. Only the frame loop calls it, between phases, where no
  // entity's callback is running; every run_* phase and end_frame also do it when they finish.
  void collect();
  // Frees every entity without callbacks (shutdown, before the display goes).
  void clear() { entities_.clear(); }

  Engine* engine() const { return engine_; }

 private:
  // Marks a stretch where entity code runs. Nothing is freed inside one, and a phase frees what was
  // destroyed only once the outermost one is over.
  struct Walk {
    explicit Walk(World& w) : w(w) { ++w.walking_; }
    ~Walk() { --w.walking_; }
    World& w;
  };
  // A frame phase: a walk that collects when it ends, unless it was entered from inside another.
  struct PhaseWalk {
    explicit PhaseWalk(World& w) : walk(w) {}
    ~PhaseWalk() {
      if (walk.w.walking_ == 1) walk.w.sweep();
    }
    Walk walk;
  };
  struct Pending {
    enum class Kind { scene, restart_app } kind;
    SceneLayout layout;
  };

  Entity& adopt(std::unique_ptr<Entity> e, std::string_view kind, double x, double y, double depth,
                const nlohmann::json* fields);
  std::optional<SceneLayout> find_layout(std::string_view name);
  void enter(const SceneLayout& layout, bool first_of_run);
  void end_scene(bool everything);
  void reset_views();
  void sweep();
  bool has_persistent_twin(const Entity& e) const;

  Engine* engine_;
  std::vector<std::unique_ptr<Entity>> entities_;
  std::uint64_t next_id_ = 1;
  int walking_ = 0;
  long frame_ = 0;
  int runs_ = 0;
  int window_w_ = 576, window_h_ = 1024;
  SceneLayout scene_;
  std::string first_scene_;
  bool building_first_ = false;
  std::string app_start_waits_for_;
  std::array<View, kViewCount> views_{};
  std::optional<Pending> pending_;
  LayoutSource layouts_;
  std::map<std::string, SceneLayout, std::less<>> defined_;
  std::map<std::string, std::vector<Step>, std::less<>> creation_steps_;
  std::vector<Step> run_start_;
  std::vector<Step> scene_switch_;
};

}  // namespace eng
