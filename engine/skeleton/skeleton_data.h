#pragma once
// Skeleton data as exported by the animation editor (JSON, format versions 3.8 and 4.x): the setup pose,
// skins with their attachments, events and animations. Loaded once per file and shared by every
// instance; instances (Skeleton, AnimationState) hold the pose and the playback state.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/skeleton/atlas.h"

namespace eng::skeleton {

struct Rgba {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

enum class Inherit : uint8_t {
  normal,
  only_translation,
  no_rotation_or_reflection,
  no_scale,
  no_scale_or_reflection
};
enum class BlendMode : uint8_t { normal, additive, multiply, screen };

struct BoneData {
  std::string name;
  int parent = -1;
  float length = 0;
  float x = 0, y = 0, rotation = 0, scale_x = 1, scale_y = 1, shear_x = 0, shear_y = 0;
  Inherit inherit = Inherit::normal;
  bool skin_required = false;  // active only while the current skin lists it
};

struct SlotData {
  std::string name;
  int bone = 0;
  Rgba color;
  int attachment = -1;  // setup attachment key (index into SkeletonData::keys), -1 for none
  BlendMode blend = BlendMode::normal;
};

enum class AttachmentType : uint8_t { region, mesh, bounding_box, point, path, clipping };

struct Attachment {
  AttachmentType type = AttachmentType::region;
  std::string name;
  Rgba color;
  int page = -1;    // atlas page drawn from; -1 for attachments that are not drawn
  int region = -1;  // index into the atlas regions
  // Region: the quad's corners in bone space (BL, UL, UR, BR as x,y pairs) and their page uvs.
  float offsets[8] = {};
  float quad_uvs[8] = {};
  // Meshes: page uvs per vertex, triangles, and the vertices. Unweighted meshes hold x,y pairs in
  // the slot bone's space; weighted ones hold, per vertex, a bone count in `weight_bones` followed by
  // that many bone indices, and per influence bind x, bind y, weight in `vertices`.
  std::vector<float> uvs;
  std::vector<float> region_uvs;  // as exported: 0..1 over the original image, v down
  std::vector<uint16_t> triangles;
  std::vector<float> vertices;
  std::vector<int> weight_bones;
  int vertex_count = 0;
  bool weighted = false;
  // Point attachments.
  float x = 0, y = 0, rotation = 0;
  // Region layout as exported (kept so the quad can be rebuilt when a page size becomes known).
  float scale_x = 1, scale_y = 1, width = 0, height = 0;
};

struct Skin {
  std::string name;
  std::unordered_map<uint64_t, int>
      attachments;         // (slot << 32 | key) -> index into SkeletonData::attachments
  std::vector<int> bones;  // skin-required bones this skin turns on
  int find(int slot, int key) const {
    auto it = attachments.find((static_cast<uint64_t>(slot) << 32) | static_cast<uint32_t>(key));
    return it == attachments.end() ? -1 : it->second;
  }
};

struct EventData {
  std::string name;
  int int_value = 0;
  float float_value = 0;
  std::string string_value;
  std::string audio;
  float volume = 1, balance = 0;
};

// An event as it fires: the event's defaults overridden by the key.
struct Event {
  const EventData* data = nullptr;
  float time = 0;
  int int_value = 0;
  float float_value = 0;
  std::string string_value;
  float volume = 1, balance = 0;
};

enum class CurveType : uint8_t { linear, stepped, bezier };

enum class TimelineKind : uint8_t {
  rotate,
  translate,
  translate_x,
  translate_y,
  scale,
  scale_x,
  scale_y,
  shear,
  shear_x,
  shear_y,
  rgba,
  rgb,
  alpha,
};

// Keys with one to four interpolated values each. The curve on a key shapes the segment to the next key;
// a bezier segment stores, per value, its two control points in absolute time and value.
struct CurveTimeline {
  TimelineKind kind = TimelineKind::rotate;
  int target = 0;  // bone index, or slot index for colour timelines
  int stride = 1;
  std::vector<float> times;
  std::vector<float> values;      // stride per key
  std::vector<CurveType> curves;  // one per key
  std::vector<float> beziers;     // 4 * stride per key (cx1, cy1, cx2, cy2)

  // Writes the values at `time` into out[0..stride); false before the first key.
  bool sample(float time, float* out) const;
};

struct AttachmentTimeline {
  int slot = 0;
  std::vector<float> times;
  std::vector<int> keys;  // attachment key per frame, -1 for none
};

struct DrawOrderTimeline {
  std::vector<float> times;
  std::vector<std::vector<int>> orders;  // slot indices in drawing order; empty restores the setup order
};

struct EventKey {
  float time = 0;
  int event = 0;  // index into SkeletonData::events
  int int_value = 0;
  float float_value = 0;
  std::string string_value;
  float volume = 1, balance = 0;
};

struct Animation {
  std::string name;
  float duration = 0;
  std::vector<CurveTimeline> curves;
  std::vector<AttachmentTimeline> attachments;
  std::vector<DrawOrderTimeline> draw_order;  // at most one
  std::vector<EventKey> events;               // sorted by time
};

class SkeletonData {
 public:
  std::string name;     // file or resource name, for log lines
  std::string version;  // as exported, for example "4.1.23"
  float x = 0, y = 0, width = 0, height = 0;
  std::vector<BoneData> bones;
  std::vector<SlotData> slots;
  std::vector<Skin> skins;  // skins[0] is the default skin (possibly empty)
  std::vector<Attachment> attachments;
  std::vector<std::string> keys;  // attachment key names, shared by slots, skins and timelines
  std::vector<EventData> events;
  std::vector<Animation> animations;
  std::shared_ptr<Atlas> atlas;
  bool drawable = true;   // false when the atlas or its pages failed: instances then draw nothing
  std::string image_dir;  // folder the atlas page names are relative to ("" for data parsed from memory)

  int find_bone(std::string_view name) const;
  int find_slot(std::string_view name) const;
  int find_skin(std::string_view name) const;
  int find_key(std::string_view name) const;
  const Animation* find_animation(std::string_view name) const;
  int find_event(std::string_view name) const;
};

// Parses skeleton JSON against an atlas. Returns nullptr (after an eng::log_line naming `name`) when
// the JSON is malformed or inconsistent (a bone or slot naming a missing parent or bone, and so on).
// Regions missing from the atlas are logged and their attachments are left undrawn.
std::shared_ptr<SkeletonData> parse_skeleton(std::string_view json_text, std::shared_ptr<Atlas> atlas,
                                             std::string_view name);

// Recomputes every attachment's quad and page uvs from the atlas (after a page size became known).
void compute_attachment_geometry(SkeletonData& data);

// Loads "<stem>.json" with the atlas "<stem>.atlas" (or atlas_path when given) from real paths.
// Data is cached per path and shared while any instance holds it. Page images are loaded by the
// drawing side (engine/skeleton/render.h); a page without a size line takes its PNG's size here.
std::shared_ptr<SkeletonData> load_skeleton(const std::string& json_path, const std::string& atlas_path = "");

}  // namespace eng::skeleton
