// Reading skeleton JSON (3.8 and 4.x exports) into SkeletonData.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/io/json_in.h"
#include "engine/io/log.h"
#include "engine/skeleton/skeleton_data.h"

namespace eng::skeleton {
namespace {

using nlohmann::json;

// Thrown from any depth of the reading code and caught in parse_skeleton, which logs the text and
// drops the half-filled data.
struct LoadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Numbers beyond the range of the type they become are refused: the cast would be undefined.
float as_float(const json& v, const char* what) {
  const double d = v.get<double>();
  // Written as a negated "within range" test so that NaN, which fails every comparison, is refused
  // too.
  if (!(std::fabs(d) <= std::numeric_limits<float>::max())) throw LoadError(std::string(what) + " is out of range");
  return static_cast<float>(d);
}

// Fractions are cut towards zero rather than refused: 2.9 becomes 2. NaN fails the negated range
// test.
int whole(double d, const char* what) {
  if (!(d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max()))
    throw LoadError(std::string(what) + " is out of range");
  return static_cast<int>(d);
}

// A missing key and an explicit null both give the fallback; a value of the wrong type stops the
// load instead of being converted. str and flag follow the same rule.
float num(const json& j, const char* key, float fallback) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return fallback;
  if (!it->is_number()) throw LoadError(std::string("\"") + key + "\" is not a number");
  return as_float(*it, key);
}

std::string str(const json& j, const char* key, std::string fallback = {}) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return fallback;
  if (!it->is_string()) throw LoadError(std::string("\"") + key + "\" is not text");
  return it->get<std::string>();
}

bool flag(const json& j, const char* key, bool fallback) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return fallback;
  if (!it->is_boolean()) throw LoadError(std::string("\"") + key + "\" is not true or false");
  return it->get<bool>();
}

// Reads two digits, so the caller must make sure at + 1 is inside s; parse_color does so by
// checking the length first. "80" gives 8 * 16 + 0 = 128.
int hex_byte(const std::string& s, size_t at) {
  auto digit = [&](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    throw LoadError("bad colour \"" + s + "\"");
  };
  return digit(s[at]) * 16 + digit(s[at + 1]);
}

// Six digits mean an opaque colour. "FF8000" gives r 1, g 128 / 255 = 0.502, b 0 and a 1.
Rgba parse_color(const std::string& s) {
  if (s.size() != 6 && s.size() != 8) throw LoadError("bad colour \"" + s + "\"");
  Rgba c;
  c.r = hex_byte(s, 0) / 255.0f;
  c.g = hex_byte(s, 2) / 255.0f;
  c.b = hex_byte(s, 4) / 255.0f;
  c.a = s.size() == 8 ? hex_byte(s, 6) / 255.0f : 1.0f;
  return c;
}

// Empty text counts as a missing colour, not as a bad one.
Rgba color_field(const json& j, const char* key, Rgba fallback) {
  std::string s = str(j, key);
  return s.empty() ? fallback : parse_color(s);
}

const json& object_or_empty(const json& j, const char* key) {
  // Static so that the returned reference outlives the call. Callers loop over items() of the
  // result, which needs the object to stay alive for the whole loop.
  static const json empty = json::object();
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return empty;
  if (!it->is_object()) throw LoadError(std::string("\"") + key + "\" is not an object");
  return *it;
}

const json& array_or_empty(const json& j, const char* key) {
  static const json empty = json::array();
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return empty;
  if (!it->is_array()) throw LoadError(std::string("\"") + key + "\" is not a list");
  return *it;
}

Inherit parse_inherit(const std::string& s) {
  if (s.empty() || s == "normal") return Inherit::normal;
  if (s == "onlyTranslation") return Inherit::only_translation;
  if (s == "noRotationOrReflection") return Inherit::no_rotation_or_reflection;
  if (s == "noScale") return Inherit::no_scale;
  if (s == "noScaleOrReflection") return Inherit::no_scale_or_reflection;
  throw LoadError("unknown inherit mode \"" + s + "\"");
}

BlendMode parse_blend(const std::string& s) {
  if (s.empty() || s == "normal") return BlendMode::normal;
  if (s == "additive") return BlendMode::additive;
  if (s == "multiply") return BlendMode::multiply;
  if (s == "screen") return BlendMode::screen;
  throw LoadError("unknown blend mode \"" + s + "\"");
}

// Brings an angle into -180 up to, but not including, 180. For 350: fmod(530, 360) = 170, minus
// 180 gives -10. The correction for negatives is needed because fmod keeps the sign of its input.
float wrap_degrees(float d) {
  d = std::fmod(d + 180.0f, 360.0f);
  if (d < 0) d += 360.0f;
  return d - 180.0f;
}

// Fills one SkeletonData from one parsed document, meant for a single run. Names in the JSON
// become indices into the vectors of d_, so whatever a section refers to must be read before it.
// Both references belong to the caller and must outlive the loader.
class Loader {
 public:
  Loader(SkeletonData& d, const json& root) : d_(d), root_(root) {}

  void run() {
    if (!root_.is_object()) throw LoadError("the top level is not an object");
    // The order matters: the header sets major_, which decides how curves and rotations are read;
    // slots look up bones; skins look up slots and bones; animations look up bones, slots and
    // events.
    read_header();
    read_bones();
    read_slots();
    read_skins();
    read_events();
    // nlohmann::json keeps object keys sorted, so animations are stored in name order, not in file
    // order.
    for (auto& [name, anim] : object_or_empty(root_, "animations").items()) read_animation(name, anim);
  }

