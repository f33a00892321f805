/*
 * Turns atlas text into pages and regions, then answers lookups on the result. Parsing goes line
 * by line: a line without a colon names a page or a region, and a line with one sets a property on
 * the page or region named last. Original sizes and texture coordinates are worked out after the
 * last line, since they depend on values that may come in any order. Coordinates also need the
 * page size, so setting that size later computes them again.
 */
#include "engine/skeleton/atlas.h"

#include <charconv>
#include <cstdlib>

namespace eng::skeleton {
namespace {

// Dropping '\r' lets files with CRLF line ends parse like LF ones. The result is a view into the
// same text, not a copy.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Splits "a, b, c" into trimmed fields.
std::vector<std::string_view> fields(std::string_view s) {
  // Holds at least one field, even for an empty value, so parse can read values[0] without a size
  // check.
  std::vector<std::string_view> out;
  while (true) {
    size_t comma = s.find(',');
    out.push_back(trim(s.substr(0, comma)));
    if (comma == std::string_view::npos) break;
    s.remove_prefix(comma + 1);
  }
  return out;
}

// The whole field must be a number: "12px" is refused, though out already holds 12 by then. A
// leading '+' is refused as well.
bool to_int(std::string_view s, int& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

bool ints(const std::vector<std::string_view>& f, size_t n, int* out) {
  if (f.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (!to_int(f[i], out[i])) return false;
  return true;
}

// Does nothing while the page size is unknown. Region sizes are unrotated, so a 30 by 10 region
// stored at 90 degrees covers 10 across and 30 down the page, hence the swapped width and height.
void compute_uvs(AtlasRegion& r, const AtlasPage& page) {
  if (page.width <= 0 || page.height <= 0) return;
  const float pw = static_cast<float>(page.width), ph = static_cast<float>(page.height);
  r.u = r.x / pw;
  r.v = r.y / ph;
  if (r.degrees == 90) {
    r.u2 = (r.x + r.height) / pw;
    r.v2 = (r.y + r.width) / ph;
  } else {
    r.u2 = (r.x + r.width) / pw;
    r.v2 = (r.y + r.height) / ph;
  }
}

}  // namespace

// Each part between slashes must be a real name, so "a//b" and "a/" fail on an empty part.
// Refusing ':' rules out drive letters.
bool is_safe_page_name(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos) return false;
  if (name.find(':') != std::string_view::npos) return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t slash = name.find('/', start);
    std::string_view part = name.substr(start, slash == std::string_view::npos ? name.npos : slash - start);
    if (part == ".." || part == "." || part.empty()) return false;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return true;
}

std::optional<Atlas> Atlas::parse(std::string_view text, std::string& error) {
  Atlas atlas;
  // A name after a blank line, or before any page, starts a page; any other name starts a region
  // on the latest page. after_blank begins true so the first name is a page.
  enum class In { nothing, page, region } in = In::nothing;
  bool after_blank = true;
  int line_no = 0;
  auto fail = [&](const std::string& what) {
    error = "atlas line " + std::to_string(line_no) + ": " + what;
    return std::nullopt;
  };
  // Old-style regions may give "orig" without "offset" and the other way round; resolve at the end.
  std::vector<bool> has_orig;

  while (!text.empty()) {
    size_t nl = text.find('\n');
    std::string_view raw = text.substr(0, nl);
    // A last line without a newline consumes the rest of the text, which ends the loop.
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    ++line_no;
    std::string_view line = trim(raw);
    if (line.empty()) {
      after_blank = true;
      continue;
    }
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      if (after_blank || in == In::nothing) {
        AtlasPage page;
        page.name = std::string(line);
        atlas.pages_.push_back(std::move(page));
        in = In::page;
      } else {
        AtlasRegion region;
        region.name = std::string(line);
        region.page = static_cast<int>(atlas.pages_.size()) - 1;
        atlas.regions_.push_back(std::move(region));
        has_orig.push_back(false);
        in = In::region;
      }
      after_blank = false;
      continue;
    }
    after_blank = false;
    std::string_view key = trim(line.substr(0, colon));
    auto values = fields(trim(line.substr(colon + 1)));
    int n[4] = {0, 0, 0, 0};
    if (in == In::nothing) return fail("property before any page");
    if (in == In::page) {
      AtlasPage& page = atlas.pages_.back();
      if (key == "size") {
        if (!ints(values, 2, n) || n[0] < 0 || n[1] < 0) return fail("bad page size");
        page.width = n[0];
        page.height = n[1];
      } else if (key == "filter") {
        page.linear_filter = values[0].find("Linear") != std::string_view::npos;
      } else if (key == "repeat") {
        page.repeat_x = values[0] == "x" || values[0] == "xy";
        page.repeat_y = values[0] == "y" || values[0] == "xy";
      } else if (key == "pma") {
        page.pma = values[0] == "true";
      }
      continue;  // format and unknown keys are not needed to draw
    }
    AtlasRegion& r = atlas.regions_.back();
    if (key == "xy") {
      if (!ints(values, 2, n)) return fail("bad xy");
      r.x = n[0];
      r.y = n[1];
    } else if (key == "size") {
      if (!ints(values, 2, n) || n[0] < 0 || n[1] < 0) return fail("bad region size");
      r.width = n[0];
      r.height = n[1];
    } else if (key == "bounds") {
      if (!ints(values, 4, n) || n[2] < 0 || n[3] < 0) return fail("bad bounds");
      r.x = n[0];
      r.y = n[1];
      r.width = n[2];
      r.height = n[3];
    } else if (key == "orig") {
      if (!ints(values, 2, n) || n[0] < 0 || n[1] < 0) return fail("bad orig");
      r.original_width = static_cast<float>(n[0]);
      r.original_height = static_cast<float>(n[1]);
      has_orig.back() = true;
    } else if (key == "offset") {
      if (!ints(values, 2, n)) return fail("bad offset");
      r.offset_x = static_cast<float>(n[0]);
      r.offset_y = static_cast<float>(n[1]);
    } else if (key == "offsets") {
      if (!ints(values, 4, n) || n[2] < 0 || n[3] < 0) return fail("bad offsets");
      r.offset_x = static_cast<float>(n[0]);
      r.offset_y = static_cast<float>(n[1]);
      r.original_width = static_cast<float>(n[2]);
      r.original_height = static_cast<float>(n[3]);
      has_orig.back() = true;
    } else if (key == "rotate") {
      if (values[0] == "true") {
        r.degrees = 90;
      } else if (values[0] == "false") {
        // A number is accepted too, but just 0 or 90, the two cases compute_uvs handles.
        r.degrees = 0;
      } else if (!to_int(values[0], r.degrees) || (r.degrees != 0 && r.degrees != 90)) {
        return fail("unsupported rotation");
      }
    } else if (key == "index") {
      if (!to_int(values[0], r.index)) return fail("bad index");
    }
  }
  if (atlas.pages_.empty()) {
    error = "atlas has no pages";
    return std::nullopt;
  }
  for (size_t i = 0; i < atlas.regions_.size(); ++i) {
    AtlasRegion& r = atlas.regions_[i];
    // Without an original size nothing counts as stripped, so the packed size stands in. This
    // waits for the end because "size" or "bounds" may follow other keys.
    if (!has_orig[i]) {
      r.original_width = static_cast<float>(r.width);
      r.original_height = static_cast<float>(r.height);
    }
    compute_uvs(r, atlas.pages_[r.page]);
  }
  return atlas;
}

// Scans in file order. Any negative index matches every region of that name, and the pointer
// refers into regions_, so it lasts only as long as this atlas keeps them.
const AtlasRegion* Atlas::find(std::string_view name, int index) const {
  for (const AtlasRegion& r : regions_)
    if (r.name == name && (index < 0 || r.index == index)) return &r;
  return nullptr;
}

// An index outside the pages is ignored.
void Atlas::set_page_size(int page, int width, int height) {
  if (page < 0 || page >= static_cast<int>(pages_.size())) return;
  pages_[page].width = width;
  pages_[page].height = height;
  for (AtlasRegion& r : regions_)
    if (r.page == page) compute_uvs(r, pages_[page]);
}

}  // namespace eng::skeleton
