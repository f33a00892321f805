/*
 * Drives a run frame by frame and ties the world, input, clock, script and screen together.
 * run_frame first lets script_ends_here open waits and decide on quitting, then applies the
 * script, delivers async events, steps the world and draws. Script actions and other threads do
 * not call entities directly: they leave input, notifications or events behind, which later phases
 * of the frame pick up. The screen is optional, and without one the world still steps and its draw
 * callbacks still run.
 */
#include "engine/app/engine.h"

#include <algorithm>
#include <random>

#include "engine/app/skeleton_art.h"
#include "engine/fx/particles.h"
#include "engine/gfx/image.h"
#include "engine/io/json_in.h"
#include "engine/io/log.h"
#include "engine/io/records.h"

namespace eng {
namespace {
// Text that cannot be parsed is logged and then treated as if none were given: a headless run gets
// kDefaultStart, a windowed one the real clock. kDefaultStart is dereferenced unchecked, so it
// must stay a valid date-time.
Clock make_clock(const Options& o) {
  if (!o.clock.empty()) {
    if (auto c = Clock::simulated(o.clock)) return *c;
    log_line("--clock \"" + o.clock + "\" is not a date-time like 2026-12-30T09:40:12; using the default");
  }
  if (o.headless) return *Clock::simulated(Clock::kDefaultStart);
  return Clock::real();
}
}  // namespace

// Members are built in the order the class declares them, and options_ has to stay ahead of
// random_, clock_, files_ and network_, which read it here.
Engine::Engine(Options options)
    : options_(std::move(options)),
      world_(this),
      random_(options_.seed ? *options_.seed : std::random_device{}()),
      clock_(make_clock(options_)),
      files_(options_.save_dir, options_.data_dir),
      network_(options_.network) {
  world_.set_window_size(options_.display_w, options_.display_h);
  world_.set_layout_source([this](std::string_view name) -> std::optional<SceneLayout> {
    // A layout in the save area wins, but one that cannot be read gives way to the shipped one.
    const std::string path = "scenes/" + std::string(name) + ".json";
    for (const auto& where : {files_.save_path(path), files_.data_path(path)}) {
      std::error_code ec;
      if (!where || !std::filesystem::is_regular_file(*where, ec)) continue;
      auto text = Files::read_whole(*where);
      auto doc = text ? json_in::parse(*text, where->string()) : std::nullopt;
      std::string error = text ? "not JSON" : "cannot be read";
      if (doc)
        if (auto layout = parse_layout(*doc, &error)) return layout;
      log_line("scene layout \"" + where->string() + "\": " + error);
    }
    return std::nullopt;
  });
  // Every run starts from the same seed, as a fresh process would.
  const auto seed = random_.seed();
  world_.add_run_start([this, seed](World&) { random_.seed_with(seed); });
  input_.set_mapping([this](Point p) { return window_to_scene(p); },
                     [this](Point p) { return scene_to_window(p); });
  // Pictures of the scene that ended wait in their files until something draws them again.
  world_.add_scene_switch([this](World&) {
    if (auto* store = images()) store->release_pages();
    // Before the next scene uploads its own, not at the next frame.
    if (auto* b = batcher()) b->let_go_of_textures();
  });
  skeletons_ = std::make_unique<SkeletonStore>(*this);
  set_skeleton_drawer([this](const Entity& e) { skeletons_->draw(e); });
  add_hook(Phase::after_end_step, [this] { skeletons_->step_all(); });
  add_hook(Phase::frame_end, [this] { skeletons_->sweep(); });
}

// The explicit order matters because world_ is declared before screen_ and would otherwise be
// destroyed after it. Skeletons and particle shapes also go before the screen their textures were
// made for.
Engine::~Engine() {
  // Entities may hold canvases and images: free them while the display still exists.
  world_.clear();
  skeletons_.reset();
  particle_shapes_.reset();
  screen_.reset();
}

void Engine::attach_screen(std::unique_ptr<Screen> screen) {
  // Textures made for the old screen go with it.
  skeletons_->drop_renderer();
  particle_shapes_.reset();
  screen_ = std::move(screen);
  if (screen_) world_.set_window_size(screen_->width(), screen_->height());
  // Comes after the window size is set, since the density is worked out from it.
  choose_art_density();
}

// A 2560 by 1440 window over a 1280 by 480 scene fits 2 times across and 3 times down, so the
// density is 2. Nothing is chosen until there is a display and a scene with a size.
void Engine::choose_art_density() {
  gfx::ImageStore* store = images();
  if (!store || world_.scene_width() <= 0 || world_.scene_height() <= 0) return;
  // The whole design area is shown, so the shorter fit decides how large a unit is drawn.
  store->prefer_density(static_cast<float>(std::min(world_.window_width() / world_.scene_width(),
                                                    world_.window_height() / world_.scene_height())));
}

void Engine::draw_art(const Entity& e) {
  if (e.image.kind == Art::Kind::image) {
    if (screen_) screen_->draw_image(e);
  } else if (e.image.kind == Art::Kind::skeleton) {
    if (skeleton_drawer_) skeleton_drawer_(e);
  }
}

// Built on first use and dropped by attach_screen, so callers should not keep the pointer across a
// change of screen.
const fx::ParticleShapes* Engine::particle_shapes() {
  if (!particle_shapes_ && images()) particle_shapes_ = std::make_unique<fx::ParticleShapes>(*images());
  return particle_shapes_.get();
}

// With a camera at x 100 and 800 wide shown in a port at 0 and 1600 wide, window x 400 becomes 100
// + 400 * 800 / 1600 = 300; scene_to_window turns 300 back into 400. An empty port returns the
// point unchanged, which avoids dividing by zero.
Point Engine::window_to_scene(Point p) {
  const View& v = world_.view(0);
  if (v.port.w <= 0 || v.port.h <= 0) return p;
  return {v.camera.x + (p.x - v.port.x) * v.camera.w / v.port.w,
          v.camera.y + (p.y - v.port.y) * v.camera.h / v.port.h};
}

Point Engine::scene_to_window(Point p) {
  const View& v = world_.view(0);
  if (v.camera.w <= 0 || v.camera.h <= 0) return p;
  return {v.port.x + (p.x - v.camera.x) * v.port.w / v.camera.w,
          v.port.y + (p.y - v.camera.y) * v.port.h / v.camera.h};
}

// Sizes below 1 are ignored. The resize hooks run last, so they see the new window size and art
// density.
void Engine::resize_display(int w, int h) {
  if (w < 1 || h < 1) return;
  if (screen_) screen_->resize(w, h);
  world_.set_window_size(w, h);
  choose_art_density();
  for (auto& fn : resize_hooks_) fn(w, h);
}

// The phase is used directly as an index into hooks_, whose length of five equals the number of
// Phase values; a new phase needs a longer array. Hooks of one phase run in the order they were
// added.
void Engine::add_hook(Phase phase, std::function<void()> fn) {
  hooks_[static_cast<int>(phase)].push_back(std::move(fn));
}
void Engine::add_async_poller(std::function<void()> fn) {
  async_pollers_.push_back(std::move(fn));
}

void Engine::post_async(AsyncEvent ev) {
  std::lock_guard lock(async_mutex_);
  async_.push_back(std::move(ev));
}

nlohmann::json Engine::state() const {
  nlohmann::json s{{"frame", frames_run_}, {"scene", world_.scene_name()}};
  s["global"] = state_dumper_ ? state_dumper_() : nlohmann::json::object();
  return s;
}

void Engine::run_hooks(Phase phase) {
  for (auto& fn : hooks_[static_cast<int>(phase)]) fn();
}

bool Engine::start(std::string_view first_scene) {
  world_.set_frame(0);
  records::set_frame(0);
  return world_.start(first_scene);
}

void Engine::add_condition(std::string name, std::function<bool()> holds) {
  conditions_[std::move(name)] = std::move(holds);
}

// An unknown name counts as not holding, so a script that waits on one stays at that wait.
bool Engine::condition_holds(const std::string& name) const {
  auto it = conditions_.find(name);
  return it != conditions_.end() && it->second();
}

// The number of anchors is the number of parts reached, so the waits before the remaining parts
// are the open ones.
std::vector<ScriptWait> Engine::open_script_waits() const {
  std::vector<ScriptWait> open;
  if (script_)
    for (size_t part = script_anchors_.size(); part < script_->parts(); ++part)
      open.push_back(script_->wait_before(part));
  return open;
}

// Opens the waits whose time and condition are met, then tells whether a reached part has hit its
// end. If part 0 starts at frame 0 and the next wait counts from 30, a condition first true at
// frame 45 anchors part 1 at 45; an end at 60 in that part then stops the run at frame 105.
// Several waits can open in one frame, each measured from the anchor before it.
bool Engine::script_ends_here() {
  if (!script_) return false;
  const long f = world_.frame();
  while (script_anchors_.size() < script_->parts()) {
    const ScriptWait& w = script_->wait_before(script_anchors_.size());
    if (f < script_anchors_.back() + w.from || !condition_holds(w.condition)) break;
    script_anchors_.push_back(f);
    log_line("script line " + std::to_string(w.line) + ": \"" + w.condition + "\" holds");
  }
  for (size_t part = 0; part < script_anchors_.size(); ++part)
    if (auto end = script_->end_of(part); end && f >= script_anchors_[part] + *end) return true;
  return false;
}

void Engine::apply_script() {
  if (!script_) return;
  // Parts already reached stay active, so late actions of an earlier part still run after the next
  // has begun, each timed from its own anchor.
  for (size_t part = 0; part < script_anchors_.size(); ++part)
    for (const ScriptAction& a : script_->at(part, world_.frame() - script_anchors_[part])) apply(a);
}

// The action must carry a point; apply checks this for a touch up, where it may be absent. For a
// point kept to the right in a scene 1280 wide, a camera at -100 and 1480 wide adds 100: x 1200
// becomes 1300, still 80 from the view's edge.
Point Engine::script_point(const ScriptAction& a) {
  Point p = *a.point;
  // Written for a view equal to the scene; moved with the edges it keeps to on any other.
  const View& v = world_.view(0);
  if (a.keep.left) p.x += v.camera.x;
  if (a.keep.right) p.x += v.camera.x + v.camera.w - world_.scene_width();
  if (a.keep.top) p.y += v.camera.y;
  if (a.keep.bottom) p.y += v.camera.y + v.camera.h - world_.scene_height();
  return p;
}

void Engine::apply(const ScriptAction& a) {
  switch (a.type) {
    case ScriptAction::Type::down:
      input_.touch_down(a.device, script_point(a));
      break;
    case ScriptAction::Type::move:
      input_.touch_move(a.device, script_point(a));
      break;
    case ScriptAction::Type::up:
      input_.touch_up(a.device, a.point ? std::optional<Point>(script_point(a)) : std::nullopt);
      break;
    case ScriptAction::Type::key_down:
      input_.key_down(a.key);
      break;
    case ScriptAction::Type::key_up:
      input_.key_up(a.key);
      break;
    case ScriptAction::Type::pause:
      input_.set_paused(a.flag);
      break;
    case ScriptAction::Type::notification:
      pending_notifications_.push_back(a.payload);
      break;
    case ScriptAction::Type::network:
      network_ = a.flag;
      for (auto& fn : network_hooks_) fn(a.flag);
      break;
    case ScriptAction::Type::display:
      resize_display(a.width, a.height);
      break;
    case ScriptAction::Type::screenshot:
      shots_.push_back(a.file);
      break;
  }
}

void Engine::deliver_async() {
  // Pollers run first so that results they post are delivered in this same frame.
  for (auto& fn : async_pollers_) fn();
  // The list is moved aside before the hooks run, so a notification queued by one of them waits
  // for the next delivery.
  auto notifications = std::move(pending_notifications_);
  pending_notifications_.clear();
  for (const auto& n : notifications)
    for (auto& fn : notification_hooks_) fn(n);
  std::deque<AsyncEvent> ready;
  {
    // The lock covers only the swap. Handlers run without it, so they may call post_async without
    // deadlocking; what they post arrives in the next async phase.
    std::lock_guard lock(async_mutex_);
    ready.swap(async_);
  }
  for (const auto& ev : ready) world_.run_async(ev);
}

void Engine::draw() {
  // Headless frames that no screenshot reads are not rasterised: every draw callback still runs and
  // canvases still render, only the screen's pixels are never made. Software GL makes this most of a
  // headless frame's cost.
  bool shot_due = !shots_.empty();
  // Due shots have to be known before rendering, because discarded pixels cannot be read back
  // afterwards.
  for (const auto& shot : options_.screenshots) shot_due = shot_due || shot.frame == world_.frame();
  if (auto* b = batcher(); b && options_.headless) b->set_screen_discard(!shot_due && !render_every_frame_);
  render_scene();
  run_hooks(Phase::after_draw);

  for (const auto& shot : options_.screenshots)
    if (shot.frame == world_.frame()) shots_.push_back(shot.file);
  for (const auto& path : shots_) {
    if (!screen_) {
      log_line("screenshot \"" + path + "\": no display to read");
    } else if (!screen_->save_screenshot(path)) {
      log_line("screenshot \"" + path + "\": could not be saved");
    }
  }
  shots_.clear();
  // Presenting comes after the screenshots, which read the frame just drawn.
  if (screen_) screen_->present();
}

void Engine::render_scene() {
  if (screen_) screen_->begin_frame();
  for (const View& v : world_.views()) {
    if (!v.visible) continue;
    if (screen_) screen_->begin_view(v);
    world_.run_draw();
  }
  if (screen_) screen_->begin_overlay();
  world_.run_draw_overlay();
  if (screen_) screen_->end_draw();
}

bool Engine::capture(const std::string& path) {
  if (!screen_) {
    log_line("capture \"" + path + "\": no display to read");
    return false;
  }
  // The frame's own draw clears the screen again before anything is presented, so drawing into it
  // here shows nothing and leaves the real frame untouched.
  auto* b = batcher();
  // An earlier headless draw may have left discarding on, which would leave nothing to save. The
  // next headless draw sets it again for its own frame.
  if (b) b->set_screen_discard(false);
  render_scene();
  const bool saved = screen_->save_screenshot(path);
  if (!saved) log_line("capture \"" + path + "\": could not be saved");
  return saved;
}

void Engine::run_frame() {
  records::set_frame(world_.frame());
  // The ending frame stops here, before input, hooks or steps, and is not counted in frames_run_.
  if (script_ends_here()) {
    quit_ = true;
    return;
  }
  input_.begin_frame();
  run_hooks(Phase::frame_start);
  apply_script();
  poll_platform();
  if (input_.pause_changed())
    for (auto& fn : pause_hooks_) fn(input_.paused());

  deliver_async();
  run_hooks(Phase::before_begin_step);
  world_.run_begin_step();
  world_.run_timers();
  world_.run_step();
  world_.run_end_step();
  world_.run_animation([this](const Entity& e) { return screen_ ? screen_->image_frames(e) : 0; });
  run_hooks(Phase::after_end_step);
  draw();

  world_.end_frame();
  run_hooks(Phase::frame_end);
  world_.collect();
  clock_.advance_frame();
  // The number moves on only after the frame's last phase, so hooks, steps and screenshots of one
  // frame all see the same value.
  world_.set_frame(world_.frame() + 1);
  ++frames_run_;
}

}  // namespace eng