 private:
  void read_header() {
    const json& sk = object_or_empty(root_, "skeleton");
    // The leading number of this text becomes major_: "3.8.99" gives 3.
    d_.version = str(sk, "spine");
    // Without a version, the shape of the skins tells an older export from a 4.x one.
    major_ = d_.version.empty() ? (root_.contains("skins") && root_["skins"].is_object() ? 3 : 4)
                                : std::atoi(d_.version.c_str());
    d_.x = num(sk, "x", 0);
    d_.y = num(sk, "y", 0);
    d_.width = num(sk, "width", 0);
    d_.height = num(sk, "height", 0);
  }

  // A parent is looked up among the bones read so far, so parents must be listed before their
  // children. In the result a parent's index is therefore lower than its child's, and bone 0 is
  // the one root.
  void read_bones() {
    for (const json& b : array_or_empty(root_, "bones")) {
      BoneData bone;
      bone.name = str(b, "name");
      if (bone.name.empty()) throw LoadError("a bone has no name");
      if (d_.find_bone(bone.name) >= 0) throw LoadError("bone \"" + bone.name + "\" is defined twice");
      std::string parent = str(b, "parent");
      if (!parent.empty()) {
        bone.parent = d_.find_bone(parent);
        if (bone.parent < 0)
          throw LoadError("bone \"" + bone.name + "\" names a missing parent \"" + parent + "\"");
      } else if (!d_.bones.empty()) {
        // Only the first bone may lack a parent. A first bone that names one fails above, as no
        // bone exists yet.
        throw LoadError("bone \"" + bone.name + "\" has no parent but is not the root");
      }
      bone.length = num(b, "length", 0);
      bone.x = num(b, "x", 0);
      bone.y = num(b, "y", 0);
      bone.rotation = num(b, "rotation", 0);
      bone.scale_x = num(b, "scaleX", 1);
      bone.scale_y = num(b, "scaleY", 1);
      bone.shear_x = num(b, "shearX", 0);
      bone.shear_y = num(b, "shearY", 0);
      // The key is "inherit" or "transform" depending on the export; when both are present
      // "inherit" wins.
      bone.inherit = parse_inherit(b.contains("inherit") ? str(b, "inherit") : str(b, "transform"));
      bone.skin_required = flag(b, "skin", false);
      d_.bones.push_back(std::move(bone));
    }
    if (d_.bones.empty()) throw LoadError("no bones");
  }

  void read_slots() {
    for (const json& s : array_or_empty(root_, "slots")) {
      SlotData slot;
      slot.name = str(s, "name");
      if (slot.name.empty()) throw LoadError("a slot has no name");
      if (d_.find_slot(slot.name) >= 0) throw LoadError("slot \"" + slot.name + "\" is defined twice");
      std::string bone = str(s, "bone");
      // An absent "bone" gives an empty name, which no bone can have, so it is refused here as
      // well.
      slot.bone = d_.find_bone(bone);
      if (slot.bone < 0) throw LoadError("slot \"" + slot.name + "\" names a missing bone \"" + bone + "\"");
      slot.color = color_field(s, "color", Rgba{});
      std::string att = str(s, "attachment");
      // Stored as a key id, with -1 for none. Skins are not read yet, so nothing checks here that
      // an attachment with this key exists.
      slot.attachment = att.empty() ? -1 : intern(att);
      slot.blend = parse_blend(str(s, "blend"));
      d_.slots.push_back(std::move(slot));
    }
  }

  // Gives each distinct attachment key a small id equal to its position in d_.keys. If "head"
  // comes first it gets 0, "hand" then gets 1, and a second "head" gets 0 again. Ids stay valid
  // because keys are only appended.
  int intern(const std::string& key) {
    auto [it, added] = key_ids_.try_emplace(key, static_cast<int>(d_.keys.size()));
    if (added) d_.keys.push_back(key);
    return it->second;
  }

  void read_skins() {
    // The default skin exists even when the file has none and keeps index 0. read_skin fills this
    // entry and resolve_linked falls back to it.
    d_.skins.push_back(Skin{"default", {}, {}});
    auto it = root_.find("skins");
    if (it == root_.end() || it->is_null()) return;
    if (it->is_object()) {
      // In the object form a skin maps straight to its slots and lists no bones, hence the empty
      // array.
      for (auto& [name, slots] : it->items()) read_skin(name, slots, json::array());
    } else if (it->is_array()) {
      for (const json& s : *it)
        read_skin(str(s, "name"), object_or_empty(s, "attachments"), array_or_empty(s, "bones"));
    } else {
      throw LoadError("\"skins\" is neither a list nor an object");
    }
    // A linked mesh may name a parent that comes later in the file or in another skin, so links
    // wait until every skin is read.
    for (const Linked& l : linked_) resolve_linked(l);
  }

  void read_skin(const std::string& name, const json& slots, const json& bones) {
    if (name.empty()) throw LoadError("a skin has no name");
    int skin_index = 0;
    if (name != "default") {
      // Only skins other than the default are checked for duplicates; entries for "default" go
      // into skin 0.
      if (d_.find_skin(name) >= 0) throw LoadError("skin \"" + name + "\" is defined twice");
      d_.skins.push_back(Skin{name, {}, {}});
      skin_index = static_cast<int>(d_.skins.size()) - 1;
    }
    for (const json& b : bones) {
      // An entry that is not text is treated as a missing bone.
      int bone = b.is_string() ? d_.find_bone(b.get<std::string>()) : -1;
      if (bone < 0) throw LoadError("skin \"" + name + "\" lists a missing bone");
      d_.skins[skin_index].bones.push_back(bone);
    }
    if (!slots.is_object()) throw LoadError("skin \"" + name + "\" attachments are not an object");
    for (auto& [slot_name, entries] : slots.items()) {
      int slot = d_.find_slot(slot_name);
      if (slot < 0) throw LoadError("skin \"" + name + "\" names a missing slot \"" + slot_name + "\"");
      if (!entries.is_object()) throw LoadError("skin \"" + name + "\" slot entries are not an object");
      for (auto& [key, att] : entries.items()) {
        if (!att.is_object()) throw LoadError("attachment \"" + key + "\" is not an object");
        int index = read_attachment(att, key, skin_index, slot);
        // An attachment of an unknown type was logged and left out, so its key gets no entry in
        // the skin.
        if (index < 0) continue;
        // Packs slot and key into one number, slot in the upper 32 bits and key id in the lower.
        // Slot 2 with key 5 gives 2 * 4294967296 + 5 = 8589934597. The same key may thus be used
        // under several slots.
        uint64_t id = (static_cast<uint64_t>(slot) << 32) | static_cast<uint32_t>(intern(key));
        d_.skins[skin_index].attachments[id] = index;
      }
    }
  }

