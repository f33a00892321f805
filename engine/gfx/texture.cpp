/*
 * Keeps images in GL textures as premultiplied RGBA8 and converts between straight and
 * premultiplied alpha on the CPU. The factories all end in reupload(), which creates the GL name
 * when there is none, allocates the storage and sets filter and wrap from the remembered flags.
 * Uploads and parameter changes leave the texture bound to GL_TEXTURE_2D, so callers cannot count
 * on their earlier binding.
 */
#include "engine/gfx/texture.h"

#include "engine/gfx/display.h"

#include <algorithm>

namespace eng::gfx {

// Adding 127 before the division rounds to nearest: colour 200 under alpha 128 gives 25727 / 255 =
// 100. Opaque pixels would not change and are skipped.
void premultiply(Pixels& pixels) {
  for (size_t i = 0; i < pixels.rgba.size(); i += 4) {
    const unsigned a = pixels.rgba[i + 3];
    if (a == 255) continue;
    for (int c = 0; c < 3; ++c)
      pixels.rgba[i + c] = static_cast<uint8_t>((pixels.rgba[i + c] * a + 127) / 255);
  }
}

// Rounding loses a little on the way back: 100 under alpha 128 gives 25564 / 128 = 199, not the
// original 200. The cap matters for a colour above its alpha, where 200 under 100 would come to
// 510.
void unpremultiply(Pixels& pixels) {
  for (size_t i = 0; i < pixels.rgba.size(); i += 4) {
    const unsigned a = pixels.rgba[i + 3];
    if (a == 255) continue;
    for (int c = 0; c < 3; ++c)
      pixels.rgba[i + c] =
          a == 0 ? 0 : static_cast<uint8_t>(std::min(255u, (pixels.rgba[i + c] * 255u + a / 2) / a));
  }
}

namespace {

void apply_parameters(bool smooth, bool repeat) {
  const GLint filter = smooth ? GL_LINEAR : GL_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

}  // namespace

std::shared_ptr<Texture> Texture::from_pixels(const Pixels& straight, bool smooth) {
  Pixels copy = straight;
  premultiply(copy);
  return from_premultiplied(copy, smooth);
}

std::shared_ptr<Texture> Texture::from_premultiplied(const Pixels& premultiplied, bool smooth) {
  std::shared_ptr<Texture> texture(new Texture());
  texture->smooth_ = smooth;
  texture->reupload(premultiplied);
  return texture;
}

std::shared_ptr<Texture> Texture::blank(int width, int height, bool smooth) {
  Pixels none;
  none.width = width;
  none.height = height;
  std::shared_ptr<Texture> texture(new Texture());
  // Set before reupload(), which reads it to choose the filter.
  texture->smooth_ = smooth;
  texture->reupload(none);
  return texture;
}

void Texture::reupload(const Pixels& premultiplied) {
  width_ = premultiplied.width;
  height_ = premultiplied.height;
  // The name is 0 on the first upload and after forget(); otherwise the same name gets new
  // storage, so id() stays valid for its users.
  if (!id_) glGenTextures(1, &id_);
  glBindTexture(GL_TEXTURE_2D, id_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               premultiplied.rgba.empty() ? nullptr : premultiplied.rgba.data());
  apply_parameters(smooth_, repeat_);
}

void Texture::upload_rows(int y, int rows, const uint8_t* premultiplied) {
  // A band that does not fit is dropped whole, not clipped: with height 4, y 3 and rows 2 upload
  // nothing.
  if (rows <= 0 || y < 0 || y + rows > height_) return;
  glBindTexture(GL_TEXTURE_2D, id_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, width_, rows, GL_RGBA, GL_UNSIGNED_BYTE, premultiplied);
}

namespace {
unsigned long g_deletions = 0;  // textures live on the frame loop's thread only
}  // namespace

unsigned long Texture::deletions() {
  return g_deletions;
}

Texture::~Texture() {
  // After forget() the name is 0, so nothing is deleted or counted.
  if (id_) {
    glDeleteTextures(1, &id_);
    ++g_deletions;
  }
}

void Texture::set_repeat(bool repeat) {
  if (repeat == repeat_) return;
  repeat_ = repeat;
  glBindTexture(GL_TEXTURE_2D, id_);
  apply_parameters(smooth_, repeat_);
}

Pixels Texture::read_premultiplied() const {
  GLint previous = 0;
  // The caller's framebuffer binding is saved here and put back after the read, so reading in the
  // middle of drawing does not redirect later draws.
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  GLuint fbo = 0;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, id_, 0);
  Pixels pixels = read_framebuffer(fbo, width_, height_, false);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  glDeleteFramebuffers(1, &fbo);
  return pixels;
}

}  // namespace eng::gfx
