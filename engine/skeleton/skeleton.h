#pragma once
// One posed instance of shared skeleton data: bone locals and world transforms, slot colours,
// attachments and draw order, the game's own slot tints and bone positions, and the triangles that
// draw it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/gfx/batcher.h"
#include "engine/skeleton/skeleton_data.h"

namespace eng::skeleton {

struct BonePose {
  float x = 0, y = 0, rotation = 0, scale_x = 1, scale_y = 1, shear_x = 0, shear_y = 0;
};

// World matrix of a bone: a local point (px, py) lands at (a px + b py + x, c px + d py + y).
struct BoneWorld {
  float a = 1, b = 0, c = 0, d = 1, x = 0, y = 0;
};

struct SlotPose {
  Rgba color;
  int attachment = -1;  // attachment key, -1 for none
};

// Where the entity puts its skeleton in the scene: y grows downward, angle in degrees turns
// counter-clockwise on screen, a negative scale mirrors.
struct Placement {
  float x = 0, y = 0, scale_x = 1, scale_y = 1, angle = 0;
};

struct Point {
  float x = 0, y = 0;
};

// One run of triangles sharing an atlas page and a blend mode; indices count from first_vertex.
struct DrawBatch {
  int page = 0;
  BlendMode blend = BlendMode::normal;
  uint32_t first_vertex = 0, vertex_count = 0, first_index = 0, index_count = 0;
};

struct SkeletonGeometry {
  std::vector<gfx::TriVertex> vertices;  // scene position, page uv, straight-alpha colour
  std::vector<uint16_t> indices;
  std::vector<DrawBatch> batches;
  void clear() {
    vertices.clear();
    indices.clear();
    batches.clear();
  }
};

class Skeleton {
 public:
  explicit Skeleton(std::shared_ptr<const SkeletonData> data);

  const SkeletonData& data() const { return *data_; }
  const std::shared_ptr<const SkeletonData>& shared_data() const { return data_; }

  // Bones, slot colours, attachments and draw order back to the setup pose.
  void reset_pose();

  // "" selects the default skin only. False (and nothing changes) for an unknown name.
  bool set_skin(std::string_view name);
  const std::string& skin() const { return skin_name_; }

  // The placement scales the root (y flipped, since the exported world is y-up); the angle and
  // position are applied to what is drawn and to the bone positions the game reads.
  void set_placement(const Placement& p);
  const Placement& placement() const { return placement_; }
  // Raw root scale in the exported y-up world, for tools and tests; set_placement overrides it.
  void set_root_scale(float sx, float sy);

  void update_world_transform();

  std::vector<BonePose>& bone_poses() { return bones_; }
  const std::vector<BonePose>& bone_poses() const { return bones_; }
  const BoneWorld& bone_world(int bone) const { return world_[bone]; }
  bool bone_active(int bone) const { return active_[bone] != 0; }
  std::vector<SlotPose>& slot_poses() { return slots_; }
  const std::vector<SlotPose>& slot_poses() const { return slots_; }
  std::vector<int>& draw_order() { return draw_order_; }
  const std::vector<int>& draw_order() const { return draw_order_; }

  // Scene position of a bone's origin, after update_world_transform; nullopt for an unknown bone.
  std::optional<Point> bone_position(std::string_view bone) const;
  // The game holds a bone's local position (for example pupils following a finger) over whatever
  // the animation keys, until released.
  bool hold_bone_position(std::string_view bone, float x, float y);
  void release_bone_position(std::string_view bone);

  // The game's own tint per slot, multiplied into what the animation sets; white and opaque at first.
  int slot_count() const { return static_cast<int>(slots_.size()); }
  const std::string& slot_name(int slot) const { return data_->slots[slot].name; }
  void set_slot_tint(int slot, Rgba tint);
  Rgba slot_tint(int slot) const { return tints_[slot]; }
  bool set_slot_tint(std::string_view slot, Rgba tint);

  // Attachment drawn in a slot now (index into data().attachments) or -1.
  int slot_attachment(int slot) const;

  // Appends the triangles of every visible attachment in draw order. `tint` multiplies everything.
  void build_geometry(SkeletonGeometry& out, Rgba tint = {}) const;

 private:
  void update_active();

  std::shared_ptr<const SkeletonData> data_;
  std::vector<BonePose> bones_;
  std::vector<BoneWorld> world_;
  std::vector<uint8_t> active_;
  std::vector<SlotPose> slots_;
  std::vector<Rgba> tints_;
  std::vector<int> draw_order_;
  std::vector<std::pair<int, Point>> held_;
  int skin_ = -1;  // index into data().skins, -1 for the default only
  std::string skin_name_;
  Placement placement_;
  float root_sx_ = 1, root_sy_ = -1;
  mutable std::vector<float> scratch_;
};

}  // namespace eng::skeleton
