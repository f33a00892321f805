/*
 * Reads a folder of JSON recipes and builds the checked jobs that the drawing code works from.
 * load_recipes() first gathers the tables and defs of every file into one Context, then turns the
 * entries into jobs, so an entry can use a def from another file. An entry passes through its
 * loop, variable substitution and "use" expansion, and whatever "${...}" is left in its layers is
 * an error. Variants are made last, as copies of finished images. Errors are RecipeErrors carrying
 * a `where` text that gets more exact as names become known.
 */
#include "tools/art/recipe.h"

#include "tools/art/colour.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace art {
namespace fs = std::filesystem;

namespace {

using Vars = std::map<std::string, json>;

// How a value looks inside a longer text: strings lose their quotes, and anything that is neither
// string nor integer takes its JSON form, such as 0.5 or true.
std::string text_of(const json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number_integer()) return std::to_string(v.get<long long>());
  return v.dump();
}

// A text that is one variable and nothing else takes the variable's value with its type. With x =
// 12, "${x}" becomes the number 12 but "n${x}" becomes the text "n12". This is how recipes fill
// number fields or whole lists.
std::string substitute_text(const std::string& s, const Vars& vars, bool* whole, json* whole_value) {
  static const std::regex kVar(R"(\$\{([A-Za-z_][A-Za-z0-9_]*)\})");
  std::smatch m;
  if (std::regex_match(s, m, kVar)) {
    auto it = vars.find(m[1].str());
    if (it != vars.end()) {
      *whole = true;
      *whole_value = it->second;
    }
    // An unknown variable stays as written, so a later pass with more variables can fill it and
    // check_resolved() can report it if none does.
    return s;
  }
  std::string out;
  auto begin = s.cbegin();
  while (std::regex_search(begin, s.cend(), m, kVar)) {
    out.append(begin, m[0].first);
    auto it = vars.find(m[1].str());
    out += it != vars.end() ? text_of(it->second) : m[0].str();
    // The search goes on behind the match in the source text, so inserted values are not
    // themselves searched for variables.
    begin = m[0].second;
  }
  out.append(begin, s.cend());
  return out;
}

// Finds any "${...}" left in a value, for the error message.
std::string leftover_var(const json& v) {
  if (v.is_string()) {
    const auto& s = v.get_ref<const std::string&>();
    auto p = s.find("${");
    if (p != std::string::npos) return s.substr(p, s.find('}', p) - p + 1);
  } else if (v.is_structured()) {
    // Walks lists and objects alike and stops at the first hit, so a message names one variable
    // even if several are unknown.
    for (const auto& e : v) {
      auto r = leftover_var(e);
      if (!r.empty()) return r;
    }
  }
  return "";
}

// Tables and defs of the whole recipe folder, complete before the first entry is expanded.
struct Context {
  std::map<std::string, json> tables;
  std::map<std::string, json> defs;
};

// Resolves {"type": "use", "def": name, "with": {...}} entries into the def's layers, recursively.
json resolve_uses(const json& layers, const Context& ctx, const std::string& where, int depth = 0) {
  // Depth counts nested groups as well as nested uses. A def that uses itself would recurse
  // without end, so it is stopped here.
  if (depth > 16) throw RecipeError(where + ": \"use\" nests too deeply (a def uses itself?)");
  if (!layers.is_array()) throw RecipeError(where + ": \"layers\" must be an array");
  json out = json::array();
  for (const auto& layer : layers) {
    if (!layer.is_object()) throw RecipeError(where + ": every layer must be an object");
    if (layer.value("type", "") == "use") {
      const std::string def = layer.value("def", "");
      auto it = ctx.defs.find(def);
      if (it == ctx.defs.end()) throw RecipeError(where + ": unknown def \"" + def + "\"");
      Vars with;
      if (layer.contains("with")) {
        if (!layer["with"].is_object()) throw RecipeError(where + ": \"with\" must be an object");
        for (auto& [k, v] : layer["with"].items()) with[k] = v;
      }
      // Only the names in "with" are filled into the def here; others, such as "${f}", stay for
      // the caller's next pass. The def is filled before its own uses are resolved, so a def can
      // hand its variables on through the "with" of an inner use.
      json body = resolve_uses(substitute(it->second, with), ctx, where + " > " + def, depth + 1);
      // A use may place the def like a group.
      if (layer.contains("x") || layer.contains("y") || layer.contains("scale") || layer.contains("rot") ||
          layer.contains("opacity") || layer.contains("sx") || layer.contains("sy")) {
        // The copy keeps the placement keys of the use and becomes a group around the def's
        // layers, so moving or fading acts on the def as a whole.
        json g = layer;
        g.erase("def");
        g.erase("with");
        g["type"] = "group";
        g["layers"] = body;
        out.push_back(g);
      } else {
        // With no placement the def's layers are spliced in side by side, exactly as if they had
        // been written here.
        for (auto& l : body) out.push_back(l);
      }
    } else if (layer.contains("layers")) {
      json copy = layer;
      // Groups are searched too, so a use works at any level of the layers within the depth limit.
      copy["layers"] = resolve_uses(layer["layers"], ctx, where, depth + 1);
      out.push_back(copy);
    } else {
      out.push_back(layer);
    }
  }
  return out;
}

