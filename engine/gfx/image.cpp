/*
 * Turns picture files, raw pixels and canvas textures into sprite images held in slots, and hands
 * them out by id. A picture from a file is read row by row: its opacity mask and bounding box are
 * built for the whole picture at load, while textures are cut into pages that reach the GPU when
 * first drawn. Ids pair a slot with a generation, so an id kept after its image is removed finds
 * nothing, and lookups for drawing then show the fallback tile. When the display density crosses a
 * threshold, pictures from files are read again in place from a denser set, under the same ids.
 * Sizes and origins are in view units; masks and page rectangles are in picture pixels, and
 * density converts between them.
 */
#include "engine/gfx/image.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <optional>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "engine/io/log.h"
#include "engine/io/records.h"

namespace eng::gfx {

namespace {

// The placeholder: a pale lilac rounded tile with a white rim and a calm smile, so a missing picture
// reads as "something goes here" instead of a glitch.
Pixels fallback_pixels() {
  // Shapes are signed distances in pixels, negative inside, measured from the tile's centre.
  // coverage turns a distance into 0..1 with a one-pixel soft edge: -0.5 gives 1, 0 gives 0.5, 0.5
  // gives 0.
  constexpr int kSide = 64;
  Pixels p;
  p.width = p.height = kSide;
  p.rgba.assign(kSide * kSide * 4, 0);
  auto coverage = [](float distance) { return std::clamp(0.5f - distance, 0.0f, 1.0f); };
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const float fx = x + 0.5f - kSide / 2.0f, fy = y + 0.5f - kSide / 2.0f;
      // Rounded square of half-size 30 with corner radius 12.
      const float qx = std::abs(fx) - 18, qy = std::abs(fy) - 18;
      // 18 is the half-size 30 less the radius 12. At fx 29.5, fy 0.5 this is 11.5 - 12 = -0.5,
      // still fully covered; one pixel further out it is 0.5 and fully clear.
      const float box =
          std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - 12;
      const float tile = coverage(box);
      // A band 4 pixels wide whose middle lies 2.5 pixels inside the edge.
      const float rim = coverage(std::abs(box + 2.5f) - 2.0f);
      float r = 200, g = 180, b = 235;
      const auto mix = [&](float cr, float cg, float cb, float t) {
        r += (cr - r) * t, g += (cg - g) * t, b += (cb - b) * t;
      };
      mix(255, 255, 255, rim);
      const float eye = std::min(std::hypot(fx + 9, fy + 6), std::hypot(fx - 9, fy + 6)) - 4;
      mix(90, 60, 130, coverage(eye));
      // A ring of radius 13 around a point just below the centre, 3.6 pixels thick. Only its part
      // below fy 5 is kept, which leaves the smile.
      const float smile_ring = std::abs(std::hypot(fx, fy - 1) - 13) - 1.8f;
      const float smile = fy > 5 ? smile_ring : 100.0f;
      mix(90, 60, 130, coverage(smile));
      uint8_t* px = p.at(x, y);
      px[0] = static_cast<uint8_t>(r);
      px[1] = static_cast<uint8_t>(g);
      px[2] = static_cast<uint8_t>(b);
      // Alpha is stored beside unscaled colour: these are straight pixels, the form kept_pixels
      // holds and restore_textures() multiplies again.
      px[3] = static_cast<uint8_t>(std::lround(tile * 255));
    }
  }
  return p;
}

// A strip is cut into pages of about this many pixels (2 MB), so a scene that draws one frame of a
// long strip does not keep the others on the GPU.
constexpr long kPagePixels = 1L << 19;
// Rows uploaded at once while a picture is read: a band, never a second copy of the whole picture.
constexpr size_t kBandBytes = 256 * 1024;
// Layout files of denser sets are small; anything bigger is not one.
constexpr std::uintmax_t kMaxLayoutBytes = 64 * 1024;

// The frame size in units must be set before this runs, because a centred origin is half of it: a
// frame 33 units wide gets 16.5. Centring wins over any xorigin and yorigin in the load options.
void apply_origin(Image& image, const ImageLoad& load) {
  if (load.center_origin) {
    image.xorigin = image.frame_width / 2.0f;
    image.yorigin = image.height / 2.0f;
  } else {
    image.xorigin = load.xorigin;
    image.yorigin = load.yorigin;
  }
}

// One page holding every frame side by side, at one pixel per unit.
void single_page(Image& image, std::shared_ptr<Texture> texture, int frames) {
  image.frames = std::max(1, frames);
  image.density = 1;
  // Whole division: a texture 100 pixels wide with 3 frames has frames of 33, and the last column
  // belongs to none of them.
  image.frame_px_width = image.frame_width = texture->width() / image.frames;
  image.frame_px_height = image.height = texture->height();
  image.columns = image.frames;
  image.rows = 1;
  ImagePage page;
  page.width = texture->width();
  page.height = texture->height();
  // Moved last, since the sizes above are read through this pointer.
  page.texture = std::move(texture);
  image.pages = {std::move(page)};
}

// The frame count must already be checked against the width.
Image image_from_straight(const Pixels& pixels, const ImageLoad& load, std::string name) {
  Image image;
  image.name = std::move(name);
  image.smooth = load.smooth;
  // Sets the frame size and frame count that apply_origin() and build_mask() below rely on, so it
  // has to come first.
  single_page(image, Texture::from_pixels(pixels, load.smooth), load.frames);
  apply_origin(image, load);
  build_mask(pixels, image.frames, image);
  return image;
}

// Bits run row by row over the whole page with no padding between rows. On a page 100 wide, pixel
// (5, 1) is bit 105: word 1, bit 41. The coordinates must lie inside the page, as nothing is
// checked here.
bool mask_bit(const ImagePage& page, int x, int y) {
  const size_t bit = static_cast<size_t>(y) * page.width + x;
  return (page.mask[bit / 64] >> (bit % 64)) & 1u;
}

