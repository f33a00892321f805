#include "engine/gfx/image.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>

#include <nlohmann/json.hpp>

#include "engine/io/log.h"
#include "engine/io/records.h"

namespace eng::gfx {

namespace {

// The placeholder: a pale lilac rounded tile with a white rim and a calm smile, so a missing picture
// reads as "something goes here" instead of a glitch.
Pixels fallback_pixels() {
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
      const float box =
          std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - 12;
      const float tile = coverage(box);
      const float rim = coverage(std::abs(box + 2.5f) - 2.0f);
      float r = 200, g = 180, b = 235;
      const auto mix = [&](float cr, float cg, float cb, float t) {
        r += (cr - r) * t, g += (cg - g) * t, b += (cb - b) * t;
      };
      mix(255, 255, 255, rim);
      const float eye = std::min(std::hypot(fx + 9, fy + 6), std::hypot(fx - 9, fy + 6)) - 4;
      mix(90, 60, 130, coverage(eye));
      const float smile_ring = std::abs(std::hypot(fx, fy - 1) - 13) - 1.8f;
      const float smile = fy > 5 ? smile_ring : 100.0f;
      mix(90, 60, 130, coverage(smile));
      uint8_t* px = p.at(x, y);
      px[0] = static_cast<uint8_t>(r);
      px[1] = static_cast<uint8_t>(g);
      px[2] = static_cast<uint8_t>(b);
      px[3] = static_cast<uint8_t>(std::lround(tile * 255));
    }
  }
  return p;
}

void apply_origin(Image& image, const ImageLoad& load) {
  if (load.center_origin) {
    image.xorigin = image.frame_width / 2.0f;
    image.yorigin = image.height / 2.0f;
  } else {
    image.xorigin = load.xorigin;
    image.yorigin = load.yorigin;
  }
}

// The frame count must already be checked against the width.
Image image_from_straight(const Pixels& pixels, const ImageLoad& load, std::string name) {
  Image image;
  image.name = std::move(name);
  image.smooth = load.smooth;
  image.texture = Texture::from_pixels(pixels, load.smooth);
  image.frames = std::max(1, load.frames);
  image.frame_width = pixels.width / image.frames;
  image.height = pixels.height;
  apply_origin(image, load);
  build_mask(pixels, image.frames, image);
  return image;
}

bool mask_bit(const Image& image, int x, int y) {
  const size_t bit = static_cast<size_t>(y) * image.texture->width() + x;
  return (image.mask[bit / 64] >> (bit % 64)) & 1u;
}

}  // namespace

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
  return frames >= 1 && frames <= kMaxImageSide ? static_cast<int>(frames) : 1;
}

bool safe_resource_name(std::string_view name) {
  if (name.empty() || name.size() > 128 || name.front() == '.') return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.';
  });
}

void build_mask(const Pixels& pixels, int frames, Image& image) {
  const size_t count = static_cast<size_t>(pixels.width) * pixels.height;
  image.mask.assign((count + 63) / 64, 0);
  BoundingBox box{image.frame_width, image.height, -1, -1};
  for (int y = 0; y < pixels.height; ++y) {
    for (int x = 0; x < pixels.width; ++x) {
      if (pixels.at(x, y)[3] == 0) continue;
      const size_t bit = static_cast<size_t>(y) * pixels.width + x;
      image.mask[bit / 64] |= uint64_t{1} << (bit % 64);
      const int fx = image.frame_width > 0 ? x % image.frame_width : x;
      if (x >= image.frame_width * frames) continue;
      box.left = std::min(box.left, fx);
      box.right = std::max(box.right, fx);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
    }
  }
  if (box.right < 0) box = BoundingBox{};
  image.bbox = box;
  image.mask_ready = true;
}

ImageStore::ImageStore() : data_dir_(DINDOLO_DATA_DIR) {
  GLint max_side = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_side);
  // ES 3.0 promises 2048; phones commonly give 4096 or more.
  max_texture_side_ = std::max(2048, static_cast<int>(max_side));
  fallback_ = make_fallback();
}

ImageStore::~ImageStore() = default;