// Expands a loop spec into one variable set per iteration: {"table": name} walks a table's rows (each
// row's fields plus "i"); {"count": n} gives "i" = 0..n-1; otherwise every key holds a list and the lists
// are walked side by side.
std::vector<Vars> expand_loop(const json& spec, const Context& ctx, const std::string& where) {
  std::vector<Vars> out;
  // A bare number is the short form of "count": 3 gives i = 0, 1, 2, and 0 gives no sets at all.
  if (spec.is_number_integer()) {
    for (int i = 0; i < spec.get<int>(); ++i) out.push_back({{"i", i}});
    return out;
  }
  if (!spec.is_object()) throw RecipeError(where + ": a loop must be a count or an object");
  if (spec.contains("table")) {
    const std::string name = spec["table"].is_string() ? spec["table"].get<std::string>() : "";
    auto it = ctx.tables.find(name);
    if (it == ctx.tables.end()) throw RecipeError(where + ": unknown table \"" + name + "\"");
    int i = 0;
    for (const auto& row : it->second) {
      // The counter goes in first, so a row with its own "i" field replaces it.
      Vars v{{"i", i++}};
      if (row.is_object()) {
        for (auto& [k, val] : row.items()) v[k] = val;
      } else {
        // Rows that are not objects, such as a plain list of names, are reached as "${value}".
        v["value"] = row;
      }
      out.push_back(std::move(v));
    }
    if (spec.contains("only")) {
      // Keep the rows whose "i" is listed, in the listed order.
      std::vector<Vars> kept;
      for (const auto& idx : spec["only"]) {
        // The sign is tested before the conversion to size_t, where a negative number would turn
        // into a huge one.
        if (!idx.is_number_integer() || idx.get<int>() < 0 || idx.get<size_t>() >= out.size()) {
          throw RecipeError(where + ": \"only\" names a row the table lacks");
        }
        // The kept sets are copies with their old "i". For [4, 2] the first set is row 4 and still
        // says 4, provided the rows have no "i" of their own.
        kept.push_back(out[idx.get<size_t>()]);
      }
      out = std::move(kept);
    }
    return out;
  }
  if (spec.contains("count")) {
    if (!spec["count"].is_number_integer()) throw RecipeError(where + ": \"count\" must be an integer");
    for (int i = 0; i < spec["count"].get<int>(); ++i) out.push_back({{"i", i}});
    return out;
  }
  size_t n = 0;
  // Marks the first list, because n = 0 cannot do it: an empty list also has length 0 and must
  // still be compared with the others.
  bool first = true;
  for (auto& [k, v] : spec.items()) {
    if (!v.is_array()) throw RecipeError(where + ": loop variable \"" + k + "\" must be a list");
    if (!first && v.size() != n) throw RecipeError(where + ": loop lists differ in length");
    n = v.size();
    first = false;
  }
  for (size_t i = 0; i < n; ++i) {
    // {"x": [10, 20], "c": ["coral", "sky"]} gives two sets, i = 0 with 10 and coral, then i = 1
    // with 20 and sky. A list named "i" replaces the counter.
    Vars v{{"i", static_cast<int>(i)}};
    for (auto& [k, list] : spec.items()) v[k] = list[i];
    out.push_back(std::move(v));
  }
  return out;
}

double number_field(const json& obj, const char* key, const std::string& where) {
  if (!obj.contains(key) || !obj[key].is_number()) {
    throw RecipeError(where + ": \"" + key + "\" must be a number");
  }
  return obj[key].get<double>();
}

std::pair<int, int> size_field(const json& obj, const std::string& where) {
  // A missing "size" becomes a null value, which fails the list test below and gives the same
  // message as a malformed one.
  const json& s = obj.contains("size") ? obj["size"] : json();
  if (!s.is_array() || s.size() != 2 || !s[0].is_number_integer() || !s[1].is_number_integer() ||
      s[0].get<int>() <= 0 || s[1].get<int>() <= 0 || s[0].get<int>() > 8192 || s[1].get<int>() > 8192) {
    throw RecipeError(where + ": \"size\" must be [width, height] in whole pixels (1..8192)");
  }
  return {s[0].get<int>(), s[1].get<int>()};
}

std::string string_field(const json& obj, const char* key, const std::string& where) {
  if (!obj.contains(key) || !obj[key].is_string() || obj[key].get<std::string>().empty()) {
    throw RecipeError(where + ": \"" + key + "\" must be a non-empty text");
  }
  return obj[key].get<std::string>();
}

// Call this once every substitution is done; before the last pass a leftover "${...}" may be
// perfectly valid.
void check_resolved(const json& v, const std::string& where) {
  auto left = leftover_var(v);
  if (!left.empty()) throw RecipeError(where + ": unknown variable " + left);
}

// "densities": [2] asks for a sharp set beside the plain picture.
std::vector<int> densities_field(const json& obj, const std::string& where) {
  std::vector<int> out;
  if (!obj.contains("densities")) return out;
  const json& d = obj["densities"];
  if (!d.is_array()) throw RecipeError(where + ": \"densities\" must be a list such as [2]");
  for (const auto& v : d) {
    // The game looks for one sharp set, @2x, which is sharp on every screen up to twice the design size.
    if (!v.is_number_integer() || v.get<int>() != 2)
      throw RecipeError(where + ": \"densities\" can only hold 2 (the @2x set the game looks for)");
    // A repeated 2 is kept once, so the set is not asked for twice.
    if (std::find(out.begin(), out.end(), v.get<int>()) == out.end()) out.push_back(v.get<int>());
  }
  return out;
}