// The box of opaque pixels over all frames, in frame pixels, while the pages are read.
struct PixelBox {
  int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
  void add(int x, int y) {
    left = std::min(left, x), right = std::max(right, x);
    top = std::min(top, y), bottom = std::max(bottom, y);
  }
  // Units that hold any opaque pixel.
  BoundingBox in_units(float density) const {
    // No pixel was added, so left and top still hold INT_MAX and must not be converted.
    if (right < 0) return BoundingBox{};
    const auto lo = [density](int px) { return static_cast<int>(std::floor(px / density)); };
    // Both ends are inclusive and round outward, so a partly covered unit counts. Pixels 5 to 8 at
    // density 2 give floor(2.5) = 2 and ceil(4.5) - 1 = 4, units 2 to 4.
    const auto hi = [density](int px) { return static_cast<int>(std::ceil((px + 1) / density)) - 1; };
    return BoundingBox{lo(left), lo(top), hi(right), hi(bottom)};
  }
};

// Reads the rows of one PNG into the pages lying in it (one page for a file of its own, several side by
// side for a strip): their masks and the box when `masks` is given, and the texture of `upload`
// (a page index, or -1) a band at a time.
bool stream_pages(PngRows& png, Image& image, std::span<const int> pages, int upload, PixelBox* masks,
                  std::string* why) {
  const int fpw = image.frame_px_width, fph = image.frame_px_height;
  const bool filtered = image.smooth || image.density > 1;
  // Points into image.pages, so that vector must not grow or shrink until the read is done.
  ImagePage* target = upload >= 0 ? &image.pages[static_cast<size_t>(upload)] : nullptr;
  std::shared_ptr<Texture> texture;
  std::vector<uint8_t> band;
  int band_rows = 0, band_start = 0, band_capacity = 0;
  if (target) {
    texture = Texture::blank(target->width, target->height, filtered);
    // At least one row, however wide the page. A page 4096 wide takes 16384 bytes a row, so a band
    // holds 16 rows.
    band_capacity =
        static_cast<int>(std::max<size_t>(1, kBandBytes / (static_cast<size_t>(target->width) * 4)));
    band_capacity = std::min(band_capacity, target->height);
    band.resize(static_cast<size_t>(band_capacity) * target->width * 4);
  }
  if (masks) {
    for (int p : pages) {
      ImagePage& page = image.pages[static_cast<size_t>(p)];
      // One bit a pixel, rounded up to whole 64-bit words: 100 by 3 pixels is 300 bits, or 5
      // words.
      page.mask.assign((static_cast<size_t>(page.width) * page.height + 63) / 64, 0);
    }
  }
  // Masks need the whole picture. For an upload alone the reading stops at the page's last row, so
  // later rows are not decoded.
  const int rows = masks ? png.height() : (target ? target->height : 0);
  for (int y = 0; y < rows; ++y) {
    const uint8_t* row = png.next_row();
    if (!row) {
      if (why) *why = png.error().empty() ? "the file ends early" : png.error();
      return false;
    }
    if (masks) {
      for (int p : pages) {
        ImagePage& page = image.pages[static_cast<size_t>(p)];
        // A page may be shorter than the rows being read; its mask has no room for rows past its
        // height.
        if (y >= page.height) continue;
        // Pages hold consecutive frames, so the page index gives the number of its first frame. It
        // is used below to tell real frames from empty cells.
        const int first_frame = p * image.frames_per_page();
        for (int x = 0; x < page.width; ++x) {
          // page.x is where the page begins in the file's row, so several pages of a strip are
          // filled from the same row. Any alpha above 0 counts as opaque.
          if (row[(page.x + x) * 4 + 3] == 0) continue;
          const size_t bit = static_cast<size_t>(y) * page.width + x;
          page.mask[bit / 64] |= uint64_t{1} << (bit % 64);
          const int col = x / fpw, cell_row = y / fph;
          // A page file may be larger than its grid of cells, and its last cells may be past the
          // final frame. Such pixels stay in the mask but must not widen the box, which covers
          // real frames only.
          if (col >= image.columns || cell_row >= image.rows) continue;
          if (first_frame + cell_row * image.columns + col >= image.frames) continue;
          // The remainders fold all frames onto one another, so a single box holds the opaque
          // pixels of every frame.
          masks->add(x % fpw, y % fph);
        }
      }
    }
    if (target && y < target->height) {
      uint8_t* out = &band[static_cast<size_t>(band_rows) * target->width * 4];
      const uint8_t* in = row + static_cast<size_t>(target->x) * 4;
      for (int x = 0; x < target->width; ++x, in += 4, out += 4) {
        const unsigned a = in[3];
        // Colour is multiplied by alpha with rounding: 200 at alpha 128 is (25600 + 127) / 255 =
        // 100. Fully opaque pixels are copied unchanged.
        for (int c = 0; c < 3; ++c) out[c] = a == 255 ? in[c] : static_cast<uint8_t>((in[c] * a + 127) / 255);
        out[3] = static_cast<uint8_t>(a);
      }
      // A full band is sent, and so is a partly filled one at the page's last row; without the
      // second test the remaining rows would stay out of the texture.
      if (++band_rows == band_capacity || y + 1 == target->height) {
        texture->upload_rows(band_start, band_rows, band.data());
        band_start += band_rows;
        band_rows = 0;
      }
    }
  }
  // The page gets its texture only once every row is in. A read that fails midway leaves the page
  // as it was, still without the half-filled texture.
  if (target) target->texture = std::move(texture);
  return true;
}

bool plain_page_name(const std::string& name) {
  // Longer than 4 characters, so something must stand before the extension.
  return safe_resource_name(name) && name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0;
}

}  // namespace

