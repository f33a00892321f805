/*
 * Looks up an emoji in an icon set on disk and draws it through librsvg, scaled by its visible ink
 * and not by its nominal box. The text becomes a string of code points, chars.json maps that to an
 * icon name, and icons.json supplies the SVG body, which is wrapped in a complete document for
 * each drawing. The set is loaded once per process on the first lookup, so the folder must be
 * given before then. A failed load is remembered and thrown again at each later lookup.
 */
#include "tools/art/emoji_svg.h"

#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <unordered_map>

#include <nlohmann/json.hpp>

namespace art {
namespace {

// The body is inner SVG markup without its outer svg element; left, top, width and height become
// the viewBox around it.
struct Icon {
  std::string body;
  double left = 0, top = 0, width = 128, height = 128;
  bool flip = false;
};

struct EmojiSet {
  std::unordered_map<std::string, std::string> by_codes;  // "1f418" -> "elephant"
  std::unordered_map<std::string, Icon> icons;
};

// State shared by the whole process. g_set and g_error are written only inside the call_once,
// after which threads can read them without a lock; g_set is not replaced later, so pointers to
// its icons stay valid.
std::string g_dir;
std::once_flag g_once;
std::unique_ptr<EmojiSet> g_set;
std::string g_error;

std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + p.string());
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Catches failures instead of letting them out, because call_once would run the load again after
// an exception. This way the set is tried once and the reason is kept in g_error.
void load_set() {
  try {
    if (g_dir.empty()) throw std::runtime_error("no emoji SVG set given (--emoji-svg DIR)");
    const std::filesystem::path dir(g_dir);
    auto set = std::make_unique<EmojiSet>();
    const nlohmann::json chars = nlohmann::json::parse(read_file(dir / "chars.json"));
    for (auto& [codes, name] : chars.items()) set->by_codes[codes] = name.get<std::string>();
    const nlohmann::json doc = nlohmann::json::parse(read_file(dir / "icons.json"));
    // The size at the top of the document is the default for icons that give none of their own.
    const double w = doc.value("width", 16.0), h = doc.value("height", 16.0);
    for (auto& [name, j] : doc.at("icons").items()) {
      Icon icon;
      icon.body = j.at("body").get<std::string>();
      icon.left = j.value("left", 0.0);
      icon.top = j.value("top", 0.0);
      icon.width = j.value("width", w);
      icon.height = j.value("height", h);
      set->icons.emplace(name, std::move(icon));
    }
    // An alias is another icon, possibly mirrored.
    if (doc.contains("aliases")) {
      for (auto& [name, j] : doc.at("aliases").items()) {
        // A parent is found only if it is already in the map, be it an icon or an alias handled
        // earlier; otherwise the alias is skipped. emplace keeps an existing icon of the same
        // name.
        auto it = set->icons.find(j.value("parent", ""));
        if (it == set->icons.end()) continue;
        Icon icon = it->second;
        // Unequal flags mean mirrored, so a mirrored alias of a mirrored icon comes out
        // unmirrored.
        icon.flip = j.value("hFlip", false) != icon.flip;
        set->icons.emplace(name, std::move(icon));
      }
    }
    // Published only after both files were read in full, so a half-loaded set is never visible.
    g_set = std::move(set);
  } catch (const std::exception& e) {
    g_error = std::string("the emoji SVG set at \"") + g_dir + "\" cannot be read: " + e.what();
  }
}

const EmojiSet& emoji_set() {
  std::call_once(g_once, load_set);
  if (!g_set) throw std::runtime_error(g_error);
  return *g_set;
}

// "🐘" -> "1f418"; sequences joined by '-', as the set names them.
std::string code_points(const std::string& text, bool keep_variation) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length of the UTF-8 sequence, and each following byte adds six bits.
    // For F0 9F 90 98 the value goes 0, 1f, 7d0, 1f418. The loop's second condition stops a
    // sequence cut off by the end of the text from reading past it.
    int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    uint32_t cp = len == 1 ? c : len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
    for (int k = 1; k < len && i + static_cast<size_t>(k) < text.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(text[i + static_cast<size_t>(k)]) & 0x3F);
    i += static_cast<size_t>(len);
    // U+FE0F only asks for the emoji form of the character before it, and texts may or may not
    // carry it.
    if (cp == 0xFE0F && !keep_variation) continue;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%x", cp);
    if (!out.empty()) out += '-';
    out += buf;
  }
  return out;
}

// Tries the text as written, then without variation selectors, so a heart spelt 2764-fe0f is also
// found under 2764. Returns null when neither spelling leads to an icon; the pointer belongs to
// the loaded set.
const Icon* find_icon(const std::string& text) {
  const EmojiSet& set = emoji_set();
  for (bool keep : {true, false}) {
    auto it = set.by_codes.find(code_points(text, keep));
    if (it == set.by_codes.end()) continue;
    auto icon = set.icons.find(it->second);
    if (icon != set.icons.end()) return &icon->second;
  }
  return nullptr;
}