// Builds one picture from an entry and one variable set of its "for" loop. The loop variables are
// filled in everywhere at once; those of the frames stay in the layers until the loop at the end,
// which makes one layer list per frame.
ImageJob make_image(const json& raw, const Vars& vars, const Context& ctx, const std::string& file) {
  json img = substitute(raw, vars);
  img.erase("for");
  std::string where = file + ": image";
  const std::string name = string_field(img, "name", where);
  where = file + ": image " + name;
  ImageJob job;
  job.recipe = file;
  job.name = name;
  // The name and path must be complete by now, since frame variables never reach them.
  check_resolved(img["name"], where);
  job.out = string_field(img, "out", where);
  check_resolved(img["out"], where);
  // Five characters is the shortest path with a name before the ending, as in "a.png".
  if (!safe_relative_path(job.out) || job.out.size() < 5 || job.out.substr(job.out.size() - 4) != ".png") {
    throw RecipeError(where + ": \"out\" must be a relative .png path inside the tree (got \"" + job.out +
                      "\")");
  }
  std::tie(job.width, job.height) = size_field(img, where);
  // The origin defaults to the centre and may fall on half a pixel: a width of 101 gives 50.5.
  job.xorigin = job.width / 2.0;
  job.yorigin = job.height / 2.0;
  if (img.contains("origin")) {
    const json& o = img["origin"];
    if (!o.is_array() || o.size() != 2 || !o[0].is_number() || !o[1].is_number()) {
      throw RecipeError(where + ": \"origin\" must be [x, y]");
    }
    job.xorigin = o[0].get<double>();
    job.yorigin = o[1].get<double>();
  }
  // rfind with position 0 tests for a prefix. Pictures under sprites/ and fonts/ get a sidecar
  // unless the recipe says otherwise, and those elsewhere only when it asks.
  job.sidecar = img.value("sidecar", job.out.rfind("sprites/", 0) == 0 || job.out.rfind("fonts/", 0) == 0);
  job.densities = densities_field(img, where);
  if (img.contains("sidecar_extra")) {
    if (!img["sidecar_extra"].is_object()) throw RecipeError(where + ": \"sidecar_extra\" must be an object");
    job.sidecar_extra = img["sidecar_extra"];
  }
  if (!img.contains("layers")) throw RecipeError(where + ": \"layers\" is missing");
  std::vector<Vars> frames;
  if (!img.contains("frames")) {
    // One empty variable set makes a single still frame, so the loop below needs no special case.
    frames.push_back({});
  } else {
    frames = expand_loop(img["frames"], ctx, where + " frames");
  }
  if (frames.empty()) throw RecipeError(where + ": an image needs at least one frame");
  job.frames = static_cast<int>(frames.size());
  // Frames lie side by side in one strip; many phone GPUs refuse textures over 4096 px a side.
  if (static_cast<long>(job.width) * job.frames > kMaxSheetSide || job.height > kMaxSheetSide)
    throw RecipeError(where + ": " + std::to_string(job.frames) + " frames of " + std::to_string(job.width) +
                      " x " + std::to_string(job.height) + " exceed " + std::to_string(kMaxSheetSide) +
                      " px a side");
  for (size_t f = 0; f < frames.size(); ++f) {
    Vars fv = frames[f];
    // Set after the loop's own variables, so "${f}" is the frame's position in the strip even
    // where "i" comes from a picked table row.
    fv["f"] = static_cast<int>(f);
    // The order matters. The inner pass fills the values that a use hands over in "with",
    // resolve_uses() then brings in the def bodies, and the outer pass fills the frame variables
    // those bodies mention themselves.
    json layers = substitute(resolve_uses(substitute(img["layers"], fv), ctx, where), fv);
    check_resolved(layers, where + " frame " + std::to_string(f));
    job.frame_layers.push_back(std::move(layers));
  }
  return job;
}

// Refuses a misspelt key instead of quietly ignoring it.
void check_keys(const json& obj, const std::set<std::string>& known, const std::string& where) {
  for (auto& [k, v] : obj.items()) {
    if (!known.count(k)) throw RecipeError(where + ": unknown key \"" + k + "\"");
  }
}

std::pair<double, double> point_field(const json& v, const std::string& where, const char* what) {
  if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) {
    throw RecipeError(where + ": \"" + what + "\" must be [x, y]");
  }
  return {v[0].get<double>(), v[1].get<double>()};
}

// A name that is a single path segment, so it cannot lead into another folder.
bool plain_name(const std::string& s) {
  return safe_relative_path(s) && s.find('/') == std::string::npos;
}