ImageId ImageStore::make_fallback() {
  Pixels pixels = fallback_pixels();
  Image image;
  image.name = "fallback";
  image.texture = Texture::from_pixels(pixels);
  image.frame_width = pixels.width;
  image.height = pixels.height;
  image.xorigin = pixels.width / 2.0f;
  image.yorigin = pixels.height / 2.0f;
  image.builtin = true;
  build_mask(pixels, 1, image);
  image.kept_pixels = std::make_shared<Pixels>(std::move(pixels));
  return add(std::move(image));
}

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
  s.generation = s.generation + 1;
  if (s.generation == 0) s.generation = 1;
  s.image = std::make_unique<Image>(std::move(image));
  ++live_;
  return ImageId{slot, s.generation};
}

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

ImageId ImageStore::fail_load(const std::string& name, const std::string& why) {
  log_line("gfx: cannot load image " + name + ": " + why);
  records::asset_miss("image", name);
  return ImageId::none();
}

ImageId ImageStore::try_load_file(const std::string& path, const ImageLoad& load, std::string name) {
  if (name.empty()) name = path;
  Pixels pixels;
  std::string error;
  if (!load_png(path, &pixels, &error)) return fail_load(name, error);
  const int frames = std::max(1, load.frames);
  if (frames > pixels.width) return fail_load(name, "more frames than pixels");
  if (std::max(pixels.width, pixels.height) > max_texture_side_)
    return fail_load(name, "larger than this GPU's textures (" + std::to_string(max_texture_side_) + " px)");
  Image image = image_from_straight(pixels, load, std::move(name));
  image.source_path = path;
  return add(std::move(image));
}

ImageId ImageStore::load_file(const std::string& path, const ImageLoad& load, std::string name) {
  const ImageId id = try_load_file(path, load, std::move(name));
  return id.is_none() ? fallback_ : id;
}

ImageId ImageStore::resource(std::string_view name) {
  const std::string key(name);
  if (auto it = resources_.find(key); it != resources_.end()) return it->second;
  ImageId id = ImageId::none();
  if (!safe_resource_name(name)) {
    fail_load(key, "not a resource name");
  } else {
    const std::string base = data_dir_ + "/sprites/" + key;
    ImageLoad load;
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
    if (Image* image = get_mut(id)) image->builtin = true;
  }
  // A miss is remembered too: the next draw must not hit the disk again every frame.
  if (id.is_none()) id = fallback_;
  resources_[key] = id;
  return id;
}

ImageId ImageStore::from_pixels(const Pixels& straight, const ImageLoad& load, std::string name) {
  const int frames = std::max(1, load.frames);
  if (straight.empty() || straight.rgba.size() != static_cast<size_t>(straight.width) * straight.height * 4 ||
      frames > straight.width || std::max(straight.width, straight.height) > max_texture_side_) {
    log_line("gfx: bad pixels for image " + name);
    return ImageId::none();
  }
  Image image = image_from_straight(straight, load, std::move(name));
  image.kept_pixels = std::make_shared<Pixels>(straight);
  return add(std::move(image));
}

ImageId ImageStore::from_texture(std::shared_ptr<Texture> texture, const ImageLoad& load, std::string name) {
  if (!texture) return ImageId::none();
  const int frames = std::clamp(load.frames, 1, std::max(1, texture->width()));
  Image image;
  image.name = std::move(name);
  image.frames = frames;
  image.frame_width = texture->width() / frames;
  image.height = texture->height();
  image.texture = std::move(texture);
  apply_origin(image, load);
  return add(std::move(image));
}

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

ImageId ImageStore::merge_frames(std::span<const ImageId> images, std::string name) {
  int fw = 0, fh = 0, total = 0;
  for (ImageId id : images) {
    const Image* image = get(id);
    if (!image) continue;
    fw = std::max(fw, image->frame_width);
    fh = std::max(fh, image->height);
    total += image->frames;
  }
  if (total == 0 || fw == 0 || fh == 0) return ImageId::none();
  Pixels strip;
  strip.width = fw * total;
  strip.height = fh;
  strip.rgba.assign(static_cast<size_t>(strip.width) * fh * 4, 0);
  int at = 0;
  const Image* first = nullptr;
  for (ImageId id : images) {
    const Image* image = get(id);
    if (!image) continue;
    if (!first) first = image;
    const Pixels source = image->texture->read_premultiplied();
    for (int f = 0; f < image->frames; ++f, ++at) {
      for (int y = 0; y < image->height; ++y) {
        const uint8_t* from = source.at(f * image->frame_width, y);
        std::copy(from, from + image->frame_width * 4, strip.at(at * fw, y));
      }
    }
  }
  Image merged;
  merged.name = std::move(name);
  merged.texture = Texture::from_premultiplied(strip);
  merged.frames = total;
  merged.frame_width = fw;
  merged.height = fh;
  merged.xorigin = first->xorigin;
  merged.yorigin = first->yorigin;
  build_mask(strip, total, merged);
  // Keep straight pixels so a lost context can rebuild it.
  auto kept = std::make_shared<Pixels>(strip);
  unpremultiply(*kept);
  merged.kept_pixels = std::move(kept);
  return add(std::move(merged));
}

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