  // Appends the attachment to d_.attachments and returns its index, or -1 when the type is unknown
  // and nothing was added.
  int read_attachment(const json& j, const std::string& key, int skin, int slot) {
    std::string type = str(j, "type", "region");
    Attachment a;
    // Names fall back in a chain: a missing name takes the skin's key, and a missing path takes
    // the name.
    a.name = str(j, "name", key);
    a.color = color_field(j, "color", Rgba{});
    std::string path = str(j, "path", a.name);
    if (type == "region") {
      a.type = AttachmentType::region;
      a.x = num(j, "x", 0);
      a.y = num(j, "y", 0);
      a.rotation = num(j, "rotation", 0);
      a.scale_x = num(j, "scaleX", 1);
      a.scale_y = num(j, "scaleY", 1);
      // -1 marks a size that was not given; region_quad then uses the original size from the
      // atlas.
      a.width = num(j, "width", -1);
      a.height = num(j, "height", -1);
      find_region(a, path);
    } else if (type == "mesh" || type == "linkedmesh") {
      a.type = AttachmentType::mesh;
      if (type == "linkedmesh") {
        // The recorded index is the one this attachment gets from the push_back at the end of this
        // method, so nothing may be appended to d_.attachments in between. Its geometry stays
        // unset until resolve_linked copies it.
        linked_.push_back(
            {static_cast<int>(d_.attachments.size()), slot, str(j, "parent"), str(j, "skin"), a.name});
      } else {
        a.region_uvs = floats(array_or_empty(j, "uvs"));
        if (a.region_uvs.size() % 2 != 0) throw LoadError("mesh \"" + a.name + "\" has an odd uv count");
        // Set before the triangles are read, because each triangle index is checked against it.
        a.vertex_count = static_cast<int>(a.region_uvs.size() / 2);
        for (const json& t : array_or_empty(j, "triangles")) {
          if (!t.is_number()) throw LoadError("mesh \"" + a.name + "\" has a triangle that is not a number");
          int v = whole(t.get<double>(), "a triangle");
          if (v < 0 || v >= a.vertex_count)
            throw LoadError("mesh \"" + a.name + "\" has a triangle outside its vertices");
          a.triangles.push_back(static_cast<uint16_t>(v));
        }
        if (a.triangles.size() % 3 != 0) throw LoadError("mesh \"" + a.name + "\" has a partial triangle");
        // Plain vertices hold two numbers each, as many as the uvs; more than that means weighted
        // data. Four vertices have 8 uvs: 8 vertex numbers are plain, while 20 are weighted with
        // one bone per vertex (4 * 5).
        read_vertices(a, array_or_empty(j, "vertices"), a.vertex_count,
                      a.region_uvs.size() < array_or_empty(j, "vertices").size());
      }
      find_region(a, path);
    } else if (type == "point") {
      a.type = AttachmentType::point;
      a.x = num(j, "x", 0);
      a.y = num(j, "y", 0);
      a.rotation = num(j, "rotation", 0);
    } else if (type == "boundingbox" || type == "clipping" || type == "path") {
      // Read only for their vertices; the game does not draw them.
      a.type = type == "boundingbox" ? AttachmentType::bounding_box
               : type == "clipping"  ? AttachmentType::clipping
                                     : AttachmentType::path;
      int count = whole(num(j, "vertexCount", 0), "\"vertexCount\"");
      // Checked before use so that 2 * count below cannot overflow an int and the loop over the
      // vertices stays bounded.
      if (count < 0 || count > (1 << 20)) throw LoadError("\"vertexCount\" is out of range");
      const json& v = array_or_empty(j, "vertices");
      read_vertices(a, v, count, static_cast<int>(v.size()) > 2 * count);
    } else {
      log_line("skeleton " + d_.name + ": attachment \"" + a.name + "\" of unknown type \"" + type +
               "\" skipped");
      // An unknown type costs one attachment, not the whole skeleton.
      return -1;
    }
    (void)skin;
    d_.attachments.push_back(std::move(a));
    return static_cast<int>(d_.attachments.size()) - 1;
  }

  static std::vector<float> floats(const json& arr) {
    std::vector<float> out;
    out.reserve(arr.size());
    for (const json& v : arr) {
      if (!v.is_number()) throw LoadError("a number list holds something else");
      out.push_back(as_float(v, "a number of a list"));
    }
    return out;
  }