// Builds one skeleton from an entry and one variable set. The order of the sections matters: bones
// come before parts, because parts refer to bones, and both come before animations, which are
// checked against the names gathered on the way.
SkeletonJob make_skeleton(const json& raw, const Vars& vars, const Context& ctx, const std::string& file) {
  json sk = substitute(raw, vars);
  sk.erase("for");
  std::string where = file + ": skeleton";
  SkeletonJob job;
  job.recipe = file;
  job.name = string_field(sk, "name", where);
  where += " " + job.name;
  check_keys(
      sk, {"name", "dir", "duration", "events", "bones", "parts", "skins", "animations", "densities", "note"},
      where);
  job.densities = densities_field(sk, where);
  job.dir = string_field(sk, "dir", where);
  if (!safe_relative_path(job.dir) || !plain_name(job.name)) {
    throw RecipeError(where + ": \"dir\" and \"name\" must be plain relative names");
  }
  if (sk.contains("duration")) job.duration = number_field(sk, "duration", where);
  if (job.duration <= 0 || job.duration > 60)
    throw RecipeError(where + ": \"duration\" must be 0..60 seconds");
  if (sk.contains("events")) {
    for (const auto& e : sk["events"]) {
      if (!e.is_string()) throw RecipeError(where + ": \"events\" must be texts");
      job.events.push_back(e.get<std::string>());
    }
  }
  // Every bone name, in creation order; the root is always there.
  std::set<std::string> bones{"root"};
  // Collects skin names in the order they are first met, whether from the list or from a part;
  // repeats are harmless. "default" is refused as a name.
  auto add_skin = [&](const std::string& skin, const std::string& w) {
    if (skin.empty() || skin == "default" || !plain_name(skin))
      throw RecipeError(w + ": a skin needs a plain name other than \"default\"");
    if (std::find(job.skins.begin(), job.skins.end(), skin) == job.skins.end()) job.skins.push_back(skin);
  };
  if (sk.contains("skins")) {
    if (!sk["skins"].is_array()) throw RecipeError(where + ": \"skins\" must be a list of names");
    // An entry that is not a text becomes an empty name, which add_skin() refuses.
    for (const auto& s : sk["skins"]) add_skin(s.is_string() ? s.get<std::string>() : "", where);
  }
  if (sk.contains("bones")) {
    if (!sk["bones"].is_array()) throw RecipeError(where + ": \"bones\" must be an array");
    for (const auto& b : sk["bones"]) {
      if (!b.is_object()) throw RecipeError(where + ": every bone must be an object");
      SkeletonBone bone;
      bone.name = string_field(b, "name", where + " bone");
      const std::string bw = where + " bone " + bone.name;
      check_keys(b, {"name", "x", "y", "parent", "note"}, bw);
      bone.x = b.contains("x") ? number_field(b, "x", bw) : 0;
      bone.y = b.contains("y") ? number_field(b, "y", bw) : 0;
      bone.parent = b.value("parent", "");
      // Since the bone's own name is inserted only afterwards, a bone cannot be its own parent,
      // and parent chains cannot form a loop.
      if (!bone.parent.empty() && !bones.count(bone.parent)) {
        throw RecipeError(bw + ": parent \"" + bone.parent + "\" must be an earlier bone");
      }
      if (!bones.insert(bone.name).second) throw RecipeError(bw + ": bone names must be unique");
      job.bones.push_back(std::move(bone));
    }
  }
  if (!sk.contains("parts") || !sk["parts"].is_array() || sk["parts"].empty()) {
    throw RecipeError(where + ": \"parts\" must be a non-empty array");
  }
  // Part names are kept apart from bone names: animations address bones under "bones" and parts
  // under "slots".
  std::set<std::string> names;
  bool any_motion = false;
  for (const auto& p : sk["parts"]) {
    if (!p.is_object()) throw RecipeError(where + ": every part must be an object");
    SkeletonPart part;
    part.name = string_field(p, "name", where + " part");
    const std::string pw = where + " part " + part.name;
    check_keys(
        p, {"name", "size", "x", "y", "pivot", "parent", "bone", "motion", "layers", "skin", "skins", "note"},
        pw);
    if (!names.insert(part.name).second) throw RecipeError(pw + ": part names must be unique");
    if (!plain_name(part.name)) throw RecipeError(pw + ": a part needs a plain name");
    std::tie(part.width, part.height) = size_field(p, pw);
    part.x = number_field(p, "x", pw);
    part.y = number_field(p, "y", pw);
    part.motion = p.value("motion", json::object());
    if (!part.motion.is_object()) throw RecipeError(pw + ": \"motion\" must be an object");
    // The pivot is the part's position unless "pivot" is given, and a pivot inside "motion"
    // overrides both.
    part.pivot_x = part.x;
    part.pivot_y = part.y;
    if (p.contains("pivot")) std::tie(part.pivot_x, part.pivot_y) = point_field(p["pivot"], pw, "pivot");
    if (part.motion.contains("pivot"))
      std::tie(part.pivot_x, part.pivot_y) = point_field(part.motion["pivot"], pw, "pivot");
    // Taken out once read, so a motion that held nothing but a pivot counts as no motion below.
    part.motion.erase("pivot");
    if (!part.motion.empty()) any_motion = true;
    if (p.contains("bone")) {
      // The part joins a bone made earlier: it moves with it and has no bone of its own.
      part.bone = string_field(p, "bone", pw);
      part.own_bone = false;
      if (!bones.count(part.bone))
        throw RecipeError(pw + ": bone \"" + part.bone + "\" must be an earlier bone");
      // Those settings belong to the bone, and this bone is described elsewhere.
      if (p.contains("parent") || p.contains("pivot") || !part.motion.empty()) {
        throw RecipeError(pw + ": a part on another's bone takes no \"parent\", \"pivot\" or \"motion\"");
      }
    } else {
      part.bone = part.name;
      part.parent = p.value("parent", "");
      // A part can be a parent only if it made a bone of its own, because a part that joins
      // another's bone adds no name to the set.
      if (!part.parent.empty() && !bones.count(part.parent)) {
        throw RecipeError(pw + ": parent \"" + part.parent + "\" must be an earlier part or bone");
      }
      // Parts share one set of names with the declared bones, so a part with its own bone cannot
      // repeat the name of either kind.
      if (!bones.insert(part.name).second) throw RecipeError(pw + ": the part's bone name is taken");
    }
    if (!p.contains("layers")) throw RecipeError(pw + ": \"layers\" is missing");
    // No substitution follows this, unlike in make_image(). A def body sees just what its use
    // passes in "with", and a loop variable it mentions directly is reported as unknown.
    part.layers = resolve_uses(p["layers"], ctx, pw);
    check_resolved(part.layers, pw);
    check_resolved(part.motion, pw);
    if (p.contains("skin")) {
      part.skin = string_field(p, "skin", pw);
      add_skin(part.skin, pw);
    }
    if (p.contains("skins")) {
      if (!p["skins"].is_object())
        throw RecipeError(pw + ": \"skins\" must map skin names to {\"layers\": [...]}");
      for (auto& [skin, alt] : p["skins"].items()) {
        const std::string sw = pw + " skin " + skin;
        // A skin named only here still joins the skeleton's list, so "skins" at the top is needed
        // just to fix the order or to declare more.
        add_skin(skin, sw);
        // "skin" ties a part to one skin, while "skins" gives a part other layers in the named
        // skins; the two cannot be combined.
        if (!part.skin.empty()) throw RecipeError(sw + ": a part of one skin has no other skins");
        if (!alt.is_object() || !alt.contains("layers")) throw RecipeError(sw + ": needs \"layers\"");
        check_keys(alt, {"layers", "note"}, sw);
        json layers = resolve_uses(alt["layers"], ctx, sw);
        check_resolved(layers, sw);
        part.skin_layers[skin] = std::move(layers);
      }
    }
    job.parts.push_back(std::move(part));
  }
  if (sk.contains("animations")) {
    const json& anims = sk["animations"];
    if (!anims.is_object() || anims.empty())
      throw RecipeError(where + ": \"animations\" must map names to animations");
    for (auto& [name, a] : anims.items()) {
      const std::string aw = where + " animation " + name;
      if (name.empty()) throw RecipeError(where + ": an animation needs a name");
      if (!a.is_object()) throw RecipeError(aw + ": must be an object");
      check_keys(a, {"duration", "bones", "slots", "events", "note"}, aw);
      check_resolved(a, aw);
      SkeletonAnimation anim;
      anim.name = name;
      anim.duration = number_field(a, "duration", aw);
      if (anim.duration <= 0 || anim.duration > 60)
        throw RecipeError(aw + ": \"duration\" must be 0..60 seconds");
      anim.bones = a.value("bones", json::object());
      anim.slots = a.value("slots", json::object());
      anim.events = a.value("events", json::array());
      if (!anim.bones.is_object() || !anim.slots.is_object() || !anim.events.is_array()) {
        throw RecipeError(aw + ": \"bones\" and \"slots\" must be objects, \"events\" a list");
      }
      for (auto& [b, v] : anim.bones.items()) {
        // The set holds the parts' own bones too, so a part with its own bone can be animated by
        // its name. The root is in the set but may not be animated.
        if (b == "root" || !bones.count(b)) throw RecipeError(aw + ": unknown bone \"" + b + "\"");
      }
      for (auto& [s, v] : anim.slots.items()) {
        // Slots go by part name, including the parts that share another's bone.
        if (!names.count(s)) throw RecipeError(aw + ": unknown part \"" + s + "\"");
      }
      job.animations.push_back(std::move(anim));
    }
  }
  // Postcards keep their one idle loop; a skeleton with named animations only gets it when asked.
  job.legacy_animation = !sk.contains("animations") || any_motion || !job.events.empty();
  if (job.legacy_animation) {
    for (const auto& a : job.animations) {
      // The name clashes only when the idle loop is made as well, so a skeleton without that loop
      // may use it.
      if (a.name == "animation")
        throw RecipeError(where + ": \"animation\" is both a named animation and the parts' motion");
    }
  }
  return job;
}