// A value of the wrong type counts as missing: a string "2" gives the fallback, not 2. The bool
// and text versions below follow the same rule.
double number_field(const nlohmann::json& object, const char* key, double fallback) {
  auto it = object.find(key);
  return it != object.end() && it->is_number() ? it->get<double>() : fallback;
}

bool bool_field(const nlohmann::json& object, const char* key, bool fallback) {
  auto it = object.find(key);
  return it != object.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

std::string text_field(const nlohmann::json& object, const char* key, const std::string& fallback) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : fallback;
}

int frame_count_field(const nlohmann::json& object) {
  const double frames = number_field(object, "frames", 1);
  // The range is tested on the double, before the cast, because converting an out-of-range double
  // to int is undefined. 2.7 becomes 2; 0 or a negative count becomes 1.
  return frames >= 1 && frames <= kMaxImageSide ? static_cast<int>(frames) : 1;
}

bool safe_resource_name(std::string_view name) {
  // No slash or backslash passes, and a leading dot is refused, so ".." cannot be a name and the
  // result stays a single path component.
  if (name.empty() || name.size() > 128 || name.front() == '.') return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.';
  });
}

// The one-page counterpart of stream_pages(), for pixels already in memory. The caller sets the
// frame width in pixels and the density first: the box is folded by the one and converted to units
// by the other.
void build_mask(const Pixels& pixels, int frames, Image& image) {
  if (image.pages.empty()) image.pages.emplace_back();
  ImagePage& page = image.pages.front();
  page.width = pixels.width;
  page.height = pixels.height;
  page.mask.assign((static_cast<size_t>(pixels.width) * pixels.height + 63) / 64, 0);
  PixelBox box;
  const int fw = std::max(1, image.frame_px_width);
  for (int y = 0; y < pixels.height; ++y) {
    for (int x = 0; x < pixels.width; ++x) {
      if (pixels.at(x, y)[3] == 0) continue;
      const size_t bit = static_cast<size_t>(y) * pixels.width + x;
      page.mask[bit / 64] |= uint64_t{1} << (bit % 64);
      // Columns left over when the width does not divide evenly stay out of the box. With 10
      // columns and 3 frames, fw is 3 and column 9 is skipped.
      if (x < fw * frames) box.add(x % fw, y);
    }
  }
  image.bbox = box.in_units(image.density);
  image.mask_ready = true;
}

// The rectangle is relative to the frame's own page, not to the whole strip. With 8 frames a page
// in 4 columns, frame 13 is cell 5: column 1, row 1 of its page. The frame must already be wrapped
// into range.
RectI Image::frame_px(int frame) const {
  const int cell = frame % frames_per_page();
  return RectI{cell % columns * frame_px_width, cell / columns * frame_px_height, frame_px_width,
               frame_px_height};
}

// Needs a current GL context, both for the size query and for the fallback's texture.
ImageStore::ImageStore() : data_dir_(DINDOLO_DATA_DIR) {
  GLint max_side = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_side);
  // ES 3.0 promises 2048; phones commonly give 4096 or more.
  max_texture_side_ = std::max(2048, static_cast<int>(max_side));
  fallback_ = make_fallback();
}

ImageStore::~ImageStore() = default;

// The result is marked builtin, so remove() refuses it. That is what lets get_or_fallback()
// dereference the fallback without a check.
ImageId ImageStore::make_fallback() {
  Pixels pixels = fallback_pixels();
  Image image;
  image.name = "fallback";
  single_page(image, Texture::from_pixels(pixels), 1);
  image.xorigin = pixels.width / 2.0f;
  image.yorigin = pixels.height / 2.0f;
  image.builtin = true;
  build_mask(pixels, 1, image);
  // The move comes last because the texture, the origin and the mask are all made from these
  // pixels.
  image.kept_pixels = std::make_shared<Pixels>(std::move(pixels));
  return add(std::move(image));
}