  // Plain data is kept as it is. Weighted data is a run per vertex: a bone count, then a bone
  // index and three floats for each bone. It is split so that weight_bones holds the counts and
  // indices, and vertices the floats. The run 1, 3, 10, 20, 1 adds 1, 3 to weight_bones and 10,
  // 20, 1 to vertices.
  void read_vertices(Attachment& a, const json& arr, int count, bool weighted) {
    std::vector<float> v = floats(arr);
    a.vertex_count = count;
    a.weighted = weighted;
    if (!weighted) {
      if (static_cast<int>(v.size()) != 2 * count)
        throw LoadError("attachment \"" + a.name + "\" has the wrong vertex count");
      a.vertices = std::move(v);
      return;
    }
    size_t i = 0;
    for (int n = 0; n < count; ++n) {
      if (i >= v.size()) throw LoadError("attachment \"" + a.name + "\" has too few weighted vertices");
      int bones = whole(v[i++], "a weighted vertex");
      // Checks that the whole run for this vertex is present before the loop reads it. The
      // negative test comes first because the cast would turn a negative count into a huge one.
      if (bones < 0 || i + 4 * static_cast<size_t>(bones) > v.size())
        throw LoadError("attachment \"" + a.name + "\" has a broken weighted vertex");
      a.weight_bones.push_back(bones);
      for (int b = 0; b < bones; ++b) {
        int bone = whole(v[i], "a weighted vertex");
        if (bone < 0 || bone >= static_cast<int>(d_.bones.size()))
          throw LoadError("attachment \"" + a.name + "\" is weighted to a missing bone");
        a.weight_bones.push_back(bone);
        a.vertices.insert(a.vertices.end(), {v[i + 1], v[i + 2], v[i + 3]});
        i += 4;
      }
    }
    // Numbers left over mean the counts and the data disagree, so the attachment is refused rather
    // than cut short.
    if (i != v.size()) throw LoadError("attachment \"" + a.name + "\" has extra vertex data");
  }

  // Takes the first region with this name, whatever its index. A miss is logged but does not fail
  // the load, and without an atlas there is nothing to search.
  void find_region(Attachment& a, const std::string& path) {
    if (!d_.atlas) return;
    const auto& regions = d_.atlas->regions();
    for (size_t i = 0; i < regions.size(); ++i) {
      if (regions[i].name == path) {
        a.region = static_cast<int>(i);
        a.page = regions[i].page;
        return;
      }
    }
    log_line("skeleton " + d_.name + ": region \"" + path + "\" is not in the atlas");
  }

  // A link waiting for its parent. It holds an index rather than a pointer, since d_.attachments
  // may move its elements while it grows. The parent is found by its key in the skin, not by its
  // attachment name.
  struct Linked {
    int attachment;
    int slot;
    std::string parent, skin, name;
  };

  void resolve_linked(const Linked& l) {
    int skin = l.skin.empty() ? 0 : d_.find_skin(l.skin);
    if (skin < 0) throw LoadError("linked mesh \"" + l.name + "\" names a missing skin \"" + l.skin + "\"");
    // Uses find_key rather than intern, so an unknown parent is reported without adding a new key.
    int key = d_.find_key(l.parent);
    int parent = key < 0 ? -1 : d_.skins[skin].find(l.slot, key);
    if (parent < 0 || d_.attachments[parent].type != AttachmentType::mesh)
      throw LoadError("linked mesh \"" + l.name + "\" names a missing parent mesh \"" + l.parent + "\"");
    const Attachment& p = d_.attachments[parent];
    if (p.region_uvs.empty() && p.vertex_count > 0)
      throw LoadError("linked mesh \"" + l.name + "\" links to a linked mesh");
    Attachment& a = d_.attachments[l.attachment];
    // Only the geometry is copied. The linked mesh keeps its own colour and atlas region, and
    // compute_attachment_geometry later maps these shared region_uvs into that region.
    a.region_uvs = p.region_uvs;
    a.triangles = p.triangles;
    a.vertices = p.vertices;
    a.weight_bones = p.weight_bones;
    a.vertex_count = p.vertex_count;
    a.weighted = p.weighted;
  }

  // These values are the defaults for event keys in animations, which may override them one by
  // one.
  void read_events() {
    for (auto& [name, e] : object_or_empty(root_, "events").items()) {
      EventData ev;
      ev.name = name;
      ev.int_value = whole(num(e, "int", 0), "\"int\"");
      ev.float_value = num(e, "float", 0);
      ev.string_value = str(e, "string");
      ev.audio = str(e, "audio");
      ev.volume = num(e, "volume", 1);
      ev.balance = num(e, "balance", 0);
      d_.events.push_back(std::move(ev));
    }
  }

  // ---- animations ----

  void read_animation(const std::string& name, const json& j) {
    if (!j.is_object()) throw LoadError("animation \"" + name + "\" is not an object");
    Animation anim;
    anim.name = name;
    for (auto& [bone_name, timelines] : object_or_empty(j, "bones").items()) {
      int bone = d_.find_bone(bone_name);
      if (bone < 0) throw LoadError("animation \"" + name + "\" keys a missing bone \"" + bone_name + "\"");
      for (auto& [type, keys] : timelines.items()) read_bone_timeline(anim, bone, type, keys);
    }
    for (auto& [slot_name, timelines] : object_or_empty(j, "slots").items()) {
      int slot = d_.find_slot(slot_name);
      if (slot < 0) throw LoadError("animation \"" + name + "\" keys a missing slot \"" + slot_name + "\"");
      for (auto& [type, keys] : timelines.items()) read_slot_timeline(anim, slot, type, keys);
    }
    const char* order_key = j.contains("drawOrder") ? "drawOrder" : "draworder";
    const json& order = array_or_empty(j, order_key);
    // read_draw_order takes the time of the last key, so it must not be called with an empty list.
    if (!order.empty()) read_draw_order(anim, order);
    for (const json& k : array_or_empty(j, "events")) {
      std::string ev_name = str(k, "name");
      int ev = d_.find_event(ev_name);
      if (ev < 0) throw LoadError("animation \"" + name + "\" fires a missing event \"" + ev_name + "\"");
      const EventData& data = d_.events[ev];
      // Each field missing from the key comes from the event's definition, so the stored key is
      // complete by itself.
      EventKey key;
      key.time = num(k, "time", 0);
      key.event = ev;
      key.int_value = whole(num(k, "int", static_cast<float>(data.int_value)), "\"int\"");
      key.float_value = num(k, "float", data.float_value);
      key.string_value = str(k, "string", data.string_value);
      key.volume = num(k, "volume", data.volume);
      key.balance = num(k, "balance", data.balance);
      // The duration is the latest key time found in any timeline or event, raised step by step as
      // they are read.
      anim.duration = std::max(anim.duration, key.time);
      anim.events.push_back(std::move(key));
    }
    // Event keys may be out of order in the file, unlike curve keys, which are refused then. The
    // sort is stable so that events at the same time keep their file order.
    std::stable_sort(anim.events.begin(), anim.events.end(),
                     [](const EventKey& a, const EventKey& b) { return a.time < b.time; });
    d_.animations.push_back(std::move(anim));
  }