void ImageStore::set_origin(ImageId id, float x, float y) {
  if (Image* image = get_mut(id); image && !is_fallback(id)) image->xorigin = x, image->yorigin = y;
}

void ImageStore::center_origin(ImageId id) {
  if (Image* image = get_mut(id); image && !is_fallback(id))
    image->xorigin = image->frame_width / 2.0f, image->yorigin = image->height / 2.0f;
}

void ImageStore::ensure_mask(Image& image) {
  if (image.mask_ready) return;
  build_mask(image.texture->read_premultiplied(), image.frames, image);
}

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
  return ((frame % frames) + frames) % frames;
}

RectI ImageStore::frame_rect(ImageId id, int frame) const {
  const Image& image = get_or_fallback(id);
  return RectI{wrap_frame(frame, image.frames) * image.frame_width, 0, image.frame_width, image.height};
}

bool ImageStore::hit_test(ImageId id, int frame, float local_x, float local_y) {
  Image* image = get_mut(id);
  if (!image) return false;
  ensure_mask(*image);
  const float fx = std::floor(local_x + image->xorigin), fy = std::floor(local_y + image->yorigin);
  if (fx < 0 || fy < 0 || fx >= image->frame_width || fy >= image->height) return false;
  return opaque(id, frame, static_cast<int>(fx), static_cast<int>(fy));
}

bool ImageStore::opaque(ImageId id, int frame, int x, int y) {
  Image* image = get_mut(id);
  if (!image || x < 0 || y < 0 || x >= image->frame_width || y >= image->height) return false;
  ensure_mask(*image);
  return mask_bit(*image, wrap_frame(frame, image->frames) * image->frame_width + x, y);
}

void ImageStore::set_builtin(ImageId id) {
  if (Image* image = get_mut(id)) image->builtin = true;
}

bool ImageStore::hit_test_drawn(ImageId id, int frame, float x, float y, float xscale, float yscale,
                                float angle, float px, float py) {
  if (xscale == 0 || yscale == 0) return false;
  const float radians = angle * std::numbers::pi_v<float> / 180.0f;
  const float c = std::cos(radians), s = std::sin(radians);
  const float dx = px - x, dy = py - y;
  // Undo the counter-clockwise turn used for drawing (x' = x c + y s, y' = -x s + y c).
  const float rx = dx * c - dy * s, ry = dx * s + dy * c;
  return hit_test(id, frame, rx / xscale, ry / yscale);
}

Pixels ImageStore::read_frame(ImageId id, int frame) {
  const Image& image = get_or_fallback(id);
  const Pixels all = image.texture->read_premultiplied();
  const RectI r = frame_rect(id, frame);
  Pixels out;
  out.width = r.w;
  out.height = r.h;
  out.rgba.resize(static_cast<size_t>(r.w) * r.h * 4);
  for (int y = 0; y < r.h; ++y) std::copy_n(all.at(r.x, y), static_cast<size_t>(r.w) * 4, out.at(0, y));
  unpremultiply(out);
  return out;
}

void ImageStore::forget_textures() {
  for (Slot& s : slots_)
    if (s.image) s.image->texture->forget();
}

void ImageStore::restore_textures() {
  for (Slot& s : slots_) {
    if (!s.image) continue;
    Image& image = *s.image;
    Pixels pixels;
    std::string error;
    if (image.kept_pixels) {
      pixels = *image.kept_pixels;
    } else if (image.source_path.empty() || !load_png(image.source_path, &pixels, &error)) {
      // A canvas picture has nowhere to come back from: it comes back transparent and says so.
      log_line("gfx: image " + image.name + " lost with the GL context");
      pixels.width = image.texture->width();
      pixels.height = image.texture->height();
      pixels.rgba.assign(static_cast<size_t>(pixels.width) * pixels.height * 4, 0);
    }
    premultiply(pixels);
    image.texture->reupload(pixels);
  }
}

}  // namespace eng::gfx