// The image lives behind a unique_ptr, so a pointer from get() stays good when later additions
// make slots_ grow.
ImageId ImageStore::add(Image image) {
  uint32_t slot;
  if (!free_slots_.empty()) {
    slot = free_slots_.back();
    free_slots_.pop_back();
  } else {
    slot = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  Slot& s = slots_[slot];
  // Raised each time a slot is filled, so an id from the slot's previous image no longer matches.
  // After 2^32 uses it wraps, and 0 is stepped over, so no live image has generation 0.
  s.generation = s.generation + 1;
  if (s.generation == 0) s.generation = 1;
  s.image = std::make_unique<Image>(std::move(image));
  ++live_;
  return ImageId{slot, s.generation};
}

// Null for a none id, a slot out of range, a stale generation, or a slot whose image was removed
// and not yet replaced.
const Image* ImageStore::get(ImageId id) const {
  if (id.is_none() || id.slot >= slots_.size()) return nullptr;
  const Slot& s = slots_[id.slot];
  return s.generation == id.generation ? s.image.get() : nullptr;
}

Image* ImageStore::get_mut(ImageId id) {
  return const_cast<Image*>(get(id));
}

const Image& ImageStore::get_or_fallback(ImageId id) const {
  const Image* image = get(id);
  return image ? *image : *get(fallback_);
}

// Gives the none id, not the fallback, so that callers can tell a failure from an image;
// load_file() and resource() make the swap themselves.
ImageId ImageStore::fail_load(const std::string& name, const std::string& why) {
  log_line("gfx: cannot load image " + name + ": " + why);
  records::asset_miss("image", name);
  return ImageId::none();
}

ImageId ImageStore::try_load_file(const std::string& path, const ImageLoad& load, std::string name) {
  if (name.empty()) name = path;
  Image image;
  image.name = name;
  std::string why;
  // The image enters the store only after a complete read, so a failed load takes no slot.
  if (!read_file_image(path, load, image, &why)) return fail_load(name, why);
  return add(std::move(image));
}

// The denser set sits in a 2x folder beside the picture: a/hero.png with ".json" gives
// a/2x/hero.json.
std::string dense_set_path(const std::string& path, std::string_view extension) {
  const std::filesystem::path p(path);
  return (p.parent_path() / "2x" / p.stem()).string() + std::string(extension);
}

// Empty means the plain picture is to be used: the display is not dense enough, the path is not a
// .png, or no layout file exists. prefer_density() compares this result with the path an image was
// loaded from.
std::string ImageStore::dense_layout_for(const std::string& path) const {
  if (preferred_density_ <= kDenseFrom || path.size() < 5 || path.compare(path.size() - 4, 4, ".png") != 0)
    return {};
  std::string layout = dense_set_path(path, ".json");
  std::error_code ec;
  return std::filesystem::is_regular_file(layout, ec) ? layout : std::string();
}

bool ImageStore::read_file_image(const std::string& path, const ImageLoad& load, Image& image,
                                 std::string* why) {
  // Stays the plain picture's path even when the dense set is used, so that a later change of
  // density can find either one.
  image.source_path = path;
  image.layout_path.clear();
  image.smooth = load.smooth;
  image.frames = std::max(1, load.frames);
  if (const std::string layout = dense_layout_for(path); !layout.empty()) {
    // Read into a copy: a layout that fails halfway leaves the image untouched for the plain
    // picture below.
    Image dense = image;
    std::string error;
    if (read_layout(layout, load.upload_first_page, dense, &error)) {
      dense.layout_path = layout;
      apply_origin(dense, load);
      image = std::move(dense);
      return true;
    }
    log_line("gfx: " + layout + ": " + error + "; the plain picture is used");
  }
  if (!read_strip(path, load, image, why)) return false;
  apply_origin(image, load);
  return true;
}

bool ImageStore::read_strip(const std::string& path, const ImageLoad& load, Image& image, std::string* why) {
  PngRows png;
  if (!png.open(path, why)) return false;
  const int frames = std::max(1, load.frames);
  // Keeps the frame width at 1 or more, which the divisions by fw below depend on.
  if (frames > png.width()) {
    *why = "more frames than pixels";
    return false;
  }
  const int fw = png.width() / frames, fh = png.height();
  if (std::max(fw, fh) > max_texture_side_) {
    *why = "larger than this GPU's textures (" + std::to_string(max_texture_side_) + " px)";
    return false;
  }
  int per_page = frames;
  // A strip too big for one page is split. Sixteen frames of 256 by 256 are 1048576 pixels against
  // 524288, so a page takes 8 frames and there are two. The GPU's side limit can lower that again,
  // and a frame larger than the budget gets a page of its own.
  if (static_cast<long>(fw) * frames * fh > kPagePixels || fw * frames > max_texture_side_) {
    per_page = static_cast<int>(std::clamp<long>(kPagePixels / (static_cast<long>(fw) * fh), 1, frames));
    per_page = std::min(per_page, max_texture_side_ / fw);
  }
  image.frames = frames;
  image.density = 1;
  image.frame_width = image.frame_px_width = fw;
  image.height = image.frame_px_height = fh;
  image.columns = per_page;
  image.rows = 1;
  image.pages.clear();
  std::vector<int> all;
  for (int first = 0; first < frames; first += per_page) {
    ImagePage page;
    page.x = first * fw;
    // The last page is narrower when the frames do not divide evenly: 20 frames at 8 a page give
    // pages of 8, 8 and 4.
    page.width = std::min(per_page, frames - first) * fw;
    page.height = fh;
    all.push_back(static_cast<int>(image.pages.size()));
    image.pages.push_back(std::move(page));
  }
  PixelBox box;
  // One pass over the file builds the masks of all pages, so hit tests work before their textures
  // exist. At most the first page is uploaded.
  if (!stream_pages(png, image, all, load.upload_first_page ? 0 : -1, &box, why)) return false;
  image.bbox = box.in_units(1);
  image.mask_ready = true;
  return true;
}

std::optional<DenseLayout> parse_dense_layout(std::string_view text, int max_side, std::string* why) {
  const auto fail = [why](const std::string& reason) {
    if (why) *why = reason;
    return std::nullopt;
  };
  if (text.size() > kMaxLayoutBytes) return fail("not a layout file");
  // Parsing without exceptions gives a discarded value for bad text, which is not an object and is
  // refused by the next test.
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object()) return fail("not JSON");
  // The fallback 0 lies outside the accepted ranges, so a missing field is refused together with a
  // wrong one.
  const double density = number_field(j, "density", 0);
  const double frames = number_field(j, "frames", 0);
  const double columns = number_field(j, "columns", 0), rows = number_field(j, "rows", 0);
  const auto frame = j.find("frame");
  const auto pages = j.find("pages");
  // Bounding columns times rows, with both at least 1, bounds each as well, so the int casts and
  // the product per_page below cannot overflow.
  if (!(density >= 1 && density <= 8) || !(frames >= 1 && frames <= kMaxImageSide) || !(columns >= 1) ||
      !(rows >= 1) || columns * rows > kMaxImageSide || frame == j.end() || !frame->is_array() ||
      frame->size() != 2 || !(*frame)[0].is_number_integer() || !(*frame)[1].is_number_integer() ||
      pages == j.end() || !pages->is_array())
    return fail("needs density, frames, frame [w, h], columns, rows and pages");
  DenseLayout l;
  l.density = static_cast<float>(density);
  l.frames = static_cast<int>(frames);
  l.columns = static_cast<int>(columns);
  l.rows = static_cast<int>(rows);
  const auto side = [max_side](const nlohmann::json& v) {
    // Read as 64 bits and tested before narrowing, so a huge number cannot wrap into a plausible
    // size. 0 stands for a bad side.
    const auto n = v.get<int64_t>();
    return n >= 1 && n <= max_side ? static_cast<int>(n) : 0;
  };
  l.frame_px_width = side((*frame)[0]);
  l.frame_px_height = side((*frame)[1]);
  if (!l.frame_px_width || !l.frame_px_height) return fail("bad frame size");
  // Units must come out whole so that both sets have frames of integral unit size. A frame of 96
  // pixels at density 2 is 48 units; 97 would be 48.5 and is refused. The small tolerance absorbs
  // division error at uneven densities.
  const double units_w = l.frame_px_width / density, units_h = l.frame_px_height / density;
  if (std::abs(units_w - std::round(units_w)) > 1e-3 || std::abs(units_h - std::round(units_h)) > 1e-3 ||
      std::round(units_w) < 1 || std::round(units_h) < 1)
    return fail("the frame is not a whole number of units");
  l.frame_width = static_cast<int>(std::lround(units_w));
  l.height = static_cast<int>(std::lround(units_h));
  const int per_page = l.columns * l.rows;
  // Rounded up: 20 frames in cells of 4 by 2 need (20 + 7) / 8 = 3 pages.
  const size_t page_count = static_cast<size_t>((l.frames + per_page - 1) / per_page);
  if (pages->size() != page_count) return fail("wants " + std::to_string(page_count) + " pages");
  for (const auto& name : *pages) {
    // Page names come from a file that may have been downloaded: plain names beside the layout only.
    if (!name.is_string() || !plain_page_name(name.get<std::string>()))
      return fail("a page needs a plain .png name");
    l.pages.push_back(name.get<std::string>());
  }
  return l;
}