  static const json& keys_of(const json& keys, const std::string& type) {
    if (!keys.is_array()) throw LoadError("timeline \"" + type + "\" is not a list");
    return keys;
  }

  void read_bone_timeline(Animation& anim, int bone, const std::string& type, const json& keys) {
    // One row per timeline name: stride is the number of floats per key, fallback the value for a
    // missing component. It is 1 for scales and 0 for the rest, so a "scale" key with only x = 2
    // reads as 2, 1.
    struct Kind {
      const char* name;
      TimelineKind kind;
      int stride;
      float fallback;
    };
    static const Kind kinds[] = {
        {"rotate", TimelineKind::rotate, 1, 0},
        {"translate", TimelineKind::translate, 2, 0},
        {"translatex", TimelineKind::translate_x, 1, 0},
        {"translatey", TimelineKind::translate_y, 1, 0},
        {"scale", TimelineKind::scale, 2, 1},
        {"scalex", TimelineKind::scale_x, 1, 1},
        {"scaley", TimelineKind::scale_y, 1, 1},
        {"shear", TimelineKind::shear, 2, 0},
        {"shearx", TimelineKind::shear_x, 1, 0},
        {"sheary", TimelineKind::shear_y, 1, 0},
    };
    for (const Kind& k : kinds) {
      if (type != k.name) continue;
      CurveTimeline t;
      t.kind = k.kind;
      t.target = bone;
      t.stride = k.stride;
      read_curve_keys(t, keys_of(keys, type), [&](const json& key, float* out) {
        if (k.stride == 2) {
          out[0] = num(key, "x", k.fallback);
          out[1] = num(key, "y", k.fallback);
        } else {
          // A rotation key may hold its value under "angle" or "value".
          out[0] = num(key, key.contains("angle") ? "angle" : "value", k.fallback);
        }
      });
      // Older exports turn the short way between keys; store unwrapped angles so both read alike.
      if (k.kind == TimelineKind::rotate && major_ < 4) {
        // Each angle is rebuilt from the already unwrapped one before it. Keys 170 and -170 differ
        // by -340, which wraps to 20, so the second is stored as 190 and the bone turns 20 degrees
        // instead of 340 back.
        for (size_t i = 1; i < t.values.size(); ++i)
          t.values[i] = t.values[i - 1] + wrap_degrees(t.values[i] - t.values[i - 1]);
      }
      // Must follow the unwrapping, because relative curves are scaled by the difference between
      // neighbouring values.
      finish_curves(t);
      push_timeline(anim, std::move(t));
      return;
    }
    if (type == "inherit") return;  // a 4.2 feature this runtime leaves at the setup mode
    throw LoadError("unknown bone timeline \"" + type + "\"");
  }

  void read_slot_timeline(Animation& anim, int slot, const std::string& type, const json& keys) {
    // Called only for its check; the result is keys itself.
    keys_of(keys, type);
    if (type == "attachment") {
      AttachmentTimeline t;
      t.slot = slot;
      for (const json& k : keys) {
        t.times.push_back(num(k, "time", 0));
        std::string n = str(k, "name");
        // An empty or missing name is stored as -1, the same mark for no attachment that slots
        // use.
        t.keys.push_back(n.empty() ? -1 : intern(n));
      }
      if (!t.times.empty()) anim.duration = std::max(anim.duration, t.times.back());
      anim.attachments.push_back(std::move(t));
      return;
    }
    CurveTimeline t;
    t.target = slot;
    const char* field = "color";
    if (type == "color" || type == "rgba" || type == "twoColor" || type == "rgba2") {
      t.kind = TimelineKind::rgba;
      t.stride = 4;
      if (type == "twoColor" || type == "rgba2") field = "light";  // the dark colour is not drawn
    } else if (type == "rgb" || type == "rgb2") {
      t.kind = TimelineKind::rgb;
      t.stride = 3;
      if (type == "rgb2") field = "light";
    } else if (type == "alpha") {
      t.kind = TimelineKind::alpha;
      t.stride = 1;
    } else {
      throw LoadError("unknown slot timeline \"" + type + "\"");
    }
    // The reader looks at kind and stride, so both must be set before this call.
    read_curve_keys(t, keys, [&](const json& key, float* out) {
      if (t.kind == TimelineKind::alpha) {
        out[0] = num(key, "value", 1);
        return;
      }
      // A key without a colour reads as opaque white. With a stride of 3 the alpha is parsed but
      // not stored.
      Rgba c = parse_color(str(key, field, "FFFFFFFF"));
      out[0] = c.r;
      out[1] = c.g;
      out[2] = c.b;
      if (t.stride == 4) out[3] = c.a;
    });
    finish_curves(t);
    push_timeline(anim, std::move(t));
  }

  // Timelines without keys are dropped, so each one in anim.curves has at least one key.
  void push_timeline(Animation& anim, CurveTimeline&& t) {
    if (t.times.empty()) return;
    anim.duration = std::max(anim.duration, t.times.back());
    anim.curves.push_back(std::move(t));
  }