const Icon& icon_for(const std::string& text) {
  if (const Icon* icon = find_icon(text)) return *icon;
  throw std::runtime_error("no emoji SVG for \"" + text + "\" (" + code_points(text, true) + ")");
}

// The handle is a GObject, so it is released by dropping its reference, not with delete.
struct HandleDeleter {
  void operator()(RsvgHandle* h) const { g_object_unref(h); }
};
using HandlePtr = std::unique_ptr<RsvgHandle, HandleDeleter>;

HandlePtr handle_for(const Icon& icon) {
  char box[128];
  std::snprintf(box, sizeof box, "%g %g %g %g", icon.left, icon.top, icon.width, icon.height);
  std::string doc = std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"") + box + "\">";
  if (icon.flip) {
    char t[96];
    // Mirrors the icon within its own box: x becomes 2 * left + width - x. With left 0 and width
    // 128, 10 moves to 118 and the box covers the same area as before.
    std::snprintf(t, sizeof t, "<g transform=\"translate(%g 0) scale(-1 1)\">", 2 * icon.left + icon.width);
    doc += t + icon.body + "</g>";
  } else {
    doc += icon.body;
  }
  doc += "</svg>";
  GError* error = nullptr;
  RsvgHandle* h = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(doc.data()), doc.size(), &error);
  if (!h) {
    std::string why = error ? error->message : "unknown error";
    if (error) g_error_free(error);
    throw std::runtime_error("bad emoji SVG: " + why);
  }
  return HandlePtr(h);
}

void render(RsvgHandle* h, cairo_t* cr, double x, double y, double side) {
  const RsvgRectangle viewport{x, y, side, side};
  GError* error = nullptr;
  if (!rsvg_handle_render_document(h, cr, &viewport, &error)) {
    std::string why = error ? error->message : "unknown error";
    if (error) g_error_free(error);
    throw std::runtime_error("emoji SVG does not draw: " + why);
  }
}

}  // namespace

void set_emoji_svg_dir(const std::string& dir) {
  g_dir = dir;
}

std::string emoji_set_identity() {
  // The set is pinned by version; its size and chars table stand in for it without reading 25 MB.
  std::error_code ec;
  // With the error code, a missing folder yields "missing" in the identity instead of an
  // exception, so an identity can be formed even without a set.
  const std::filesystem::path dir(g_dir);
  const auto size = std::filesystem::file_size(dir / "icons.json", ec);
  std::string id = g_dir + ":" + (ec ? "missing" : std::to_string(size));
  std::ifstream chars(dir / "chars.json", std::ios::binary);
  if (chars)
    id += ":" +
          std::to_string(std::hash<std::string>{}(std::string(std::istreambuf_iterator<char>(chars), {})));
  return id;
}

bool has_svg_emoji(const std::string& text) {
  return find_icon(text) != nullptr;
}

void draw_svg_emoji(cairo_t* cr, const std::string& text, double cx, double cy, double size) {
  HandlePtr h = handle_for(icon_for(text));
  // The drawings carry padding of their own; a first pass at a known scale finds the ink, and the
  // real pass fits that ink box into `size`.
  const int probe = 256;
  // An alpha-only surface is enough, since the probe looks for where something is painted, not in
  // which colour.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, probe, probe);
  cairo_t* pc = cairo_create(s);
  render(h.get(), pc, 0, 0, probe);
  cairo_destroy(pc);
  // Cairo requires a flush before the pixels are read directly.
  cairo_surface_flush(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  // The box starts inside out, so if no pixel passes the test x1 stays below x0 and the emoji is
  // reported as blank. Alpha of 8 or less does not count, which keeps faint edges from widening
  // the box.
  int x0 = probe, y0 = probe, x1 = -1, y1 = -1;
  for (int y = 0; y < probe; ++y)
    for (int x = 0; x < probe; ++x)
      if (data[y * stride + x] > 8)
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  cairo_surface_destroy(s);
  if (x1 < x0) throw std::runtime_error("emoji \"" + text + "\" draws nothing");
  // Both bounds are inclusive, hence the + 1. Ink in columns 28 to 227 is 200 wide; if that is the
  // longer side and `size` is 100, k is 0.5 and the drawing is rendered 128 wide. The ink centre,
  // 128 in the probe, then lies 64 from the left edge, so drawing from cx - 64 centres it.
  const double ink = std::max(x1 - x0 + 1, y1 - y0 + 1);
  const double k = size / ink;
  const double ink_cx = (x0 + x1 + 1) / 2.0, ink_cy = (y0 + y1 + 1) / 2.0;
  render(h.get(), cr, cx - ink_cx * k, cy - ink_cy * k, probe * k);
}

}  // namespace art