// Sheets are read as they stand, with no loop and no variables. The entries of "place" are stored
// unchecked here.
SheetJob make_sheet(const json& s, const std::string& file) {
  std::string where = file + ": sheet";
  SheetJob job;
  job.recipe = file;
  job.name = string_field(s, "name", where);
  where += " " + job.name;
  if (!safe_relative_path(job.name) || job.name.find('/') != std::string::npos) {
    throw RecipeError(where + ": \"name\" must be a plain name");
  }
  std::tie(job.width, job.height) = size_field(s, where);
  job.background = s.value("background", "white");
  if (!s.contains("place") || !s["place"].is_array())
    throw RecipeError(where + ": \"place\" must be an array");
  job.place = s["place"];
  return job;
}

// The variable sets an image or skeleton entry expands into: one per loop step, or one empty set.
std::vector<Vars> instances(const json& raw, const Context& ctx, const std::string& file,
                            const std::string& kind) {
  if (!raw.is_object()) throw RecipeError(file + ": every " + kind + " must be an object");
  // An entry without "for" is made once, with no variables to fill.
  if (!raw.contains("for")) return {Vars{}};
  return expand_loop(raw["for"], ctx, file + ": " + kind + " loop");
}

json read_json(const fs::path& path) {
  std::ifstream in(path);
  // Messages give just the file's name, like the later ones about its entries.
  if (!in) throw RecipeError(path.filename().string() + ": cannot be read");
  std::stringstream ss;
  ss << in.rdbuf();
  try {
    return json::parse(ss.str());
  } catch (const json::parse_error& e) {
    throw RecipeError(path.filename().string() + ": not valid JSON: " + e.what());
  }
}

}  // namespace