  // Reads times, values and curves. Curves in the normalised forms are kept in `normalised_` and
  // turned into absolute control points by finish_curves once the next key is known.
  template <typename ReadValues>
  void read_curve_keys(CurveTimeline& t, const json& keys, ReadValues read_values) {
    // These flags describe the timeline being read. finish_curves must run on the same timeline
    // before the next one is read, or it would use the wrong flags.
    normalised_.clear();
    float last_time = -1;
    for (const json& k : keys) {
      if (!k.is_object()) throw LoadError("a key is not an object");
      float time = num(k, "time", 0);
      // Equal times are accepted; only a step back is refused.
      if (time < last_time) throw LoadError("keys are not in time order");
      last_time = time;
      t.times.push_back(time);
      size_t at = t.values.size();
      // Makes room first, then lets read_values write exactly stride floats in place. The pointer
      // holds only until the vector grows again.
      t.values.resize(at + t.stride);
      read_values(k, t.values.data() + at);
      // Room for four curve numbers per component is kept for linear and stepped keys too, so that
      // key i, component v is found at (i * stride + v) * 4.
      t.beziers.resize(t.beziers.size() + 4 * t.stride, 0.0f);
      float* bez = t.beziers.data() + t.beziers.size() - 4 * t.stride;
      auto c = k.find("curve");
      CurveType type = CurveType::linear;
      bool normalised = false;
      if (c == k.end() || c->is_null()) {
      } else if (c->is_string()) {
        if (*c == "stepped")
          type = CurveType::stepped;
        else if (*c != "linear")
          throw LoadError("unknown curve \"" + c->get<std::string>() + "\"");
      } else if (c->is_number()) {
        type = CurveType::bezier;
        normalised = true;
        // In this form the four numbers are spread over "curve", "c2", "c3" and "c4", and the last
        // three may be left out.
        float n[4] = {as_float(*c, "\"curve\""), num(k, "c2", 0), num(k, "c3", 1), num(k, "c4", 1)};
        // The key has one curve for all its components, so it is copied to each; finish_curves
        // then scales every copy by its own component's values.
        for (int v = 0; v < t.stride; ++v) std::copy(n, n + 4, bez + 4 * v);
      } else if (c->is_array()) {
        type = CurveType::bezier;
        std::vector<float> n = floats(*c);
        // Below version 4 a list is one relative curve of exactly four numbers. From 4 on it holds
        // four absolute numbers per component, stored as they are.
        if (major_ < 4) {
          if (n.size() != 4) throw LoadError("a curve needs four numbers");
          normalised = true;
          for (int v = 0; v < t.stride; ++v) std::copy(n.begin(), n.end(), bez + 4 * v);
        } else {
          // Two-colour timelines carry curves for the dark colour too; only the light ones are used.
          if (n.size() < static_cast<size_t>(4 * t.stride)) throw LoadError("a curve has too few numbers");
          std::copy(n.begin(), n.begin() + 4 * t.stride, bez);
        }
      } else {
        throw LoadError("a curve is neither text, number nor list");
      }
      t.curves.push_back(type);
      normalised_.push_back(normalised);
    }
  }

  // Scales relative curves to the span between two keys. With times 1 and 3, values 10 and 20 and
  // the curve 0.25, 0, 0.75, 1, the points become 1.5, 10 and 2.5, 20. The last key has no key
  // after it, so its curve is left alone.
  void finish_curves(CurveTimeline& t) {
    for (size_t i = 0; i + 1 < t.times.size(); ++i) {
      if (t.curves[i] != CurveType::bezier) continue;
      float t1 = t.times[i], t2 = t.times[i + 1];
      for (int v = 0; v < t.stride; ++v) {
        float* b = &t.beziers[(i * t.stride + v) * 4];
        float v1 = t.values[i * t.stride + v], v2 = t.values[(i + 1) * t.stride + v];
        if (normalised_[i]) {
          b[0] = t1 + b[0] * (t2 - t1);
          b[1] = v1 + b[1] * (v2 - v1);
          b[2] = t1 + b[2] * (t2 - t1);
          b[3] = v1 + b[3] * (v2 - v1);
        }
      }
    }
  }

  // Turns each key's list of moved slots into a full order, where order[position] is a slot index.
  // With four slots and slot 0 moved by 2, order[2] is 0 and slots 1, 2, 3 fill the gaps, giving
  // 1, 2, 0, 3.
  void read_draw_order(Animation& anim, const json& keys) {
    DrawOrderTimeline t;
    const int n = static_cast<int>(d_.slots.size());
    for (const json& k : keys) {
      t.times.push_back(num(k, "time", 0));
      const json& offsets = array_or_empty(k, "offsets");
      if (offsets.empty()) {
        // A key without offsets is stored as an empty order, not as a written-out list.
        t.orders.emplace_back();
        continue;
      }
      std::vector<std::pair<int, int>> moves;
      for (const json& o : offsets) {
        std::string slot_name = str(o, "slot");
        int slot = d_.find_slot(slot_name);
        if (slot < 0) throw LoadError("draw order names a missing slot \"" + slot_name + "\"");
        moves.emplace_back(slot, whole(num(o, "offset", 0), "\"offset\""));
      }
      // Sorted by slot so that one pass can separate the moved slots from the unchanged ones.
      std::sort(moves.begin(), moves.end());
      std::vector<int> order(n, -1), unchanged;
      int original = 0;
      for (auto [slot, offset] : moves) {
        // After a slot is handled original stands one past it, so a second entry for the same slot
        // is lower and is caught here.
        if (slot < original) throw LoadError("draw order moves a slot twice");
        while (original != slot) unchanged.push_back(original++);
        int to = original + offset;
        // Two slots may not land on the same position.
        if (to < 0 || to >= n || order[to] != -1) throw LoadError("draw order offset out of range");
        order[to] = original++;
      }
      while (original < n) unchanged.push_back(original++);
      // Gaps are filled from the back while slots are taken from the end of unchanged, which keeps
      // the unmoved slots in their original order.
      for (int i = n - 1; i >= 0; --i) {
        if (order[i] != -1) continue;
        if (unchanged.empty()) throw LoadError("draw order does not add up");
        order[i] = unchanged.back();
        unchanged.pop_back();
      }
      t.orders.push_back(std::move(order));
    }
    anim.duration = std::max(anim.duration, t.times.back());
    anim.draw_order.push_back(std::move(t));
  }

