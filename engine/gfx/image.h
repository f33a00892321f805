#pragma once
// Images: frames of equal size with an origin, a bounding box and an exact-shape mask taken from the
// alpha channel. Everything the game sees of an image is in scene units: frame size, origin, box,
// hit tests, the parts it draws. Behind that, an image has a pixel density (texture pixels per scene
// unit, 1 for most art) and one or more pages, textures holding a grid of frames, so a picture drawn
// for a sharp screen can have more pixels than units and a long strip never passes a GPU's largest
// texture. Pages a scene does not draw are not uploaded until they are.
//
// Images live in an ImageStore behind typed handles; a handle of a deleted image stays invalid forever
// (it is never reused for another image).
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/gfx/geometry.h"
#include "engine/gfx/png.h"
#include "engine/gfx/texture.h"

namespace eng::gfx {

struct ImageId {
  uint32_t slot = 0;
  uint32_t generation = 0;  // 0 only for none
  static constexpr ImageId none() { return {}; }
  constexpr bool is_none() const { return generation == 0; }
  constexpr bool operator==(const ImageId&) const = default;
};

// Opaque pixels of the image, over all frames, in scene units from a frame's top-left; inclusive edges
// as the game uses them. An image with no opaque pixel has left > right.
struct BoundingBox {
  int left = 0;
  int top = 0;
  int right = -1;
  int bottom = -1;
  constexpr bool operator==(const BoundingBox&) const = default;
};

struct ImageLoad {
  int frames = 1;              // 1 or less means one frame
  bool center_origin = false;  // origin at the centre of a frame (wins over xorigin/yorigin)
  float xorigin = 0;           // scene units
  float yorigin = 0;
  bool smooth = true;  // linear filtering when scaled (denser sets are always filtered)
  // The first page goes to the GPU while the file is read; false leaves every page for its first
  // draw (pictures that may never be shown, such as a skin's pictures for other scenes).
  bool upload_first_page = true;
};

// One texture of an image, holding `columns` x `rows` frames from its top-left.
struct ImagePage {
  std::shared_ptr<Texture> texture;  // null until the page is first needed
  std::string path;                  // its own PNG, or empty when it is cut from the image's strip
  int x = 0;                         // where it starts in that strip, in pixels
  int width = 0;                     // pixels
  int height = 0;
  // One bit per page pixel: alpha above zero.
  std::vector<uint64_t> mask;
};

struct Image {
  std::string name;
  int frames = 1;
  int frame_width = 0;  // one frame in scene units
  int height = 0;
  float density = 1;  // texture pixels per scene unit
  int frame_px_width = 0;
  int frame_px_height = 0;
  int columns = 1;  // frames side by side on a page
  int rows = 1;     // rows of frames on a page
  std::vector<ImagePage> pages;
  float xorigin = 0;  // scene units
  float yorigin = 0;
  BoundingBox bbox;
  bool builtin = false;     // built-in resources and the fallback are never freed by remove()
  bool mask_ready = false;  // false only for images made from canvases until first asked
  // Where the pages come back from: the file asked for (a strip, or the base of a denser set), and the
  // layout file of the denser set when that was loaded instead.
  std::string source_path;
  std::string layout_path;
  bool smooth = true;
  std::shared_ptr<const Pixels> kept_pixels;  // straight alpha; only for images not backed by a file

  int frames_per_page() const { return columns * rows; }
  int page_of(int frame) const { return frame / frames_per_page(); }
  // A frame's rectangle on its page, in pixels (frame in range).
  RectI frame_px(int frame) const;
};

class ImageStore {
 public:
  // Needs a current GL context (make the Display first; destroy the store before it).
  ImageStore();
  ~ImageStore();
  ImageStore(const ImageStore&) = delete;
  ImageStore& operator=(const ImageStore&) = delete;

  // The data tree holding sprites/<name>.png (defaults to the build's data tree).
  void set_data_dir(std::string dir) { data_dir_ = std::move(dir); }
  const std::string& data_dir() const { return data_dir_; }