bool safe_relative_path(const std::string& path) {
  // The trailing slash needs its own test: getline() below does not deliver an empty last segment,
  // so "a/" would look like "a".
  if (path.empty() || path.front() == '/' || path.back() == '/') return false;
  static const std::regex kPlain(R"([A-Za-z0-9_.\-/]+)");
  if (!std::regex_match(path, kPlain)) return false;
  std::stringstream ss(path);
  std::string seg;
  while (std::getline(ss, seg, '/')) {
    // Refuses "a//b" through the empty segment and "a/../b" through the dots, so a path cannot
    // climb out of the folder it is joined to.
    if (seg.empty() || seg == "." || seg == "..") return false;
  }
  return true;
}

// Returns a filled copy and leaves the input alone, so one raw entry can serve every step of a
// loop. Only values are filled; object keys are copied as they are.
json substitute(const json& value, const Vars& vars) {
  if (value.is_string()) {
    bool whole = false;
    json whole_value;
    std::string s = substitute_text(value.get<std::string>(), vars, &whole, &whole_value);
    return whole ? whole_value : json(s);
  }
  if (value.is_array()) {
    json out = json::array();
    for (const auto& e : value) out.push_back(substitute(e, vars));
    return out;
  }
  if (value.is_object()) {
    json out = json::object();
    for (auto& [k, v] : value.items()) out[k] = substitute(v, vars);
    return out;
  }
  return value;
}

// The picture's settings as one JSON value. The recipe's file name is left out, so moving an entry
// to another file does not change the result.
json ImageJob::canonical() const {
  return {{"name", name},
          {"out", out},
          {"w", width},
          {"h", height},
          {"frames", frames},
          {"origin", {xorigin, yorigin}},
          {"sidecar", sidecar},
          {"extra", sidecar_extra},
          {"densities", densities},
          {"layers", frame_layers}};
}

// "sprites/cat/a.png" gives "sprites/cat/2x", and a path without a folder gives "2x".
std::string dense_folder(const std::string& out_path) {
  const size_t slash = out_path.rfind('/');
  return (slash == std::string::npos ? std::string() : out_path.substr(0, slash + 1)) + "2x";
}

json DenseLayout::to_json(int frames) const {
  return {{"density", density}, {"frames", frames}, {"frame", {frame_width, frame_height}},
          {"columns", columns}, {"rows", rows},     {"pages", page_names}};
}

// Splits the frames over pages of about kPagePixels. Twenty frames of 200 x 200 at density 2 are
// 160000 pixels each, so 3 fit the target; the root of 3 rounds to 2 columns, 2 rows hold them,
// and 20 frames need 5 pages. Needs at least one frame, which make_image() ensures.
DenseLayout dense_layout(const ImageJob& job, int density) {
  // Half a million pixels (2 MB) a page: the dialler shows one face of twenty and loads one page.
  constexpr long kPagePixels = 1L << 19;
  DenseLayout l;
  l.density = density;
  l.frame_width = job.width * density;
  l.frame_height = job.height * density;
  // A frame larger than the limit would give 0 and a division by zero further on, so one column
  // and one row are the least.
  const int most_columns = std::max(1, kMaxSheetSide / l.frame_width);
  const int most_rows = std::max(1, kMaxSheetSide / l.frame_height);
  const long per_page =
      std::clamp<long>(kPagePixels / (static_cast<long>(l.frame_width) * l.frame_height), 1, job.frames);
  // A grid about as tall as it is wide.
  l.columns = static_cast<int>(std::lround(std::sqrt(per_page * double(l.frame_height) / l.frame_width)));
  // Rounding the root may ask for more columns than the side limit or the frames per page allow.
  l.columns = std::clamp(l.columns, 1, std::min<int>(most_columns, static_cast<int>(per_page)));
  l.rows = std::clamp(static_cast<int>((per_page + l.columns - 1) / l.columns), 1, most_rows);
  // Drops rows the job cannot fill, so a short animation does not get an empty part of the grid.
  l.rows = std::min(l.rows, (job.frames + l.columns - 1) / l.columns);
  l.pages = (job.frames + l.columns * l.rows - 1) / (l.columns * l.rows);
  const size_t slash = job.out.rfind('/');
  // Takes the name without folder and ".png": for "a/cat.png" it is 3 characters from position 2,
  // "cat". Without a slash, npos + 1 wraps to 0 and the length works out as the size less 4.
  const std::string stem = job.out.substr(slash + 1, job.out.size() - slash - 5);
  l.layout_path = dense_folder(job.out) + "/" + stem + ".json";
  // The first page keeps the plain name and later ones are numbered from 1: cat.png, cat-1.png,
  // cat-2.png.
  for (int p = 0; p < l.pages; ++p)
    l.page_names.push_back(stem + (p == 0 ? "" : "-" + std::to_string(p)) + ".png");
  return l;
}