  SkeletonData& d_;
  const json& root_;
  // Major version of the export. Below 4, curve lists are relative and rotations turn the short
  // way.
  int major_ = 4;
  // Maps a key to its position in d_.keys; kept in step with that vector by intern.
  std::unordered_map<std::string, int> key_ids_;
  std::vector<Linked> linked_;
  // One flag per key of the timeline read last: true when its curve still needs scaling.
  std::vector<bool> normalised_;
};

// Computes the four corners and their texture coordinates once, relative to the bone. Corners run
// bottom left, top left, top right, bottom right, with y pointing up, and both arrays must keep
// this order.
void region_quad(Attachment& a, const AtlasRegion& r) {
  // An original size of 0 is replaced by 1 to avoid a division by zero.
  const float ow = r.original_width > 0 ? r.original_width : 1,
              oh = r.original_height > 0 ? r.original_height : 1;
  const float w_att = a.width >= 0 ? a.width : r.original_width,
              h_att = a.height >= 0 ? a.height : r.original_height;
  const float kx = w_att / ow * a.scale_x, ky = h_att / oh * a.scale_y;
  // The quad covers only the packed part, shifted by what was stripped. With an original width of
  // 100, packed width 80, offset 10, attachment width 50 and scale 1, kx is 0.5, x0 is -25 + 5 =
  // -20 and x1 is -20 + 40 = 20.
  const float x0 = -w_att / 2 * a.scale_x + r.offset_x * kx, y0 = -h_att / 2 * a.scale_y + r.offset_y * ky;
  const float x1 = x0 + r.width * kx, y1 = y0 + r.height * ky;
  const float rad = a.rotation * 3.14159265358979f / 180.0f, cs = std::cos(rad), sn = std::sin(rad);
  const float corners[8] = {x0, y0, x0, y1, x1, y1, x1, y0};
  for (int i = 0; i < 4; ++i) {
    float px = corners[2 * i], py = corners[2 * i + 1];
    // Rotation comes before the shift by x and y, so the region turns around its own centre.
    a.offsets[2 * i] = px * cs - py * sn + a.x;
    a.offsets[2 * i + 1] = px * sn + py * cs + a.y;
  }
  if (r.degrees == 90) {
    // The image lies turned on the page, so the same four corners start one step further round the
    // packed rectangle.
    const float uv[8] = {r.u2, r.v2, r.u, r.v2, r.u, r.v, r.u2, r.v};
    std::copy(uv, uv + 8, a.quad_uvs);
  } else {
    const float uv[8] = {r.u, r.v2, r.u, r.v, r.u2, r.v, r.u2, r.v2};
    std::copy(uv, uv + 8, a.quad_uvs);
  }
}

// Maps mesh coordinates, given as fractions of the original unstripped image, to the page.
// Unrotated, with x 10, offset_x 2, an original width of 20 and a page width of 256, s = 0.5 gives
// (10 - 2 + 10) / 256 = 0.0703.
void mesh_uvs(Attachment& a, const AtlasRegion& r, const AtlasPage& page) {
  // Sized before the page check, so uvs matches region_uvs in length even when the page size is
  // unknown.
  a.uvs.resize(a.region_uvs.size());
  if (page.width <= 0 || page.height <= 0) return;
  const float pw = static_cast<float>(page.width), ph = static_cast<float>(page.height);
  const float ox = r.offset_x, oy = r.offset_y, ow = r.original_width, oh = r.original_height;
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  for (size_t i = 0; i + 1 < a.region_uvs.size(); i += 2) {
    float s = a.region_uvs[i], t = a.region_uvs[i + 1];
    if (r.degrees == 90) {
      // On a turned region t runs along the page's x and s runs backwards along its y, so the
      // stripped margins swap axes as well.
      a.uvs[i] = (r.x - (oh - oy - h) + t * oh) / pw;
      a.uvs[i + 1] = (r.y - (ow - ox - w) + (1 - s) * ow) / ph;
    } else {
      a.uvs[i] = (r.x - ox + s * ow) / pw;
      // offset_y is measured from the bottom while page rows count from the top, so the margin
      // above the packed part is oh - oy - h.
      a.uvs[i + 1] = (r.y - (oh - oy - h) + t * oh) / ph;
    }
  }
}

}  // namespace

// Writes only derived fields and leaves its inputs alone, so it can run again, for example after
// Atlas::set_page_size. Attachments without a region are skipped.
void compute_attachment_geometry(SkeletonData& data) {
  if (!data.atlas) return;
  for (Attachment& a : data.attachments) {
    if (a.region < 0) continue;
    const AtlasRegion& r = data.atlas->regions()[a.region];
    if (a.type == AttachmentType::region) region_quad(a, r);
    if (a.type == AttachmentType::mesh) mesh_uvs(a, r, data.atlas->pages()[r.page]);
  }
}

// Returns null, with a log line, when the JSON is malformed or breaks one of the loader's rules. A
// null atlas is accepted: the data loads, but drawable is false.
std::shared_ptr<SkeletonData> parse_skeleton(std::string_view json_text, std::shared_ptr<Atlas> atlas,
                                             std::string_view name) {
  auto data = std::make_shared<SkeletonData>();
  data->name = std::string(name);
  data->atlas = std::move(atlas);
  data->drawable = data->atlas != nullptr;
  try {
    // The depth is tested on the raw text, before the parser builds anything from it.
    if (json_in::too_deep(json_text)) throw std::runtime_error("nested too deep");
    json root = json::parse(json_text);
    Loader(*data, root).run();
  } catch (const std::exception& e) {
    log_line("skeleton " + std::string(name) + ": " + e.what());
    return nullptr;
  }
  // Runs after the loader because linked meshes get their region_uvs only at the end of the skins.
  compute_attachment_geometry(*data);
  return data;
}

