#pragma once
// The engine: one frame loop at 60 frames per second on one thread, and the objects every subsystem
// shares (world, input, random generator, clock, files, options). Subsystems that live elsewhere
// (audio, services, skeletons) attach through the hooks below, never by editing the loop.
//
// One frame, in order:
//   the script's waits and end; frame_start hooks; script actions of this frame and platform events
//   async: async pollers, script notifications, posted events -> every entity's on_async
//   before_begin_step hooks (the touch poller), on_begin_step
//   timers (on_timer), on_step, on_end_step, image animation, after_end_step hooks
//   draw: every visible view (on_draw, back to front), then on_draw_overlay; after_draw hooks;
//   screenshots of this frame; present
//   a scene switch asked for during the frame; frame_end hooks (audio mixes the frame here)
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/app/clock.h"
#include "engine/app/options.h"
#include "engine/app/random.h"
#include "engine/app/screen.h"
#include "engine/app/script.h"
#include "engine/app/world.h"
#include "engine/input/input.h"
#include "engine/io/files.h"

namespace eng {

class SkeletonStore;
namespace fx {
class ParticleShapes;
}

enum class Phase { frame_start, before_begin_step, after_end_step, after_draw, frame_end };

class Engine {
 public:
  explicit Engine(Options options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  World& world() { return world_; }
  Input& input() { return input_; }
  Random& random() { return random_; }
  Clock& clock() { return clock_; }
  Files& files() { return files_; }
  const Options& options() const { return options_; }
  long frame() const { return world_.frame(); }

  // ---- Drawing -----------------------------------------------------------------------------------
  void attach_screen(std::unique_ptr<Screen> screen);
  Screen* screen() { return screen_.get(); }
  // The drawing layer of the attached screen; null without a display.
  gfx::Display* display() { return screen_ ? screen_->display() : nullptr; }
  gfx::ImageStore* images() { return screen_ ? screen_->images() : nullptr; }
  gfx::Batcher* batcher() { return screen_ ? screen_->batcher() : nullptr; }
  // The default draw of an entity's art: images through the screen, skeletons through the drawer the
  // skeleton runtime registers.
  void draw_art(const Entity& e);
  void set_skeleton_drawer(std::function<void(const Entity&)> drawer) {
    skeleton_drawer_ = std::move(drawer);
  }
  // Skeleton art and the instances of the entities that show it (engine/app/skeleton_art.h).
  SkeletonStore& skeletons() { return *skeletons_; }
  // The particle shapes' texture for the attached screen; null without a display.
  const fx::ParticleShapes* particle_shapes();
  // Window pixels <-> scene units through view 0.
  Point window_to_scene(Point p);
  Point scene_to_window(Point p);
  int window_width() const { return world_.window_width(); }
  int window_height() const { return world_.window_height(); }
  void resize_display(int w, int h);

  // ---- Seams for other subsystems ----------------------------------------------------------------
  void add_hook(Phase phase, std::function<void()> fn);
  // Runs in the async phase before delivery (pump downloads here, then post their results).
  void add_async_poller(std::function<void()> fn);
  // Thread-safe: the event reaches every entity's on_async in the next async phase.
  void post_async(AsyncEvent ev);
  // Script lines handed to the services: a delivered notification (async phase of its frame) and a
  // network switch (start of its frame).
  void on_script_notification(std::function<void(const nlohmann::json&)> fn) {
    notification_hooks_.push_back(std::move(fn));
  }
  void on_script_network(std::function<void(bool)> fn) { network_hooks_.push_back(std::move(fn)); }
  void on_pause_changed(std::function<void(bool)> fn) { pause_hooks_.push_back(std::move(fn)); }
  void on_display_resized(std::function<void(int, int)> fn) { resize_hooks_.push_back(std::move(fn)); }
  // A named condition the game reports, for scripts that wait on it ({"wait":"panels_at_rest"}). It is
  // asked at the start of a frame, before that frame's script actions, and must read game state only.
  void add_condition(std::string name, std::function<bool()> holds);
  bool has_condition(const std::string& name) const { return conditions_.count(name) > 0; }
  bool condition_holds(const std::string& name) const;
  // The game's shared record for --state, as JSON.
  void set_state_dumper(std::function<nlohmann::json()> fn) { state_dumper_ = std::move(fn); }
  nlohmann::json state() const;
  bool network_on() const { return network_; }

  // ---- Running -----------------------------------------------------------------------------------
  void set_script(Script script) {
    script_ = std::move(script);
    script_anchors_ = {0};
  }
  // The script's waits still open at the end of the run.
  std::vector<ScriptWait> open_script_waits() const;
  // Builds the first scene (a new run). False when the scene does not exist.
  bool start(std::string_view first_scene);
  void run_frame();
  // Saves a screenshot of the current frame once it is drawn.
  void screenshot(std::string path) { shots_.push_back(std::move(path)); }
  // Renders the scene as it stands right now (every view, then the overlay) and saves it as a PNG,
  // before anything later in this frame changes it; false (with a log line) without a display.
  bool capture(const std::string& path);
  // Headless frames are rasterised only when a screenshot reads them; code that reads the screen's
  // pixels itself after drawing (a test's after_draw hook) asks for every frame.
  void render_every_frame(bool on) { render_every_frame_ = on; }
  // A headless run where the platform cannot wait inside a frame (the browser) starts the next frame
  // only once this says so (a download has let through what the frame will see).
  void set_frame_gate(std::function<bool()> ready) { frame_gate_ = std::move(ready); }
  bool frame_gate_open() const { return !frame_gate_ || frame_gate_(); }
  void request_quit() { quit_ = true; }
  bool quit_requested() const { return quit_; }
  // Frames run since start.
  long frames_run() const { return frames_run_; }

 private:
  // Tells the image store how many pixels the screen gives a scene unit, so pictures come from the
  // set that is sharp there.
  void choose_art_density();
  void run_hooks(Phase phase);
  bool script_ends_here();
  void apply_script();
  void apply(const ScriptAction& a);
  // A script point in scene units, moved with the view edges it keeps to.
  Point script_point(const ScriptAction& a);
  void poll_platform();
  void deliver_async();
  void draw();
  void render_scene();

  Options options_;
  World world_;
  Input input_;
  Random random_;
  Clock clock_;
  Files files_;
  std::unique_ptr<Screen> screen_;
  std::unique_ptr<SkeletonStore> skeletons_;
  std::unique_ptr<fx::ParticleShapes> particle_shapes_;
  std::optional<Script> script_;
  std::vector<long> script_anchors_{0};  // the first frame of each part of the script reached so far
  std::map<std::string, std::function<bool()>, std::less<>> conditions_;
  std::vector<std::function<void()>> hooks_[5];
  std::vector<std::function<void()>> async_pollers_;
  std::vector<std::function<void(const nlohmann::json&)>> notification_hooks_;
  std::vector<std::function<void(bool)>> network_hooks_;
  std::vector<std::function<void(bool)>> pause_hooks_;
  std::vector<std::function<void(int, int)>> resize_hooks_;
  std::function<nlohmann::json()> state_dumper_;
  std::function<void(const Entity&)> skeleton_drawer_;
  std::function<bool()> frame_gate_;
  bool render_every_frame_ = false;
  std::vector<nlohmann::json> pending_notifications_;
  std::mutex async_mutex_;
  std::deque<AsyncEvent> async_;
  std::vector<std::string> shots_;
  bool network_ = true;
  bool quit_ = false;
  long frames_run_ = 0;
};

}  // namespace eng
