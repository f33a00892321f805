/*
 * Poses a skeleton instance and turns the pose into triangles. Local bone poses, slot colours,
 * attachments and draw order start from the shared data; update_world_transform combines the local
 * poses with the root scale into one matrix per bone, and build_geometry places attachment
 * vertices with those matrices. Bones are walked once in index order and read their parent's
 * finished result, so a parent must come before its children. The placement's scale goes into the
 * matrices, while its angle and offset are applied when positions are read, so a scale change
 * needs another world update and a move or turn does not.
 */
#include "engine/skeleton/skeleton.h"

#include <algorithm>
#include <cmath>

namespace eng::skeleton {
namespace {

constexpr float kDegRad = 3.14159265358979323846f / 180.0f;

Rgba operator*(Rgba a, Rgba b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// The 2x2 basis of axes turned by x_deg and y_deg and scaled by sx and sy.
BoneWorld basis(float x_deg, float y_deg, float sx, float sy) {
  // The x axis is (a, c) and the y axis (b, d): angles 0 and 90 with unit scales give the
  // identity.
  const float rx = x_deg * kDegRad, ry = y_deg * kDegRad;
  return {std::cos(rx) * sx, std::cos(ry) * sy, std::sin(rx) * sx, std::sin(ry) * sy, 0, 0};
}

// w's 2x2 = (p's 2x2 * l's 2x2) with its rows scaled by rsx and rsy; the position is left alone.
void multiply_into(BoneWorld& w, float pa, float pb, float pc, float pd, const BoneWorld& l, float rsx,
                   float rsy) {
  w.a = (pa * l.a + pb * l.c) * rsx;
  w.b = (pa * l.b + pb * l.d) * rsx;
  w.c = (pc * l.a + pd * l.c) * rsy;
  w.d = (pc * l.b + pd * l.d) * rsy;
}

}  // namespace

// The data must be non-null and hold at least one skin, because update_active reads skins[0]. The
// arrays are sized first, as the calls below loop over their sizes.
Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {
  bones_.resize(data_->bones.size());
  world_.resize(data_->bones.size());
  active_.assign(data_->bones.size(), 1);
  slots_.resize(data_->slots.size());
  tints_.assign(data_->slots.size(), Rgba{});
  reset_pose();
  update_active();
  update_world_transform();
}

// Skin, slot tints, held positions and placement survive a reset, and the world matrices stay old
// until the next update_world_transform.
void Skeleton::reset_pose() {
  for (size_t i = 0; i < bones_.size(); ++i) {
    const BoneData& b = data_->bones[i];
    bones_[i] = {b.x, b.y, b.rotation, b.scale_x, b.scale_y, b.shear_x, b.shear_y};
  }
  for (size_t i = 0; i < slots_.size(); ++i) slots_[i] = {data_->slots[i].color, data_->slots[i].attachment};
  draw_order_.resize(slots_.size());
  for (size_t i = 0; i < draw_order_.size(); ++i) draw_order_[i] = static_cast<int>(i);
}

bool Skeleton::set_skin(std::string_view name) {
  int skin = -1;
  if (!name.empty() && name != "default") {
    // An unknown name returns before anything changes, so the current skin stays. Index -1 means
    // that skin 0 alone is used.
    skin = data_->find_skin(name);
    if (skin < 0) return false;
  }
  skin_ = skin;
  skin_name_ = std::string(name);
  update_active();
  return true;
}

void Skeleton::update_active() {
  std::vector<uint8_t> listed(bones_.size(), 0);
  if (skin_ >= 0)
    for (int b : data_->skins[skin_].bones) listed[b] = 1;
  for (int b : data_->skins[0].bones) listed[b] = 1;
  for (size_t i = 0; i < bones_.size(); ++i) {
    const BoneData& bd = data_->bones[i];
    bool on = !bd.skin_required || listed[i];
    // An inactive parent switches off its whole subtree, even children that need no skin
    // themselves.
    active_[i] = on && (bd.parent < 0 || active_[bd.parent]);
  }
}

void Skeleton::set_placement(const Placement& p) {
  placement_ = p;
  root_sx_ = p.scale_x;
  // The y scale is negated: with scale 1, a root bone at local y 10 gets world y -10.
  root_sy_ = -p.scale_y;
}

void Skeleton::set_root_scale(float sx, float sy) {
  root_sx_ = sx;
  root_sy_ = sy;
}

void Skeleton::update_world_transform() {
  // Held positions overwrite the local ones just before the matrices are built, so they win over
  // whatever posed the bone earlier.
  for (const auto& [bone, p] : held_) {
    bones_[bone].x = p.x;
    bones_[bone].y = p.y;
  }
  const float rsx = root_sx_, rsy = root_sy_;
  for (size_t i = 0; i < bones_.size(); ++i) {
    const BoneData& bd = data_->bones[i];
    const BonePose& l = bones_[i];
    BoneWorld p{rsx, 0, 0, rsy, 0, 0};
    if (bd.parent >= 0) p = world_[bd.parent];
    BoneWorld& w = world_[i];
    // The position goes through the parent's full matrix in every mode; the inherit modes below
    // change only the 2x2 part.
    w.x = p.a * l.x + p.b * l.y + p.x;
    w.y = p.c * l.x + p.d * l.y + p.y;
    switch (bd.inherit) {
      case Inherit::normal:
        // The parent's matrix already carries the root scale, so the row factors are 1 here; the
        // other modes take it out and put it back.
        multiply_into(w, p.a, p.b, p.c, p.d,
                      basis(l.rotation + l.shear_x, l.rotation + 90 + l.shear_y, l.scale_x, l.scale_y), 1, 1);
        break;
      case Inherit::only_translation:
        multiply_into(w, 1, 0, 0, 1,
                      basis(l.rotation + l.shear_x, l.rotation + 90 + l.shear_y, l.scale_x, l.scale_y), rsx,
                      rsy);
        break;
      case Inherit::no_rotation_or_reflection: {
        // Keep the parent's scale but drop its turn and mirroring: rebuild its basis without them.
        const float isx = rsx != 0 ? 1 / rsx : 0, isy = rsy != 0 ? 1 / rsy : 0;
        float qa = p.a * isx, qb = p.b * isx, qc = p.c * isy, qd = p.d * isy;
        float parent_turn;
        float s = qa * qa + qc * qc;
        if (s > 0.0001f) {
          // Makes the y axis perpendicular to the x axis while keeping the area. A mirrored parent
          // with qa 2, qd -3 and zeros elsewhere gives s = 6 / 4 = 1.5 and qd = 3: the scale
          // stays, the mirroring goes.
          s = std::fabs(qa * qd - qb * qc) / s;
          qb = -qc * s;
          qd = qa * s;
          parent_turn = std::atan2(qc, qa) / kDegRad;
        } else {
          qa = 0;
          qc = 0;
          // The x axis has collapsed, so the turn is read from the y axis: (0, 1) gives 90 - 90 =
          // 0.
          parent_turn = 90 - std::atan2(qd, qb) / kDegRad;
        }
        multiply_into(w, qa, qb, qc, qd,
                      basis(l.rotation + l.shear_x - parent_turn, l.rotation + l.shear_y - parent_turn + 90,
                            l.scale_x, l.scale_y),
                      rsx, rsy);
        break;
      }
      case Inherit::no_scale:
      case Inherit::no_scale_or_reflection: {
        // Turn the parent's basis by the local rotation, then make it unit and perpendicular again.
        const float rot = l.rotation * kDegRad, cs = std::cos(rot), sn = std::sin(rot);
        const float isx = rsx != 0 ? 1 / rsx : 0, isy = rsy != 0 ? 1 / rsy : 0;
        float za = (p.a * cs + p.b * sn) * isx, zc = (p.c * cs + p.d * sn) * isy;
        float len = std::sqrt(za * za + zc * zc);
        if (len > 0.00001f) {
          za /= len;
          zc /= len;
        }
        float s = std::sqrt(za * za + zc * zc);
        const bool parent_mirrored = p.a * p.d - p.b * p.c < 0;
        // The root scale can mirror by itself: with scales 1 and -1 and unmirrored bones both
        // flags are true, so s keeps its sign. Only mirroring that comes from the bones flips it.
        const bool root_mirrored = (rsx < 0) != (rsy < 0);
        if (bd.inherit == Inherit::no_scale && parent_mirrored != root_mirrored) s = -s;
        const float r = 3.14159265358979f / 2 + std::atan2(zc, za);
        const float zb = std::cos(r) * s, zd = std::sin(r) * s;
        // The local rotation is already in za and zc, so only shear and scale remain to apply.
        multiply_into(w, za, zb, zc, zd, basis(l.shear_x, 90 + l.shear_y, l.scale_x, l.scale_y), rsx, rsy);
        break;
      }
    }
  }
}

std::optional<Point> Skeleton::bone_position(std::string_view name) const {
  int bone = data_->find_bone(name);
  if (bone < 0) return std::nullopt;
  // This must match the vertex placement in build_geometry, or things attached to a bone drift off
  // the picture. At angle 90, world (10, 0) becomes (0, -10) before the offset is added.
  const float rad = placement_.angle * kDegRad, cs = std::cos(rad), sn = std::sin(rad);
  const BoneWorld& w = world_[bone];
  return Point{w.x * cs + w.y * sn + placement_.x, -w.x * sn + w.y * cs + placement_.y};
}

bool Skeleton::hold_bone_position(std::string_view name, float x, float y) {
  int bone = data_->find_bone(name);
  if (bone < 0) return false;
  for (auto& h : held_) {
    if (h.first == bone) {
      h.second = {x, y};
      return true;
    }
  }
  held_.push_back({bone, {x, y}});
  return true;
}

void Skeleton::release_bone_position(std::string_view name) {
  int bone = data_->find_bone(name);
  // An unknown name gives a negative index, which matches no entry because hold_bone_position
  // stores none. The bone's local pose keeps the last held position until something else sets it.
  std::erase_if(held_, [&](const auto& h) { return h.first == bone; });
}

void Skeleton::set_slot_tint(int slot, Rgba tint) {
  if (slot >= 0 && slot < slot_count()) tints_[slot] = tint;
}

bool Skeleton::set_slot_tint(std::string_view slot, Rgba tint) {
  int s = data_->find_slot(slot);
  if (s < 0) return false;
  tints_[s] = tint;
  return true;
}

int Skeleton::slot_attachment(int slot) const {
  int key = slots_[slot].attachment;
  if (key < 0) return -1;
  // The chosen skin is asked first and skin 0 fills in what it lacks.
  if (skin_ >= 0) {
    int a = data_->skins[skin_].find(slot, key);
    if (a >= 0) return a;
  }
  return data_->skins[0].find(slot, key);
}

void Skeleton::build_geometry(SkeletonGeometry& out, Rgba tint) const {
  if (!data_->drawable) return;
  const float rad = placement_.angle * kDegRad, cs = std::cos(rad), sn = std::sin(rad);
  const float px = placement_.x, py = placement_.y;
  // Output is appended, and the last batch already in out may be extended.
  DrawBatch* batch = out.batches.empty() ? nullptr : &out.batches.back();
  for (int slot : draw_order_) {
    int att_index = slot_attachment(slot);
    if (att_index < 0) continue;
    const Attachment& att = data_->attachments[att_index];
    if (att.page < 0 || (att.type != AttachmentType::region && att.type != AttachmentType::mesh)) continue;
    const SlotData& sd = data_->slots[slot];
    if (!active_[sd.bone]) continue;
    const Rgba color = tint * slots_[slot].color * att.color * tints_[slot];
    if (color.a <= 0) continue;

    const float* local;
    const float* uvs;
    int count;
    const uint16_t* tris;
    int tri_count;
    static const uint16_t quad[6] = {0, 1, 2, 2, 3, 0};
    if (att.type == AttachmentType::region) {
      const BoneWorld& w = world_[sd.bone];
      scratch_.resize(8);
      for (int i = 0; i < 4; ++i) {
        float ox = att.offsets[2 * i], oy = att.offsets[2 * i + 1];
        scratch_[2 * i] = w.a * ox + w.b * oy + w.x;
        scratch_[2 * i + 1] = w.c * ox + w.d * oy + w.y;
      }
      local = scratch_.data();
      uvs = att.quad_uvs;
      count = 4;
      tris = quad;
      tri_count = 6;
    } else {
      count = att.vertex_count;
      scratch_.resize(2 * count);
      if (!att.weighted) {
        const BoneWorld& w = world_[sd.bone];
        for (int i = 0; i < count; ++i) {
          float vx = att.vertices[2 * i], vy = att.vertices[2 * i + 1];
          scratch_[2 * i] = w.a * vx + w.b * vy + w.x;
          scratch_[2 * i + 1] = w.c * vx + w.d * vy + w.y;
        }
      } else {
        // Each vertex has a bone count and that many bone indices in weight_bones, with an x, y,
        // weight triple per bone in vertices. Bones 3 and 7 take the entries 2, 3, 7 and six
        // floats, so b and f advance separately.
        size_t b = 0, f = 0;
        for (int i = 0; i < count; ++i) {
          int n = att.weight_bones[b++];
          float wx = 0, wy = 0;
          for (int k = 0; k < n; ++k, f += 3) {
            const BoneWorld& w = world_[att.weight_bones[b++]];
            float bx = att.vertices[f], by = att.vertices[f + 1], weight = att.vertices[f + 2];
            wx += (w.a * bx + w.b * by + w.x) * weight;
            wy += (w.c * bx + w.d * by + w.y) * weight;
          }
          scratch_[2 * i] = wx;
          scratch_[2 * i + 1] = wy;
        }
      }
      local = scratch_.data();
      uvs = att.uvs.data();
      tris = att.triangles.data();
      tri_count = static_cast<int>(att.triangles.size());
    }
    if (count == 0 || tri_count == 0) continue;

    // Only neighbours in draw order share a batch, which keeps the layering. The size limit keeps
    // indices within 16 bits: 65530 vertices plus 4 still fit, plus 6 start a new batch.
    if (!batch || batch->page != att.page || batch->blend != sd.blend ||
        batch->vertex_count + count > 65535) {
      out.batches.push_back({att.page, sd.blend, static_cast<uint32_t>(out.vertices.size()), 0,
                             static_cast<uint32_t>(out.indices.size()), 0});
      // push_back may move the batches, so the pointer has to be taken again.
      batch = &out.batches.back();
    }
    // Read before vertex_count grows: a second quad has base 4 and indices 4, 5, 6, 6, 7, 4.
    const uint16_t base = static_cast<uint16_t>(batch->vertex_count);
    for (int i = 0; i < count; ++i) {
      float wx = local[2 * i], wy = local[2 * i + 1];
      out.vertices.push_back({wx * cs + wy * sn + px, -wx * sn + wy * cs + py, uvs[2 * i], uvs[2 * i + 1],
                              color.r, color.g, color.b, color.a});
    }
    for (int i = 0; i < tri_count; ++i) out.indices.push_back(static_cast<uint16_t>(base + tris[i]));
    batch->vertex_count += count;
    batch->index_count += tri_count;
  }
}

}  // namespace eng::skeleton
