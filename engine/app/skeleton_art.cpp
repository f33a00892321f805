/*
 * Gives each entity that shows a skeleton its own pose and playback, and advances, draws and drops
 * them in step with the frame loop. Loaded data sits in one table by art id, instances in another
 * by entity id, and an instance is built the first time anything asks for it. A step moves the
 * tracks, poses the bones, writes image_index back and only then runs the game's callbacks. The
 * free functions at the end all reach the instance through one lookup and turn into no-ops or
 * empty results when it yields null. Pose changes made through them mostly show after the next
 * step, while the bounding box is cached until something marks it stale.
 */
#include "engine/app/skeleton_art.h"

#include <algorithm>
#include <filesystem>

#include "engine/app/engine.h"
#include "engine/gfx/image.h"
#include "engine/io/log.h"
#include "engine/io/records.h"

namespace eng {

// The two lambdas below capture this, so an instance must keep its address for life; the map holds
// it by unique_ptr and it is not to be copied or moved.
SkeletonStore::Instance::Instance(std::uint32_t art, std::shared_ptr<const skeleton::SkeletonData> data)
    : art(art), skeleton(data), state(data) {
  // Callbacks are held until the instance is done with its own update, so a callback may destroy the
  // entity, free the skeleton or set another animation safely.
  state.on_complete = [this](int track, const std::string& name) { pending.push_back({track, false, name}); };
  state.on_event = [this](int track, const skeleton::Event& ev) {
    pending.push_back({track, true, ev.data ? ev.data->name : std::string()});
  };
  // Data without animations leaves track 0 empty instead of indexing into an empty list.
  if (!this->state.data().animations.empty())
    state.set_animation(0, this->state.data().animations[0].name, true);
}

SkeletonStore::SkeletonStore(Engine& engine) : engine_(engine) {}

SkeletonStore::~SkeletonStore() {
  // Implicit destruction runs against the order of declaration and would drop the renderer before
  // the instances; clearing by hand lets the instances go first.
  instances_.clear();
  renderer_.reset();
}

Art SkeletonStore::load(std::string_view name, std::string_view game_path) {
  // Only game paths: a name from data or a download never reaches outside the two roots.
  auto where = engine_.files().locate(game_path);
  if (!where) {
    log_line("skeleton \"" + std::string(name) + "\": no file " + std::string(game_path));
    records::asset_miss("skeleton", name);
    return Art::none();
  }
  return load_file(name, where->string());
}

std::string SkeletonStore::atlas_for(const std::string& json_path) const {
  auto* images = engine_.images();
  // Without an image store, or at a density up to kDenseFrom, the empty result selects the plain
  // atlas.
  if (!images || images->preferred_density() <= gfx::ImageStore::kDenseFrom) return {};
  std::error_code ec;
  std::string dense = gfx::dense_set_path(json_path, ".atlas");
  // The error_code overload reports a failed lookup as false instead of throwing, so an unreadable
  // sharp set falls back to the plain one.
  return std::filesystem::is_regular_file(dense, ec) ? dense : std::string();
}

Art SkeletonStore::load_file(std::string_view name, const std::string& json_path) {
  auto data = skeleton::load_skeleton(json_path, atlas_for(json_path));
  if (!data) {
    records::asset_miss("skeleton", name);
    return Art::none();
  }
  // A missing atlas is recorded but is no failure: the skeleton still gets an id, because its
  // animation ends and events are useful without pictures.
  if (!data->atlas) records::asset_miss("skeleton", name);
  // Ids count up and are not handed back by free, so an Art value kept after free finds nothing
  // rather than a newer skeleton.
  const std::uint32_t id = next_id_++;
  resources_[id] = Resource{std::string(name), std::move(data)};
  return Art::skeleton(id);
}

bool SkeletonStore::exists(const Art& art) const {
  return art.kind == Art::Kind::skeleton && resources_.contains(art.skeleton_id);
}

void SkeletonStore::free(const Art& art) {
  if (art.kind != Art::Kind::skeleton) return;
  // Instances share ownership of the data, so both the resource and its instances must go before
  // the renderer can collect what they used.
  resources_.erase(art.skeleton_id);
  std::erase_if(instances_, [&](const auto& kv) { return kv.second->art == art.skeleton_id; });
  // Its pages go now, not at the end of the next frame: a scene change frees the old scene's art
  // before the new scene loads its own, and both must never be on the GPU at once.
  if (renderer_) renderer_->collect();
}

const skeleton::SkeletonData* SkeletonStore::data(const Art& art) const {
  if (art.kind != Art::Kind::skeleton) return nullptr;
  auto it = resources_.find(art.skeleton_id);
  return it == resources_.end() ? nullptr : it->second.data.get();
}

SkeletonStore::Instance* SkeletonStore::instance(const Entity& e) {
  if (e.image.kind != Art::Kind::skeleton || !e.alive()) return nullptr;
  // operator[] leaves an empty slot for an entity seen for the first time; each path below either
  // fills it or erases it.
  auto& slot = instances_[e.id().value];
  if (slot && slot->art == e.image.skeleton_id) return slot.get();
  auto res = resources_.find(e.image.skeleton_id);
  if (res == resources_.end()) {
    // sweep and free dereference every stored pointer, so a null slot must not stay in the map.
    instances_.erase(e.id().value);
    return nullptr;
  }
  // When the entity switched art this destroys the old instance, and with it the shader, clip,
  // mixes and callbacks still pending there.
  slot = std::make_unique<Instance>(e.image.skeleton_id, res->second.data);
  // A fresh skeleton starts at its first frame whatever image_index held for the previous art.
  slot->synced_index = e.image_index;
  return slot.get();
}

void SkeletonStore::sync_index(Entity& e, Instance& in) {
  // Both values are written together. If image_index alone changed, the next step would take the
  // engine's own write for a jump asked for by the game.
  e.image_index = in.synced_index = in.state.frame(0);
}

namespace {
void place(const Entity& e, skeleton::Skeleton& sk) {
  const skeleton::Placement p{float(e.x), float(e.y), float(e.image_xscale), float(e.image_yscale),
                              float(e.image_angle)};
  // Exact float comparison is enough here, since an unmoved entity converts to the same floats
  // each time; the bone transforms are then left alone.
  const skeleton::Placement& now = sk.placement();
  if (p.x == now.x && p.y == now.y && p.scale_x == now.scale_x && p.scale_y == now.scale_y &&
      p.angle == now.angle)
    return;
  sk.set_placement(p);
  sk.update_world_transform();
}
}  // namespace

void SkeletonStore::step(Entity& e) {
  Instance* in = instance(e);
  if (!in) return;
  // The two differ only when something besides sync_index wrote image_index. If both held 12 and
  // the game wrote 5, track 0 goes to frame 5 and advances from there.
  if (e.image_index != in->synced_index) in->state.set_frame(0, e.image_index);
  // Speed is turned into seconds: with kFps at 60, a speed of 2 advances 2/60 s. Negative speeds
  // count as 0, so a skeleton does not play backwards.
  in->state.update(static_cast<float>(std::max(0.0, e.image_speed) / kFps));
  in->state.apply(in->skeleton);
  in->skeleton.set_placement(
      {float(e.x), float(e.y), float(e.image_xscale), float(e.image_yscale), float(e.image_angle)});
  in->skeleton.update_world_transform();
  // The pose has changed, so the cached box is stale even if the entity stood still.
  in->bounds_known = false;
  sync_index(e, *in);
  // The list is moved into a local because a callback may free the skeleton and destroy the
  // instance; from here on the instance pointer is not used again.
  auto calls = std::move(in->pending);
  in->pending.clear();
  for (const auto& c : calls) {
    // A callback that destroys the entity silences the rest of its queue.
    if (!e.alive()) break;
    if (c.event)
      e.on_animation_event(c.name);
    else
      e.on_animation_end(c.track);
  }
}

void SkeletonStore::step_all() {
  // The walk covers the entities present when it began, so one created by a callback gets its
  // first step next frame.
  engine_.world().for_all([this](Entity& e) {
    if (e.image.kind == Art::Kind::skeleton && !e.resting()) step(e);
  });
}

void SkeletonStore::draw(const Entity& e) {
  gfx::Batcher* batcher = engine_.batcher();
  Instance* in = instance(e);
  if (!batcher || !in) return;
  // The renderer holds a reference to its batcher, so a different batcher needs a new renderer.
  if (!renderer_ || renderer_batcher_ != batcher) {
    renderer_ = std::make_unique<skeleton::SkeletonRenderer>(*batcher);
    renderer_batcher_ = batcher;
  }
  // Moves made after the frame's advance (in a draw, say) still show where the entity is.
  place(e, in->skeleton);
  skeleton::DrawStyle style;
  style.tint = gfx::Color::from_int(e.image_blend);
  style.alpha = float(e.image_alpha);
  style.shader = in->shader;
  style.clip = in->clip;
  renderer_->draw(in->skeleton, style);
}

void SkeletonStore::sweep() {
  World& w = engine_.world();
  std::erase_if(instances_, [&](const auto& kv) {
    // find_entity also returns null for entities that are destroyed but not yet erased, so their
    // instances go as well.
    const Entity* e = w.find_entity(EntityId{kv.first});
    return !e || e->image.kind != Art::Kind::skeleton || e->image.skeleton_id != kv.second->art;
  });
  if (renderer_) renderer_->collect();
}

void SkeletonStore::drop_renderer() {
  // Only the drawing side is dropped: instances keep their playback, and the next draw builds a
  // renderer for the batcher it finds.
  renderer_.reset();
  renderer_batcher_ = nullptr;
}

// ---- Verbs -----------------------------------------------------------------------------------------

namespace {
SkeletonStore::Instance* find(const Entity& e) {
  if (e.image.kind != Art::Kind::skeleton || !e.world().engine()) return nullptr;
  // This may build the instance, so the verbs already work before the entity's first step.
  return e.world().engine()->skeletons().instance(e);
}

skeleton::Rgba to_rgba(std::uint32_t color, double alpha) {
  const gfx::Color c = gfx::Color::from_int(color);
  return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, static_cast<float>(std::clamp(alpha, 0.0, 1.0))};
}
}  // namespace

