#pragma once
// Entities that are skeletons. A skeleton art (Art::skeleton(id)) names loaded skeleton data, shared by
// every entity that shows it; each entity showing it gets its own pose and playback, made the first
// time it is needed and dropped when the entity goes or shows other art.
//
// Every frame, after the image animation, each skeleton entity advances by image_speed frames at 60
// FPS (0 freezes, 2 plays twice as fast), is posed at its x, y, scale and angle, and hears
// on_animation_end(track) once per finished loop and on_animation_event(name) once per keyed event.
// A fresh instance plays the skeleton's first animation, looping, until the game picks another.
//
// image_index of a skeleton entity is the frame of track 0: the engine writes it every frame, and a
// value the game writes moves track 0 to that frame (without firing the events in between) before the
// next advance. set_skeleton_frame does the same at once.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/entity.h"
#include "engine/gfx/color.h"
#include "engine/gfx/geometry.h"
#include "engine/skeleton/animation_state.h"
#include "engine/skeleton/render.h"
#include "engine/skeleton/skeleton.h"

namespace eng {

class Engine;

class SkeletonStore {
 public:
  explicit SkeletonStore(Engine& engine);
  ~SkeletonStore();
  SkeletonStore(const SkeletonStore&) = delete;
  SkeletonStore& operator=(const SkeletonStore&) = delete;

  // Loads a skeleton from a game path ("asets/dance/cat.json", the atlas "cat.atlas" beside it).
  // Art::none() and an asset miss ("skeleton", name) when the path is refused or the file cannot be
  // loaded. A skeleton whose atlas is missing still animates (its ends and events still come) but
  // draws nothing; that is recorded as a miss too.
  Art load(std::string_view name, std::string_view game_path);
  // The same from a real file path (tools and tests).
  Art load_file(std::string_view name, const std::string& json_path);
  // The atlas to load with a skeleton file: on a screen that wants sharp pictures, the sharp set's
  // (2x/<stem>.atlas, pages with more pixels to the unit) when there is one, else "" for the plain
  // <stem>.atlas. For code that loads skeleton data itself.
  std::string atlas_for(const std::string& json_path) const;
  bool exists(const Art& art) const;
  // Forgets the skeleton; entities still showing it draw nothing and stop animating.
  void free(const Art& art);
  const skeleton::SkeletonData* data(const Art& art) const;

  struct Instance {
    Instance(std::uint32_t art, std::shared_ptr<const skeleton::SkeletonData> data);
    std::uint32_t art;
    skeleton::Skeleton skeleton;
    skeleton::AnimationState state;
    double synced_index = 0;  // image_index as last written by the engine
    std::string shader;
    std::optional<gfx::RectF> clip;
    struct Callback {
      int track;
      bool event;
      std::string name;
    };
    std::vector<Callback> pending;
    // The posed box of the last frame, kept until the next advance or a move.
    std::optional<gfx::RectF> bounds;
    skeleton::Placement bounds_placement;
    bool bounds_known = false;
  };
  // The entity's instance, made when it shows a skeleton that exists; nullptr otherwise.
  Instance* instance(const Entity& e);
  int instance_count() const { return static_cast<int>(instances_.size()); }

  // Copies track 0's frame into image_index (after a verb moved it).
  static void sync_index(Entity& e, Instance& in);

  // The frame-loop phases.
  void step_all();
  void draw(const Entity& e);
  void sweep();
  // The drawing side goes with the screen it drew on.
  void drop_renderer();

 private:
  struct Resource {
    std::string name;
    std::shared_ptr<const skeleton::SkeletonData> data;
  };
  void step(Entity& e);

  Engine& engine_;
  std::map<std::uint32_t, Resource> resources_;
  std::map<std::uint64_t, std::unique_ptr<Instance>> instances_;  // by entity id
  std::uint32_t next_id_ = 1;
  std::unique_ptr<skeleton::SkeletonRenderer> renderer_;
  const gfx::Batcher* renderer_batcher_ = nullptr;
};

// ---- Verbs on a skeleton entity. On an entity that does not show a skeleton they do nothing and read
// as empty. ----------------------------------------------------------------------------------------

// Replaces the track's animation. mix < 0 takes the pair's mix or the default mix (seconds).
bool set_animation(Entity& e, std::string_view name, bool loop, int track = 0, float mix = -1);
// Queues an animation after the track's last one (delay as in AnimationState::add_animation).
bool add_animation(Entity& e, std::string_view name, bool loop, int track = 0, float delay = 0,
                   float mix = -1);
// Name of the track's animation, "" when there is none.
std::string animation(const Entity& e, int track = 0);
// Frames of a named animation at 60 FPS; 0 for an unknown name.
int animation_frames(const Entity& e, std::string_view name);
double skeleton_frame(const Entity& e);
void set_skeleton_frame(Entity& e, double frame);
// Every track back to its first frame (what assigning the skeleton anew does).
void restart_animation(Entity& e);
void set_default_mix(Entity& e, float seconds);
bool set_mix(Entity& e, std::string_view from, std::string_view to, float seconds);
bool set_skin(Entity& e, std::string_view skin);
// The box around everything the skeleton draws, in scene units, as posed in the last frame and placed
// where the entity stands now; nullopt when it draws nothing (no skeleton, no atlas, no attachment).
std::optional<gfx::RectF> skeleton_bounds(const Entity& e);
// A bone's origin in scene units, as posed in the last frame.
std::optional<gfx::Vec2> bone_position(const Entity& e, std::string_view bone);
// Holds a bone's local position over the animation until release_bone.
bool hold_bone(Entity& e, std::string_view bone, float x, float y);
void release_bone(Entity& e, std::string_view bone);
std::vector<std::string> slot_names(const Entity& e);
// The game's tint of a slot: colour 24-bit, red in bits 0-7, and opacity 0..1.
struct SlotTint {
  std::uint32_t color = 0xFFFFFF;
  double alpha = 1;
  bool operator==(const SlotTint&) const = default;
};
bool set_slot_tint(Entity& e, std::string_view slot, std::uint32_t color, double alpha);
std::optional<SlotTint> slot_tint(const Entity& e, std::string_view slot);
// Draw the skeleton through a registered shader ("" for the plain one) and only inside a rectangle of
// view units (nullopt for everywhere).
void set_skeleton_shader(Entity& e, std::string_view shader);
void set_skeleton_clip(Entity& e, std::optional<gfx::RectF> clip);

}  // namespace eng
