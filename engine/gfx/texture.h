#pragma once
// A GL texture holding premultiplied RGBA8, owned by whoever keeps the pointer.
#include <memory>

#include "engine/gfx/gl.h"
#include "engine/gfx/png.h"

namespace eng::gfx {

class Texture {
 public:
  // Uploads straight-alpha pixels, premultiplying them on the way.
  static std::shared_ptr<Texture> from_pixels(const Pixels& straight, bool smooth = true);
  // Uploads pixels that are premultiplied already (read back from another texture or a canvas).
  static std::shared_ptr<Texture> from_premultiplied(const Pixels& premultiplied, bool smooth = true);
  // An empty texture (contents undefined) for render targets.
  static std::shared_ptr<Texture> blank(int width, int height, bool smooth = true);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  GLuint id() const { return id_; }
  // How many textures were deleted so far in this process (the batcher watches it, see
  // Batcher::let_go_of_textures).
  static unsigned long deletions();
  int width() const { return width_; }
  int height() const { return height_; }
  void set_repeat(bool repeat);
  // Premultiplied RGBA rows from the top-left, read through a temporary framebuffer.
  Pixels read_premultiplied() const;
  // After the GL context was lost the name is stale; the owner uploads again.
  void forget() { id_ = 0; }
  void reupload(const Pixels& premultiplied);
  // Fills `rows` rows from row y (premultiplied RGBA8, width() pixels each): a texture made by blank()
  // is filled a band at a time this way.
  void upload_rows(int y, int rows, const uint8_t* premultiplied);

 private:
  Texture() = default;
  GLuint id_ = 0;
  int width_ = 0;
  int height_ = 0;
  bool smooth_ = true;
  bool repeat_ = false;
};

void premultiply(Pixels& pixels);
// Back to straight alpha; colour under alpha 0 becomes black.
void unpremultiply(Pixels& pixels);

}  // namespace eng::gfx