// Like the image's version, this leaves out the recipe's file name. A new field of a part, bone or
// animation has to be added here by hand to show in the result.
json SkeletonJob::canonical() const {
  json densities_json = densities;
  json parts_json = json::array();
  for (const auto& p : parts) {
    json alt = json::object();
    for (const auto& [k, v] : p.skin_layers) alt[k] = v;
    parts_json.push_back({{"name", p.name},
                          {"w", p.width},
                          {"h", p.height},
                          {"x", p.x},
                          {"y", p.y},
                          {"parent", p.parent},
                          {"bone", p.bone},
                          {"own", p.own_bone},
                          {"pivot", {p.pivot_x, p.pivot_y}},
                          {"motion", p.motion},
                          {"layers", p.layers},
                          {"skin", p.skin},
                          {"skins", alt}});
  }
  json bones_json = json::array();
  // Bones and animations are written as plain lists, so the order of their values gives them their
  // meaning.
  for (const auto& b : bones) bones_json.push_back({b.name, b.parent, b.x, b.y});
  json anims = json::array();
  for (const auto& a : animations) anims.push_back({a.name, a.duration, a.bones, a.slots, a.events});
  return {{"name", name},         {"dir", dir},
          {"duration", duration}, {"legacy", legacy_animation},
          {"events", events},     {"bones", bones_json},
          {"parts", parts_json},  {"skins", skins},
          {"animations", anims},  {"densities", densities_json}};
}

namespace {

// Colour texts name a palette colour, optionally followed by "+20", "-20" or "@0.5"; a recolour map
// swaps the name and keeps the rest.
const std::set<std::string> kColourKeys{"fill",   "colour", "outline_colour", "top",
                                        "bottom", "inner",  "outer"};

// Changes the layers in place. With coral mapped to sky, "coral+20" becomes "sky+20". Each text is
// looked up once, so a map can exchange two colours without turning one back.
void recolour(json& value, const std::map<std::string, std::string>& swap) {
  if (value.is_array()) {
    for (auto& v : value) recolour(v, swap);
    return;
  }
  if (!value.is_object()) return;
  for (auto& [key, v] : value.items()) {
    // The test for a text is needed because "inner" is a colour in a radial layer but a number in
    // a star or ring.
    if (v.is_string() && kColourKeys.count(key)) {
      const std::string text = v.get<std::string>();
      const size_t cut = text.find_first_of("+-@");
      auto it = swap.find(text.substr(0, cut));
      if (it != swap.end()) v = it->second + (cut == std::string::npos ? "" : text.substr(cut));
    } else {
      // Everything else is searched deeper, which is how the layers inside groups are reached.
      recolour(v, swap);
    }
  }
}

// {"of": image out path (or name), "name", "out", "recolour": {"coral": "sky"}, "under": [layers], "over":
// [layers]}: the image's frames with its colours swapped, extra layers below and above every frame, and the
// same size, frames and origin.
ImageJob make_variant(const json& raw, const std::vector<ImageJob>& images, const std::string& file) {
  if (!raw.is_object()) throw RecipeError(file + ": every variant must be an object");
  std::string where = file + ": variant";
  const std::string of = string_field(raw, "of", where);
  const std::string name = string_field(raw, "name", where);
  where = file + ": variant " + name;
  for (const auto& [key, v] : raw.items()) {
    if (key != "of" && key != "name" && key != "out" && key != "recolour" && key != "under" &&
        key != "over" && key != "note")
      throw RecipeError(where + ": unknown key \"" + key + "\"");
  }
  // "of" is the output path of the image to copy, or its name when no other image shares it.
  auto names = [&](const ImageJob& j) { return j.out == of || j.name == of; };
  // Counted first, so a name shared by several images is an error instead of quietly picking one
  // of them.
  const auto matches = std::count_if(images.begin(), images.end(), names);
  if (matches == 0) throw RecipeError(where + ": no image \"" + of + "\" to copy");
  if (matches > 1)
    throw RecipeError(where + ": \"" + of + "\" names more than one image; give its \"out\" path");
  auto base = std::find_if(images.begin(), images.end(), names);
  // Starts from a full copy, so the size, frames, origin, sidecar settings and densities carry
  // over; only the recipe, name, path and layers change.
  ImageJob job = *base;
  job.recipe = file;
  job.name = name;
  job.out = string_field(raw, "out", where);
  if (!safe_relative_path(job.out) || job.out.size() < 4 || job.out.substr(job.out.size() - 4) != ".png")
    throw RecipeError(where + ": \"out\" must be a plain relative .png path");
  std::map<std::string, std::string> swap;
  if (raw.contains("recolour")) {
    if (!raw["recolour"].is_object()) throw RecipeError(where + ": \"recolour\" must be an object");
    for (const auto& [from, to] : raw["recolour"].items()) {
      // Both sides must parse as colours, so a misspelt name in the map is reported instead of
      // matching nothing.
      if (!to.is_string() || !parse_colour(to.get<std::string>()) || !parse_colour(from))
        throw RecipeError(where + ": recolour " + from + " is not a colour pair");
      swap[from] = to.get<std::string>();
    }
  }
  for (const char* key : {"under", "over"}) {
    if (raw.contains(key) && !raw[key].is_array())
      throw RecipeError(where + ": \"" + key + "\" must be a list of layers");
  }
  for (size_t f = 0; f < job.frame_layers.size(); ++f) {
    json layers = job.frame_layers[f];
    // Recolouring comes before the extra layers are added, so "under" and "over" keep the colours
    // they are written with.
    recolour(layers, swap);
    json framed = json::array();
    // The frame number is the one variable known here: the loop that made the base image is long
    // finished.
    const std::map<std::string, json> vars{{"f", json(f)}};
    // Layers are painted in list order, so these go in first to lie at the bottom and "over" goes
    // in last to lie on top.
    for (const auto& l : raw.value("under", json::array())) framed.push_back(substitute(l, vars));
    for (auto& l : layers) framed.push_back(std::move(l));
    for (const auto& l : raw.value("over", json::array())) framed.push_back(substitute(l, vars));
    job.frame_layers[f] = std::move(framed);
  }
  return job;
}

}  // namespace

