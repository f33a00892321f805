#pragma once
// Texture atlases in the libGDX text format (both the older "xy/size/orig/offset" region keys and the
// newer "bounds/offsets" ones): pages of packed images and the named regions cut from them.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng::skeleton {

struct AtlasPage {
  std::string name;  // image file name as written in the atlas, relative to the atlas file
  int width = 0;
  int height = 0;
  bool pma = false;  // page pixels are premultiplied by alpha
  bool linear_filter = true;
  bool repeat_x = false;
  bool repeat_y = false;
};

struct AtlasRegion {
  std::string name;
  int index = -1;
  int page = 0;
  // Packed rectangle on the page, top-left origin, unrotated sizes.
  int x = 0, y = 0, width = 0, height = 0;
  // Whitespace stripped when packing: offsets from the left and bottom, original size.
  float offset_x = 0, offset_y = 0, original_width = 0, original_height = 0;
  int degrees = 0;  // 0 or 90 (stored counter-clockwise)
  // Page coordinates of the packed rectangle's corners (u, v top-left; u2, v2 bottom-right).
  float u = 0, v = 0, u2 = 0, v2 = 0;
};

class Atlas {
 public:
  // Parses atlas text. On failure returns nullopt and sets error to a line-numbered message.
  static std::optional<Atlas> parse(std::string_view text, std::string& error);

  const std::vector<AtlasPage>& pages() const { return pages_; }
  const std::vector<AtlasRegion>& regions() const { return regions_; }
  // Region by name; index -1 finds the first region of that name.
  const AtlasRegion* find(std::string_view name, int index = -1) const;
  // Pages without a "size" line take their texture's size once it is loaded; region uvs follow.
  void set_page_size(int page, int width, int height);

 private:
  std::vector<AtlasPage> pages_;
  std::vector<AtlasRegion> regions_;
};

// True when a page file name stays inside the atlas folder (no absolute path, no "..", no backslash).
bool is_safe_page_name(std::string_view name);

}  // namespace eng::skeleton