bool set_animation(Entity& e, std::string_view name, bool loop, int track, float mix) {
  auto* in = find(e);
  if (!in || !in->state.set_animation(track, name, loop, mix)) return false;
  // Track 0 now stands elsewhere, and image_index must say so at once. This also discards an
  // image_index the game wrote earlier in the frame, which would otherwise move the new animation.
  if (track == 0) SkeletonStore::sync_index(e, *in);
  return true;
}

bool add_animation(Entity& e, std::string_view name, bool loop, int track, float delay, float mix) {
  auto* in = find(e);
  if (!in || !in->state.add_animation(track, name, loop, delay, mix)) return false;
  if (track == 0) SkeletonStore::sync_index(e, *in);
  return true;
}

std::string animation(const Entity& e, int track) {
  auto* in = find(e);
  return in ? std::string(in->state.current_animation(track)) : std::string();
}

int animation_frames(const Entity& e, std::string_view name) {
  auto* in = find(e);
  return in ? in->state.frame_count(name) : 0;
}

double skeleton_frame(const Entity& e) {
  auto* in = find(e);
  return in ? in->state.frame(0) : 0;
}

void set_skeleton_frame(Entity& e, double frame) {
  if (auto* in = find(e)) {
    // Only the track moves here; the bones follow when the next step applies it.
    in->state.set_frame(0, frame);
    SkeletonStore::sync_index(e, *in);
  }
}