// Loads the folder in three steps: tables and defs of every file, then the jobs, then the
// variants. The files themselves are kept in between, as each step reads them again.
RecipeSet load_recipes(const fs::path& dir) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) throw RecipeError(dir.string() + ": recipe folder not found");
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());  // fixed order, whatever the file system says
  std::vector<std::pair<std::string, json>> docs;
  Context ctx;
  for (const auto& f : files) {
    const std::string file = f.filename().string();
    json doc = read_json(f);
    if (!doc.is_object()) throw RecipeError(file + ": the top level must be an object");
    for (const char* key : {"tables", "defs"}) {
      if (!doc.contains(key)) continue;
      if (!doc[key].is_object()) throw RecipeError(file + ": \"" + key + "\" must be an object");
      auto& target = std::string(key) == "tables" ? ctx.tables : ctx.defs;
      for (auto& [k, v] : doc[key].items()) {
        // Names are shared by all files, so a second definition is refused instead of depending on
        // which file is read last. A table and a def may still have the same name.
        if (target.count(k)) throw RecipeError(file + ": \"" + k + "\" is defined twice");
        if (std::string(key) == "tables" && !v.is_array())
          throw RecipeError(file + ": table \"" + k + "\" must be an array");
        target[k] = v;
      }
    }
    docs.emplace_back(file, std::move(doc));
  }
  RecipeSet set;
  // Every path claimed by an image, skeleton, pixel picture or variant, whichever file it comes
  // from, so two entries cannot overwrite each other's output.
  std::set<std::string> outs;
  for (const auto& [file, doc] : docs) {
    for (const char* key : {"images", "skeletons", "sheets", "pixel_pictures"}) {
      // Checked up front so the loops below can treat a missing key as an empty list.
      if (doc.contains(key) && !doc[key].is_array())
        throw RecipeError(file + ": \"" + key + "\" must be an array");
    }
    for (const auto& raw : doc.value("images", json::array())) {
      for (const auto& v : instances(raw, ctx, file, "image")) {
        ImageJob job = make_image(raw, v, ctx, file);
        if (!outs.insert(job.out).second)
          throw RecipeError(file + ": image " + job.name + ": \"" + job.out + "\" is written twice");
        set.images.push_back(std::move(job));
      }
    }
    for (const auto& raw : doc.value("skeletons", json::array())) {
      for (const auto& v : instances(raw, ctx, file, "skeleton")) {
        SkeletonJob job = make_skeleton(raw, v, ctx, file);
        // A skeleton claims its JSON path, made of folder and name.
        if (!outs.insert(job.dir + "/" + job.name + ".json").second) {
          throw RecipeError(file + ": skeleton " + job.name + " is written twice");
        }
        set.skeletons.push_back(std::move(job));
      }
    }
    for (const auto& raw : doc.value("sheets", json::array())) {
      if (!raw.is_object()) throw RecipeError(file + ": every sheet must be an object");
      set.sheets.push_back(make_sheet(raw, file));
    }
    for (const auto& raw : doc.value("pixel_pictures", json::array())) {
      TextJob job = make_pixel_pictures(raw, file);
      if (!outs.insert(job.out).second) throw RecipeError(file + ": \"" + job.out + "\" is written twice");
      set.texts.push_back(std::move(job));
    }
  }
  // Variants come last: they copy an image made above, whichever file it came from.
  for (const auto& [file, doc] : docs) {
    if (!doc.contains("variants")) continue;
    if (!doc["variants"].is_array()) throw RecipeError(file + ": \"variants\" must be an array");
    for (const auto& raw : doc["variants"]) {
      // set.images grows with every variant, so a variant can also copy one made earlier in this
      // loop, but not a later one.
      ImageJob job = make_variant(raw, set.images, file);
      if (!outs.insert(job.out).second)
        throw RecipeError(file + ": image " + job.name + ": \"" + job.out + "\" is written twice");
      set.images.push_back(std::move(job));
    }
  }
  return set;
}

}  // namespace art