  // Which set of a picture to load: with more than kDenseFrom pixels per scene unit on the screen, a
  // picture that comes with a sharp set (the layout `2x/<stem>.json` beside `<stem>.png`, naming its
  // pages) is loaded from it. Pictures already loaded from files follow a change at once, keeping
  // their handles.
  void prefer_density(float pixels_per_unit);
  float preferred_density() const { return preferred_density_; }
  static constexpr float kDenseFrom = 1.25f;

  // A PNG file by real filesystem path; name is what failures are reported under (the path if empty).
  // Long strips are kept as several pages. On failure: an asset miss is recorded, a log line written,
  // and none is returned.
  ImageId try_load_file(const std::string& path, const ImageLoad& load = {}, std::string name = {});
  // The same, but a failure gives the fallback image.
  ImageId load_file(const std::string& path, const ImageLoad& load = {}, std::string name = {});
  // A built-in image: sprites/<name>.png of the data tree with its optional sprites/<name>.json
  // {"frames","xorigin","yorigin"}. Loaded once and kept; a bad or missing one gives the fallback.
  // upload_now false: nothing goes to the GPU before the picture is drawn.
  ImageId resource(std::string_view name, bool upload_now = true);
  // Straight-alpha RGBA rows from the top-left (what the text-to-image service produces).
  ImageId from_pixels(const Pixels& straight, const ImageLoad& load = {}, std::string name = {});
  // A texture made on the GPU (a canvas): premultiplied contents, mask computed on first use.
  ImageId from_texture(std::shared_ptr<Texture> texture, const ImageLoad& load = {}, std::string name = {});
  // One image whose frames are every frame of the given images in order; frames are as wide and as high
  // as the largest, each placed at its frame's top-left. The origin is taken from the first image.
  ImageId merge_frames(std::span<const ImageId> images, std::string name = {});
  // Frees an image; built-in images stay. Stale handles are harmless everywhere.
  void remove(ImageId id);
  // `target` shows `source`'s pixels, frames, origin and box from now on, keeping its own id, name
  // and built-in mark, so every holder of the id and every later lookup by name sees the new art.
  // False when either is missing.
  bool take_over(ImageId target, ImageId source);
  // The built-in image `name` shows `source`'s pixels from now on: taken over when it is loaded, and
  // otherwise registered as that resource straight away, so a picture about to be replaced is never
  // read only to be thrown away. False when the name is not a resource name or source is missing.
  bool take_over_resource(std::string_view name, ImageId source);
  // Marks an image as part of the engine (fonts, shared art): remove() leaves it alone.
  void set_builtin(ImageId id);

  // The friendly placeholder drawn where art is missing.
  ImageId fallback() const { return fallback_; }
  bool is_fallback(ImageId id) const { return id == fallback_; }

  bool exists(ImageId id) const { return get(id) != nullptr; }
  const Image* get(ImageId id) const;
  // Stale handles draw as the fallback, so a frame never shows a hole where the game expects art.
  const Image& get_or_fallback(ImageId id) const;
  int frame_width(ImageId id) const;
  int height(ImageId id) const;
  int frame_count(ImageId id) const;
  float density(ImageId id) const;
  void set_origin(ImageId id, float x, float y);
  void center_origin(ImageId id);
  BoundingBox bbox(ImageId id);
  const std::string& name(ImageId id) const;
  // A frame's rectangle on its page texture, in pixels.
  RectI frame_rect(ImageId id, int frame) const;
  // The texture of the page holding a frame, uploaded now if it was not yet; the fallback's when the
  // page cannot be read back from its file.
  const std::shared_ptr<Texture>& frame_texture(ImageId id, int frame);
  // Frame numbers wrap like an animation does: frame 4 of a 3-frame image is frame 1.
  static int wrap_frame(int frame, int frames);