void restart_animation(Entity& e) {
  if (auto* in = find(e)) {
    in->state.restart();
    in->skeleton.reset_pose();
    // reset_pose changes the skeleton at once, not at the next step, so the box cannot be kept.
    in->bounds_known = false;
    SkeletonStore::sync_index(e, *in);
  }
}

void set_default_mix(Entity& e, float seconds) {
  if (auto* in = find(e)) in->state.set_default_mix(seconds);
}

bool set_mix(Entity& e, std::string_view from, std::string_view to, float seconds) {
  auto* in = find(e);
  return in && in->state.set_mix(from, to, seconds);
}

bool set_skin(Entity& e, std::string_view skin) {
  auto* in = find(e);
  if (!in || !in->skeleton.set_skin(skin)) return false;
  // Another skin can draw different attachments, so the box has to be measured again.
  in->bounds_known = false;
  return true;
}

std::optional<gfx::RectF> skeleton_bounds(const Entity& e) {
  auto* in = find(e);
  if (!in) return std::nullopt;
  const skeleton::Placement p{float(e.x), float(e.y), float(e.image_xscale), float(e.image_yscale),
                              float(e.image_angle)};
  const auto& was = in->bounds_placement;
  const bool moved = p.x != was.x || p.y != was.y || p.scale_x != was.scale_x || p.scale_y != was.scale_y ||
                     p.angle != was.angle;
  // Touch asks once per device per frame: the geometry is built once per pose.
  if (in->bounds_known && !moved) return in->bounds;
  // The bones keep the last step's pose; only the placement is brought up to where the entity
  // stands now.
  in->skeleton.set_placement(p);
  in->skeleton.update_world_transform();
  // Kept between calls to reuse its memory, hence the clear before each build.
  static skeleton::SkeletonGeometry scratch;
  scratch.clear();
  in->skeleton.build_geometry(scratch);
  std::optional<gfx::RectF> box;
  if (!scratch.vertices.empty()) {
    // Seeded from the first vertex, not from zero, so a box away from the origin does not stretch
    // to it: x values from 40 to 90 give a left of 40 and a width of 50.
    float l = scratch.vertices[0].x, t = scratch.vertices[0].y, r = l, b = t;
    for (const auto& v : scratch.vertices) {
      l = std::min(l, v.x);
      r = std::max(r, v.x);
      t = std::min(t, v.y);
      b = std::max(b, v.y);
    }
    box = gfx::RectF{l, t, r - l, b - t};
  }
  // An empty result is cached too, so a skeleton that draws nothing is not rebuilt on every query.
  in->bounds = box;
  in->bounds_placement = p;
  in->bounds_known = true;
  return box;
}