namespace {

bool read_text(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

// Width and height from a PNG's header, without decoding it.
bool png_size(const std::string& path, int& width, int& height) {
  std::ifstream in(path, std::ios::binary);
  // Covers the 8-byte signature, the first chunk's length and type at 8 and 12, and the width and
  // height at 16 and 20. A shorter file fails the read.
  unsigned char head[24];
  if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return false;
  static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (!std::equal(signature, signature + 8, head) ||
      std::string_view(reinterpret_cast<char*>(head + 12), 4) != "IHDR")
    return false;
  // Joins four bytes with the highest first: 0, 0, 2, 0 gives 512. The top byte is widened to
  // unsigned before the shift, since it could reach the sign bit of an int.
  auto be32 = [&](int at) {
    return static_cast<int>((static_cast<uint32_t>(head[at]) << 24) | (head[at + 1] << 16) |
                            (head[at + 2] << 8) | head[at + 3]);
  };
  width = be32(16);
  height = be32(20);
  // A value with its top bit set comes out negative and is refused together with zero.
  return width > 0 && height > 0;
}

// "art/hero.atlas" gives "art". A bare file name gives ".", so that appending "/" and a page name
// still forms a relative path.
std::string folder_of(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

}  // namespace

// Returns the same shared data to callers that ask for the same two paths while someone still
// holds it. Null means the JSON could not be read or parsed; atlas trouble only leaves the
// skeleton undrawable.
std::shared_ptr<SkeletonData> load_skeleton(const std::string& json_path, const std::string& atlas_path) {
  static std::mutex mutex;
  // Weak pointers let the data go when its last user drops it; the next request then loads the
  // files again.
  static std::map<std::string, std::weak_ptr<SkeletonData>> cache;
  std::string atlas_file = atlas_path;
  if (atlas_file.empty()) {
    size_t dot = json_path.rfind('.');
    // The last dot counts as an extension only after the last slash: "a.b/hero" becomes
    // "a.b/hero.atlas", while "a/hero.json" becomes "a/hero.atlas".
    size_t slash = json_path.rfind('/');
    atlas_file =
        (dot == std::string::npos || (slash != std::string::npos && dot < slash) ? json_path
                                                                                 : json_path.substr(0, dot)) +
        ".atlas";
  }
  std::string cache_key = json_path + '\n' + atlas_file;
  {
    // The lock covers only the lookup, not the file reading. Two threads may therefore load the
    // same skeleton at once; each gets complete data, and the later one stays in the cache.
    std::lock_guard lock(mutex);
    if (auto hit = cache[cache_key].lock()) return hit;
  }
  std::string text, atlas_text;
  // Failures are not stored, so a later call tries the files again.
  if (!read_text(json_path, text)) {
    log_line("skeleton " + json_path + ": cannot read the file");
    return nullptr;
  }
  std::shared_ptr<Atlas> atlas;
  if (!read_text(atlas_file, atlas_text)) {
    log_line("skeleton " + json_path + ": cannot read the atlas " + atlas_file + "; it will not be drawn");
  } else {
    std::string error;
    auto parsed = Atlas::parse(atlas_text, error);
    if (!parsed)
      log_line("skeleton " + json_path + ": " + error + "; it will not be drawn");
    else
      atlas = std::make_shared<Atlas>(std::move(*parsed));
  }
  const std::string dir = folder_of(atlas_file);
  if (atlas) {
    for (size_t i = 0; i < atlas->pages().size(); ++i) {
      const AtlasPage& page = atlas->pages()[i];
      int w, h;
      // Only pages without a size are looked up. The name comes from the atlas text, so it is
      // checked before it becomes part of a path.
      if ((page.width <= 0 || page.height <= 0) && is_safe_page_name(page.name) &&
          png_size(dir + "/" + page.name, w, h))
        atlas->set_page_size(static_cast<int>(i), w, h);
    }
  }
  // Must come after the page sizes are filled in, as the mesh and region coordinates are computed
  // in this call.
  auto data = parse_skeleton(text, atlas, json_path);
  if (!data) return nullptr;
  // Set before the data enters the cache, so other threads do not see it without its folder.
  data->image_dir = dir;
  std::lock_guard lock(mutex);
  cache[cache_key] = data;
  return data;
}

// ---- lookups ----

namespace {
// Linear search that returns the first match or -1. The loader's duplicate checks rely on the -1.
template <typename T>
int index_by_name(const std::vector<T>& items, std::string_view name) {
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].name == name) return static_cast<int>(i);
  return -1;
}
}  // namespace

int SkeletonData::find_bone(std::string_view n) const {
  return index_by_name(bones, n);
}
int SkeletonData::find_slot(std::string_view n) const {
  return index_by_name(slots, n);
}
int SkeletonData::find_skin(std::string_view n) const {
  return index_by_name(skins, n);
}
int SkeletonData::find_event(std::string_view n) const {
  return index_by_name(events, n);
}
// Keys are plain strings without a name member, so index_by_name does not fit.
int SkeletonData::find_key(std::string_view n) const {
  for (size_t i = 0; i < keys.size(); ++i)
    if (keys[i] == n) return static_cast<int>(i);
  return -1;
}
// The pointer refers into the animations vector and is valid only while that vector is unchanged
// and the data is alive.
const Animation* SkeletonData::find_animation(std::string_view n) const {
  int i = index_by_name(animations, n);
  return i < 0 ? nullptr : &animations[i];
}

}  // namespace eng::skeleton