// The caller sets image.frames to the count it wants before the call. On failure the image may be
// partly filled, so it has to be a copy that can be thrown away.
bool ImageStore::read_layout(const std::string& layout, bool upload_first_page, Image& image,
                             std::string* why) {
  const auto fail = [why](const std::string& text) {
    *why = text;
    return false;
  };
  std::error_code ec;
  const auto bytes = std::filesystem::file_size(layout, ec);
  if (ec || bytes > kMaxLayoutBytes) return fail("not a layout file");
  std::ifstream in(layout, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  const auto parsed = parse_dense_layout(text, max_texture_side_, why);
  if (!parsed) return false;
  const DenseLayout& l = *parsed;
  // Frame numbers must mean the same in both sets, or a change of density would change which frame
  // is drawn.
  if (l.frames != image.frames)
    return fail(std::to_string(l.frames) + " frames where " + std::to_string(image.frames) +
                " were asked for");
  image.density = l.density;
  image.frame_px_width = l.frame_px_width;
  image.frame_px_height = l.frame_px_height;
  image.frame_width = l.frame_width;
  image.height = l.height;
  image.columns = l.columns;
  image.rows = l.rows;
  const int fpw = l.frame_px_width, fph = l.frame_px_height;
  const int per_page = image.frames_per_page();
  const size_t page_count = l.pages.size();
  const std::filesystem::path dir = std::filesystem::path(layout).parent_path();
  image.pages.clear();
  // One box for all page files, so the bounds cover every frame of the set.
  PixelBox box;
  for (size_t p = 0; p < page_count; ++p) {
    const std::string& name = l.pages[p];
    ImagePage page;
    page.path = (dir / name).string();
    PngRows png;
    if (!png.open(page.path, why)) return false;
    // The last page needs room only for the frames it holds. With 20 frames in 4 by 2 cells it has
    // 4, so one row is enough.
    const int on_page = std::min(per_page, image.frames - static_cast<int>(p) * per_page);
    const int used_columns = std::min(image.columns, on_page);
    const int used_rows = (on_page + image.columns - 1) / image.columns;
    if (png.width() < used_columns * fpw || png.height() < used_rows * fph ||
        std::max(png.width(), png.height()) > max_texture_side_)
      return fail(name + " does not hold its frames");
    page.width = png.width();
    page.height = png.height();
    image.pages.push_back(std::move(page));
    const int index = static_cast<int>(p);
    // Every page is read now for its mask, but only page 0 can get a texture at this point; the
    // rest wait for frame_texture().
    const int upload = p == 0 && upload_first_page ? 0 : -1;
    if (!stream_pages(png, image, std::span<const int>(&index, 1), upload, &box, why)) return false;
  }
  image.bbox = box.in_units(image.density);
  image.mask_ready = true;
  return true;
}

// Leaves the page with a texture whether or not the read succeeds. The masks are not rebuilt,
// since they were made when the image was loaded.
bool ImageStore::upload_page(Image& image, int page_index) {
  ImagePage& page = image.pages[static_cast<size_t>(page_index)];
  // Pages of a strip have no path of their own and are cut out of the source picture at page.x.
  const std::string& file = page.path.empty() ? image.source_path : page.path;
  std::string why;
  PngRows png;
  bool ok = !file.empty() && png.open(file, &why);
  if (ok && (png.width() < page.x + page.width || png.height() < page.height)) {
    why = "changed since it was loaded";
    ok = false;
  }
  if (ok) ok = stream_pages(png, image, std::span<const int>(&page_index, 1), page_index, nullptr, &why);
  if (ok) return true;
  // Drawn transparent from now on rather than read again every frame.
  log_line("gfx: page " + std::to_string(page_index) + " of " + image.name + " cannot be read: " + why);
  Pixels clear;
  clear.width = page.width;
  clear.height = page.height;
  clear.rgba.assign(static_cast<size_t>(page.width) * page.height * 4, 0);
  page.texture = Texture::from_premultiplied(clear, image.smooth);
  return false;
}

void ImageStore::prefer_density(float pixels_per_unit) {
  const bool was_dense = preferred_density_ > kDenseFrom;
  preferred_density_ = pixels_per_unit;
  // Only crossing the threshold changes which set is wanted; other changes of scale stop here
  // without touching the disk.
  if (was_dense == (pixels_per_unit > kDenseFrom)) return;
  for (Slot& s : slots_) {
    if (!s.image || s.image->source_path.empty()) continue;
    Image& image = *s.image;
    if (dense_layout_for(image.source_path) == image.layout_path) continue;
    Image fresh;
    fresh.name = image.name;
    ImageLoad load;
    load.frames = image.frames;
    load.smooth = image.smooth;
    // The origin is in units, so it fits either density, and an origin changed by set_origin()
    // survives the switch.
    load.xorigin = image.xorigin;
    load.yorigin = image.yorigin;
    // A picture already on the GPU gets its new first page at once; one not yet drawn stays off
    // the GPU.
    load.upload_first_page = !image.pages.empty() && image.pages.front().texture != nullptr;
    std::string why;
    if (!read_file_image(image.source_path, load, fresh, &why)) {
      log_line("gfx: " + image.name + " stays as it is: " + why);
      continue;
    }
    fresh.builtin = image.builtin;
    // Replaced inside the same slot with the same generation, so ids held elsewhere stay valid.
    // Texture pointers taken earlier still refer to the old pages.
    image = std::move(fresh);
  }
}

ImageId ImageStore::load_file(const std::string& path, const ImageLoad& load, std::string name) {
  const ImageId id = try_load_file(path, load, std::move(name));
  return id.is_none() ? fallback_ : id;
}

ImageId ImageStore::resource(std::string_view name, bool upload_now) {
  const std::string key(name);
  // Only the first request for a name reads files; upload_now has no effect after that.
  if (auto it = resources_.find(key); it != resources_.end()) return it->second;
  ImageId id = ImageId::none();
  if (!safe_resource_name(name)) {
    fail_load(key, "not a resource name");
  } else {
    const std::string base = data_dir_ + "/sprites/" + key;
    ImageLoad load;
    load.upload_first_page = upload_now;
    std::ifstream meta(base + ".json");
    if (meta) {
      const nlohmann::json j = nlohmann::json::parse(meta, nullptr, false);
      if (j.is_object()) {
        load.frames = frame_count_field(j);
        load.xorigin = static_cast<float>(number_field(j, "xorigin", 0));
        load.yorigin = static_cast<float>(number_field(j, "yorigin", 0));
      } else {
        log_line("gfx: bad metadata for " + key + ", using one frame at 0,0");
      }
    }
    id = try_load_file(base + ".png", load, key);
    // Marked builtin so that remove() leaves it alone: resources_ keeps this id, and other users
    // of the name share it.
    if (Image* image = get_mut(id)) image->builtin = true;
  }
  // A miss is remembered too: the next draw must not hit the disk again every frame.
  if (id.is_none()) id = fallback_;
  resources_[key] = id;
  return id;
}

ImageId ImageStore::from_pixels(const Pixels& straight, const ImageLoad& load, std::string name) {
  const int frames = std::max(1, load.frames);
  // The buffer size must match the dimensions exactly, since later code indexes by width and
  // height alone. More frames than columns would make frames of zero width.
  if (straight.empty() || straight.rgba.size() != static_cast<size_t>(straight.width) * straight.height * 4 ||
      frames > straight.width || std::max(straight.width, straight.height) > max_texture_side_) {
    log_line("gfx: bad pixels for image " + name);
    return ImageId::none();
  }
  Image image = image_from_straight(straight, load, std::move(name));
  // A copy of the straight pixels, from which restore_textures() can fill the texture again
  // without any file.
  image.kept_pixels = std::make_shared<Pixels>(straight);
  return add(std::move(image));
}

// The image gets neither kept pixels nor a source path, and its mask is left for ensure_mask() to
// build from the texture when first needed.
ImageId ImageStore::from_texture(std::shared_ptr<Texture> texture, const ImageLoad& load, std::string name) {
  if (!texture) return ImageId::none();
  const int frames = std::clamp(load.frames, 1, std::max(1, texture->width()));
  Image image;
  image.name = std::move(name);
  single_page(image, std::move(texture), frames);
  apply_origin(image, load);
  return add(std::move(image));
}

// Gives the target's id the source's picture, frames and origin, while its own name and builtin
// mark stay. The texture is shared rather than copied, so removing the source afterwards does not
// affect the target.
bool ImageStore::take_over(ImageId target, ImageId source) {
  Image* to = get_mut(target);
  const Image* from = get(source);
  if (!to || !from) return false;
  if (to == from) return true;
  Image copy = *from;
  copy.name = to->name;
  copy.builtin = to->builtin;
  *to = std::move(copy);
  return true;
}

bool ImageStore::take_over_resource(std::string_view name, ImageId source) {
  const Image* from = get(source);
  if (!from || !safe_resource_name(name)) return false;
  const std::string key(name);
  // A name that failed to load maps to the shared fallback. Taking that over would change every
  // missing picture, so the name gets an image of its own instead.
  if (auto it = resources_.find(key); it != resources_.end() && !is_fallback(it->second))
    return take_over(it->second, source);
  Image copy = *from;
  copy.name = key;
  copy.builtin = true;
  resources_[key] = add(std::move(copy));
  return true;
}

// Lays all frames of the given images in one strip whose cells are as wide and as tall as the
// largest frame. Smaller frames sit at the top left of their cell with transparent space around
// them. Ids that find no image are skipped in both passes, so the count and the copying agree.
ImageId ImageStore::merge_frames(std::span<const ImageId> images, std::string name) {
  // Frames are copied pixel for pixel, so the merged image has the first image's density.
  int fw = 0, fh = 0, total = 0;
  const Image* first = nullptr;
  for (ImageId id : images) {
    const Image* image = get(id);
    if (!image) continue;
    if (!first) first = image;
    fw = std::max(fw, image->frame_px_width);
    fh = std::max(fh, image->frame_px_height);
    total += image->frames;
  }
  if (total == 0 || fw == 0 || fh == 0) return ImageId::none();
  Pixels strip;
  strip.width = fw * total;
  strip.height = fh;
  strip.rgba.assign(static_cast<size_t>(strip.width) * fh * 4, 0);
  int at = 0;
  for (ImageId id : images) {
    Image* image = get_mut(id);
    if (!image) continue;
    for (int page = 0; page < static_cast<int>(image->pages.size()); ++page) {
      const int first_frame = page * image->frames_per_page();
      // Each page is read back from the GPU once for all its frames. frame_texture() loads the
      // page first if it is not there.
      const Pixels source = frame_texture(id, first_frame)->read_premultiplied();
      for (int f = first_frame; f < std::min(image->frames, first_frame + image->frames_per_page());
           ++f, ++at) {
        const RectI r = image->frame_px(f);
        for (int y = 0; y < r.h; ++y) {
          const uint8_t* from = source.at(r.x, r.y + y);
          std::copy(from, from + static_cast<size_t>(r.w) * 4, strip.at(at * fw, y));
        }
      }
    }
  }
  Image merged;
  merged.name = std::move(name);
  single_page(merged, Texture::from_premultiplied(strip), total);
  // single_page() assumed one pixel per unit, so the unit sizes are set again: 96 pixels at
  // density 2 become 48. This must precede build_mask(), which uses the density for the box.
  merged.density = first->density;
  merged.frame_width = static_cast<int>(std::lround(fw / first->density));
  merged.height = static_cast<int>(std::lround(fh / first->density));
  merged.xorigin = first->xorigin;
  merged.yorigin = first->yorigin;
  build_mask(strip, total, merged);
  // Keep straight pixels so a lost context can rebuild it.
  auto kept = std::make_shared<Pixels>(strip);
  // The strip was premultiplied, but kept_pixels is straight by rule; otherwise restore_textures()
  // would multiply by alpha twice.
  unpremultiply(*kept);
  merged.kept_pixels = std::move(kept);
  return add(std::move(merged));
}

// Does nothing for builtin images or ids already removed, so a slot cannot enter free_slots_
// twice. The generation stays until add() reuses the slot; until then the empty image pointer
// makes old ids fail.
void ImageStore::remove(ImageId id) {
  Image* image = get_mut(id);
  if (!image || image->builtin) return;
  Slot& s = slots_[id.slot];
  s.image.reset();
  free_slots_.push_back(id.slot);
  --live_;
}

int ImageStore::frame_width(ImageId id) const {
  return get_or_fallback(id).frame_width;
}
int ImageStore::height(ImageId id) const {
  return get_or_fallback(id).height;
}
int ImageStore::frame_count(ImageId id) const {
  return get_or_fallback(id).frames;
}
float ImageStore::density(ImageId id) const {
  return get_or_fallback(id).density;
}

// The fallback is shared by all failed loads, so its origin must not follow the wishes of one
// caller.
void ImageStore::set_origin(ImageId id, float x, float y) {
  if (Image* image = get_mut(id); image && !is_fallback(id)) image->xorigin = x, image->yorigin = y;
}

void ImageStore::center_origin(ImageId id) {
  if (Image* image = get_mut(id); image && !is_fallback(id))
    image->xorigin = image->frame_width / 2.0f, image->yorigin = image->height / 2.0f;
}

void ImageStore::ensure_mask(Image& image) {
  if (image.mask_ready) return;
  // Only images made from canvases get here: one page, one pixel per unit.
  build_mask(image.pages.front().texture->read_premultiplied(), image.frames, image);
}

// Not const, because an image made from a canvas may need its mask read back first.
BoundingBox ImageStore::bbox(ImageId id) {
  Image* image = get_mut(id);
  if (!image) return get_or_fallback(id).bbox;
  ensure_mask(*image);
  return image->bbox;
}

const std::string& ImageStore::name(ImageId id) const {
  return get_or_fallback(id).name;
}

int ImageStore::wrap_frame(int frame, int frames) {
  if (frames <= 1) return 0;
  // The second remainder handles negative frames: with 4 frames, -1 gives (-1 + 4) % 4 = 3, and 9
  // gives 1.
  return ((frame % frames) + frames) % frames;
}

RectI ImageStore::frame_rect(ImageId id, int frame) const {
  const Image& image = get_or_fallback(id);
  return image.frame_px(wrap_frame(frame, image.frames));
}

// The texture is the frame's whole page, to be used with frame_rect() for the part to draw. The
// reference points into the page itself, so copy the pointer to hold it across calls that release
// or replace pages.
const std::shared_ptr<Texture>& ImageStore::frame_texture(ImageId id, int frame) {
  Image* image = get_mut(id);
  if (!image) image = get_mut(fallback_);
  const int page = image->page_of(wrap_frame(frame, image->frames));
  ImagePage& p = image->pages[static_cast<size_t>(page)];
  if (!p.texture) upload_page(*image, page);
  return p.texture;
}

bool ImageStore::hit_test(ImageId id, int frame, float local_x, float local_y) {
  Image* image = get_mut(id);
  if (!image) return false;
  // The point is given relative to the origin, in units. With origin (16, 16) and density 2, local
  // (-4, 2) is unit (12, 18), which is pixel (24, 36) of the frame.
  const float fx = local_x + image->xorigin, fy = local_y + image->yorigin;
  if (fx < 0 || fy < 0 || fx >= image->frame_width || fy >= image->height) return false;
  ensure_mask(*image);
  const int f = wrap_frame(frame, image->frames);
  const RectI r = image->frame_px(f);
  // The product can round up to the frame's width when fx is just under the edge, so it is held to
  // the last column.
  const int px = std::min(r.w - 1, static_cast<int>(std::floor(fx * image->density)));
  const int py = std::min(r.h - 1, static_cast<int>(std::floor(fy * image->density)));
  return mask_bit(image->pages[static_cast<size_t>(image->page_of(f))], r.x + px, r.y + py);
}

// Tests a whole unit, measured from the frame's corner and not from the origin; one opaque pixel
// in it is enough.
bool ImageStore::opaque(ImageId id, int frame, int x, int y) {
  Image* image = get_mut(id);
  if (!image || x < 0 || y < 0 || x >= image->frame_width || y >= image->height) return false;
  ensure_mask(*image);
  const int f = wrap_frame(frame, image->frames);
  const RectI r = image->frame_px(f);
  const ImagePage& page = image->pages[static_cast<size_t>(image->page_of(f))];
  const float d = image->density;
  const int x0 = static_cast<int>(std::floor(x * d)), y0 = static_cast<int>(std::floor(y * d));
  // At density 1.5 unit 0 is pixel 0, and unit 1 is pixels 1 and 2. The clamp keeps at least one
  // pixel in the unit and stays inside the frame.
  const int x1 = std::clamp(static_cast<int>(std::floor((x + 1) * d)), x0 + 1, r.w);
  const int y1 = std::clamp(static_cast<int>(std::floor((y + 1) * d)), y0 + 1, r.h);
  for (int py = y0; py < y1; ++py)
    for (int px = x0; px < x1; ++px)
      if (mask_bit(page, r.x + px, r.y + py)) return true;
  return false;
}

void ImageStore::set_builtin(ImageId id) {
  if (Image* image = get_mut(id)) image->builtin = true;
}

bool ImageStore::hit_test_drawn(ImageId id, int frame, float x, float y, float xscale, float yscale,
                                float angle, float px, float py) {
  // Zero scale leaves no area to hit and would divide by zero below. Negative scales are fine: the
  // division undoes the mirroring.
  if (xscale == 0 || yscale == 0) return false;
  const float radians = angle * std::numbers::pi_v<float> / 180.0f;
  const float c = std::cos(radians), s = std::sin(radians);
  const float dx = px - x, dy = py - y;
  // Undo the counter-clockwise turn used for drawing (x' = x c + y s, y' = -x s + y c).
  const float rx = dx * c - dy * s, ry = dx * s + dy * c;
  // The turn is undone before the scale, the reverse of drawing. At 90 degrees and scale 1, a
  // point 10 above the position has dx 0, dy -10, and becomes local (10, 0).
  return hit_test(id, frame, rx / xscale, ry / yscale);
}

// Returns straight pixels at the picture's own density, so a frame of 48 units at density 2 is 96
// pixels wide.
Pixels ImageStore::read_frame(ImageId id, int frame) {
  const Pixels all = frame_texture(id, frame)->read_premultiplied();
  const RectI r = frame_rect(id, frame);
  Pixels out;
  out.width = r.w;
  out.height = r.h;
  out.rgba.resize(static_cast<size_t>(r.w) * r.h * 4);
  for (int y = 0; y < r.h; ++y) std::copy_n(all.at(r.x, r.y + y), static_cast<size_t>(r.w) * 4, out.at(0, y));
  unpremultiply(out);
  return out;
}

// Images joined by take_over() share a texture, so the same one may be told more than once.
void ImageStore::forget_textures() {
  for (Slot& s : slots_)
    if (s.image)
      for (ImagePage& page : s.image->pages)
        if (page.texture) page.texture->forget();
}

void ImageStore::restore_textures() {
  for (Slot& s : slots_) {
    if (!s.image) continue;
    Image& image = *s.image;
    // Kept pixels come first; an image that has them is filled again right away, even if it also
    // has a path.
    if (!image.kept_pixels && !image.source_path.empty()) {
      // Pictures from files come back page by page as they are drawn again.
      for (ImagePage& page : image.pages) page.texture.reset();
      continue;
    }
    // Images that reach this point were built by single_page(), so the front page is all there is.
    ImagePage& page = image.pages.front();
    Pixels pixels;
    if (image.kept_pixels) {
      // Copied, because premultiply() works in place and the kept pixels must stay straight for
      // the next restore.
      pixels = *image.kept_pixels;
    } else {
      // A canvas picture has nowhere to come back from: it comes back transparent and says so.
      log_line("gfx: image " + image.name + " lost with the GL context");
      pixels.width = page.width;
      pixels.height = page.height;
      pixels.rgba.assign(static_cast<size_t>(pixels.width) * pixels.height * 4, 0);
    }
    premultiply(pixels);
    // Fills the existing Texture object instead of making a new one, so others that share it see
    // the picture again.
    page.texture->reupload(pixels);
  }
}

// Lets go of textures that can be read from disk again; frame_texture() does so at the next draw.
// Pictures from pixels or canvases keep theirs, and masks remain, so hit tests need no reload.
void ImageStore::release_pages() {
  for (Slot& s : slots_) {
    if (!s.image || s.image->kept_pixels || s.image->source_path.empty()) continue;
    for (ImagePage& page : s.image->pages) page.texture.reset();
  }
}

size_t ImageStore::texture_bytes() const {
  std::unordered_set<const Texture*> seen;
  size_t bytes = 0;
  for (const Slot& s : slots_) {
    if (!s.image) continue;
    for (const ImagePage& page : s.image->pages) {
      // Shared textures are counted once, at 4 bytes a pixel: a page of 1024 by 512 adds 2097152
      // bytes.
      if (page.texture && seen.insert(page.texture.get()).second)
        bytes += static_cast<size_t>(page.texture->width()) * page.texture->height() * 4;
    }
  }
  return bytes;
}

}  // namespace eng::gfx