std::optional<gfx::Vec2> bone_position(const Entity& e, std::string_view bone) {
  auto* in = find(e);
  if (!in) return std::nullopt;
  auto p = in->skeleton.bone_position(bone);
  if (!p) return std::nullopt;
  return gfx::Vec2{p->x, p->y};
}

bool hold_bone(Entity& e, std::string_view bone, float x, float y) {
  auto* in = find(e);
  return in && in->skeleton.hold_bone_position(bone, x, y);
}

void release_bone(Entity& e, std::string_view bone) {
  if (auto* in = find(e)) in->skeleton.release_bone_position(bone);
}

std::vector<std::string> slot_names(const Entity& e) {
  std::vector<std::string> out;
  if (auto* in = find(e))
    for (int i = 0; i < in->skeleton.slot_count(); ++i) out.push_back(in->skeleton.slot_name(i));
  return out;
}

bool set_slot_tint(Entity& e, std::string_view slot, std::uint32_t color, double alpha) {
  auto* in = find(e);
  return in && in->skeleton.set_slot_tint(slot, to_rgba(color, alpha));
}

std::optional<SlotTint> slot_tint(const Entity& e, std::string_view slot) {
  auto* in = find(e);
  if (!in) return std::nullopt;
  const int i = in->skeleton.data().find_slot(slot);
  if (i < 0) return std::nullopt;
  const skeleton::Rgba t = in->skeleton.slot_tint(i);
  auto byte = [](float v) {
    // Rounding makes a colour survive the trip through floats: 128 is stored as 128/255 and comes
    // back as 128, where truncation could give 127.
    return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
  };
  // Red goes lowest, matching the colour format the verbs take: red 255, green 128, blue 0 gives
  // 0x0080FF.
  return SlotTint{byte(t.r) | byte(t.g) << 8 | byte(t.b) << 16, t.a};
}

void set_skeleton_shader(Entity& e, std::string_view shader) {
  // Stored on the instance, so it lasts until the entity shows other art and must then be set
  // again.
  if (auto* in = find(e)) in->shader = std::string(shader);
}

void set_skeleton_clip(Entity& e, std::optional<gfx::RectF> clip) {
  if (auto* in = find(e)) in->clip = clip;
}

}  // namespace eng