  // Exact shape: is the pixel under (local_x, local_y) opaque at all? Local coordinates are in frame
  // pixels relative to the image's origin (the point the image is drawn at), before scale and rotation.
  bool hit_test(ImageId id, int frame, float local_x, float local_y);
  // Is the unit square (x, y) of a frame (scene units from its top-left) opaque anywhere?
  bool opaque(ImageId id, int frame, int x, int y);
  // The same for an image drawn at (x, y) with scale and angle (degrees, counter-clockwise on screen).
  bool hit_test_drawn(ImageId id, int frame, float x, float y, float xscale, float yscale, float angle,
                      float px, float py);

  // Straight-alpha pixels of one frame, read back from its texture (frame_px size: density x units).
  Pixels read_frame(ImageId id, int frame);

  size_t count() const { return live_; }

  // GL objects after a lost context: forget every texture name, then upload everything again (pages
  // backed by files come back when they are next drawn).
  void forget_textures();
  void restore_textures();
  // Every page that can come back from its file leaves the GPU; each returns at its next draw. Called
  // between scenes, so the GPU holds what the scene being built draws, not what the last one drew.
  void release_pages();
  // Pixels held in textures now, over all pages of all images (what the GPU keeps for the art).
  size_t texture_bytes() const;

 private:
  ImageId add(Image image);
  Image* get_mut(ImageId id);
  void ensure_mask(Image& image);
  ImageId make_fallback();
  ImageId fail_load(const std::string& name, const std::string& why);
  // Reads a picture's pages, their masks and box, uploading page 0; false with the reason on failure.
  bool read_file_image(const std::string& path, const ImageLoad& load, Image& image, std::string* why);
  bool read_strip(const std::string& path, const ImageLoad& load, Image& image, std::string* why);
  bool read_layout(const std::string& layout, bool upload_first_page, Image& image, std::string* why);
  // The denser set's layout file to load for a path, or "" for the plain file.
  std::string dense_layout_for(const std::string& path) const;
  // Uploads one page from its file (or its strip).
  bool upload_page(Image& image, int page);

  struct Slot {
    uint32_t generation = 0;
    std::unique_ptr<Image> image;
  };
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_slots_;
  size_t live_ = 0;
  ImageId fallback_;
  std::unordered_map<std::string, ImageId> resources_;
  std::string data_dir_;
  int max_texture_side_ = 2048;
  float preferred_density_ = 1;
};

// Shape mask and bounding box of a one-page image at density 1 from straight or premultiplied pixels
// (alpha is the same in both).
void build_mask(const Pixels& pixels, int frames, Image& image);

// Fields of the small metadata files next to built-in art: a missing or mistyped field (a text where a
// number belongs) gives the default instead of an exception.
double number_field(const nlohmann::json& object, const char* key, double fallback);
bool bool_field(const nlohmann::json& object, const char* key, bool fallback);
std::string text_field(const nlohmann::json& object, const char* key, const std::string& fallback);
// "frames": a count no image could hold is taken as a single frame.
int frame_count_field(const nlohmann::json& object);

// A sharp set's layout file, checked: {"density", "frames", "frame": [w, h] in pixels, "columns",
// "rows", "pages": [plain .png names beside it, one per columns x rows frames]}. The frame must be a
// whole number of units; nothing past max_side pixels. Nothing, with the reason, for any other text.
struct DenseLayout {
  float density = 1;
  int frames = 1;
  int frame_px_width = 0, frame_px_height = 0;
  int frame_width = 0, height = 0;  // units
  int columns = 1, rows = 1;
  std::vector<std::string> pages;
};
std::optional<DenseLayout> parse_dense_layout(std::string_view text, int max_side,
                                              std::string* why = nullptr);

// Where the sharp set of a file lies: "a/b/pic.png" -> "a/b/2x/pic" + extension.
std::string dense_set_path(const std::string& path, std::string_view extension);

// Is a resource or font name safe to turn into a path inside the data tree? Letters, digits, '_' , '-'
// and '.', never starting with a dot: no separators, so a name can never leave sprites/ or fonts/.
bool safe_resource_name(std::string_view name);

}  // namespace eng::gfx
