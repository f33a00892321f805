/*
 * Gives the language rooms their drawing helpers on top of the running engine. batcher() and
 * images() look the engine up on each call and return null when there is none, and the other
 * helpers check for that and do nothing or return an empty id. Images made by text_image stay in
 * the store until free_image removes them.
 */
#include "languages/lang_art.h"

#include "core/game.h"
#include "core/touch.h"
#include "engine/app/engine.h"
#include "engine/io/log.h"
#include "languages/lang_services.h"

namespace lang {
namespace {
constexpr const char* kGreyShader = "shd_lang_grey";
// Opaque black comes out at 0.1 and opaque white at 0.95, which softens the contrast. The lift is
// scaled by alpha, so a clear black pixel stays at 0.
constexpr const char* kGreyFragment = R"(#version 300 es
precision mediump float;
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
out vec4 o_color;
void main() {
  vec4 t = texture(u_texture, v_uv);
  float g = dot(t.rgb, vec3(0.299, 0.587, 0.114));
  o_color = vec4(vec3(g * 0.85 + 0.1 * t.a), t.a) * v_color;
}
)";
}  // namespace

eng::gfx::Batcher* batcher() {
  return game::has_engine() ? game::engine().batcher() : nullptr;
}

eng::gfx::ImageStore* images() {
  return game::has_engine() ? game::engine().images() : nullptr;
}

eng::gfx::ImageId sprite(const std::string& name) {
  auto* store = images();
  return store ? store->resource(name) : eng::gfx::ImageId{};
}

eng::gfx::ImageId text_image(const std::string& text, double font_size, int style, int wrap_width) {
  auto* store = images();
  if (!store) return {};
  auto t = text_renderer().render(text, font_size, style, wrap_width);
  // The pixel buffer must hold four bytes for each pixel: a 10 by 4 bitmap needs 160. An empty or
  // mismatched one gives no image.
  if (t.bitmap.width <= 0 || t.bitmap.height <= 0 ||
      t.bitmap.rgba.size() != static_cast<size_t>(t.bitmap.width) * t.bitmap.height * 4)
    return {};
  eng::gfx::Pixels pixels{t.bitmap.width, t.bitmap.height, std::move(t.bitmap.rgba)};
  eng::gfx::ImageLoad load;
  load.xorigin = static_cast<float>(t.origin_x);
  load.yorigin = static_cast<float>(t.origin_y);
  return store->from_pixels(pixels, load, "text");
}

void free_image(eng::gfx::ImageId& id) {
  if (auto* store = images(); store && !id.is_none()) store->remove(id);
  // Clearing the caller's id makes a second call harmless.
  id = {};
}

void draw_grey(eng::gfx::ImageId image, int frame, float x, float y, const eng::gfx::SpriteStyle& style) {
  auto* b = batcher();
  if (!b) return;
  if (!b->has_shader(kGreyShader)) {
    std::string error;
    if (!b->register_shader(kGreyShader, kGreyFragment, {}, &error))
      eng::log_line("grey flags: the shader does not build: " + error);
  }
  b->set_shader(kGreyShader);
  b->draw_image(image, frame, x, y, style);
  // Without the reset, whatever the batcher draws next would come out grey too.
  b->reset_shader();
}

}  // namespace lang
