#pragma once
// Images: a texture cut into a horizontal strip of equal-width frames, with an origin, a bounding box
// and an exact-shape mask taken from the alpha channel. Images live in an ImageStore behind typed
// handles; a handle of a deleted image stays invalid forever (it is never reused for another image).
#include <cstdint>
#include <memory>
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

// Opaque pixels of the image, over all frames, in frame pixels; inclusive edges as the game uses them.
// An image with no opaque pixel has left > right.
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
  float xorigin = 0;
  float yorigin = 0;
  bool smooth = true;  // linear filtering when scaled
};

struct Image {
  std::string name;
  std::shared_ptr<Texture> texture;
  int frames = 1;
  int frame_width = 0;
  int height = 0;
  float xorigin = 0;
  float yorigin = 0;
  BoundingBox bbox;
  bool builtin = false;  // built-in resources and the fallback are never freed by remove()
  // One bit per texture pixel: alpha above zero. Filled lazily for images made from canvases.
  std::vector<uint64_t> mask;
  bool mask_ready = false;
  // What is needed to make the texture again after a lost context.
  std::string source_path;
  bool smooth = true;
  std::shared_ptr<const Pixels> kept_pixels;  // straight alpha; only for images not backed by a file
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

  // A PNG file by real filesystem path; name is what failures are reported under (the path if empty).
  // On failure: an asset miss is recorded, a log line written, and none is returned.
  ImageId try_load_file(const std::string& path, const ImageLoad& load = {}, std::string name = {});
  // The same, but a failure gives the fallback image.
  ImageId load_file(const std::string& path, const ImageLoad& load = {}, std::string name = {});
  // A built-in image: sprites/<name>.png of the data tree with its optional sprites/<name>.json
  // {"frames","xorigin","yorigin"}. Loaded once and kept; a bad or missing one gives the fallback.
  ImageId resource(std::string_view name);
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
  void set_origin(ImageId id, float x, float y);
  void center_origin(ImageId id);
  BoundingBox bbox(ImageId id);
  const std::string& name(ImageId id) const;
  // A frame's rectangle inside the texture, in pixels.
  RectI frame_rect(ImageId id, int frame) const;
  // Frame numbers wrap like an animation does: frame 4 of a 3-frame image is frame 1.
  static int wrap_frame(int frame, int frames);

  // Exact shape: is the pixel under (local_x, local_y) opaque at all? Local coordinates are in frame
  // pixels relative to the image's origin (the point the image is drawn at), before scale and rotation.
  bool hit_test(ImageId id, int frame, float local_x, float local_y);
  // Is pixel (x, y) of a frame (frame pixels from its top-left) opaque at all?
  bool opaque(ImageId id, int frame, int x, int y);
  // The same for an image drawn at (x, y) with scale and angle (degrees, counter-clockwise on screen).
  bool hit_test_drawn(ImageId id, int frame, float x, float y, float xscale, float yscale, float angle,
                      float px, float py);

  // Straight-alpha pixels of one frame, read back from the texture.
  Pixels read_frame(ImageId id, int frame);

  size_t count() const { return live_; }

  // GL objects after a lost context: forget every texture name, then upload everything again.
  void forget_textures();
  void restore_textures();

 private:
  ImageId add(Image image);
  Image* get_mut(ImageId id);
  void ensure_mask(Image& image);
  ImageId make_fallback();
  ImageId fail_load(const std::string& name, const std::string& why);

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
};

// Shape mask and bounding box from straight or premultiplied pixels (alpha is the same in both).
void build_mask(const Pixels& pixels, int frames, Image& image);

// Fields of the small metadata files next to built-in art: a missing or mistyped field (a text where a
// number belongs) gives the default instead of an exception.
double number_field(const nlohmann::json& object, const char* key, double fallback);
bool bool_field(const nlohmann::json& object, const char* key, bool fallback);
std::string text_field(const nlohmann::json& object, const char* key, const std::string& fallback);
// "frames": a count no image could hold is taken as a single frame.
int frame_count_field(const nlohmann::json& object);

// Is a resource or font name safe to turn into a path inside the data tree? Letters, digits, '_' , '-'
// and '.', never starting with a dot: no separators, so a name can never leave sprites/ or fonts/.
bool safe_resource_name(std::string_view name);

}  // namespace eng::gfx
