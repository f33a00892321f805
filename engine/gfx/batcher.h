#pragma once
// The sprite batcher: everything the game draws goes through here. Consecutive draws that share texture,
// blend mode, shader, clip and view are merged into one draw call. Draws are queued and submitted together
// (one vertex upload) when the target changes, a uniform is set, pixels are read or flush() is called.
//
// Colour is premultiplied throughout (textures, vertex colours, targets). Blend formulas, with s the
// source colour (premultiplied, alpha sa) and d the destination:
//   Normal    rgb = s + d (1 - sa)            a = sa + da (1 - sa)
//   Additive  rgb = s + d                     a = sa + da (1 - sa)
//   Multiply  rgb = s d + d (1 - sa)          a = sa + da (1 - sa)   (white or transparent keeps d)
//   Screen    rgb = s (1 - d) + d             a = sa + da (1 - sa)   (= s + d - s d; black keeps d)
//   Replace   rgb = s                         a = sa                 (the source is written as it is)
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/gfx/color.h"
#include "engine/gfx/display.h"
#include "engine/gfx/geometry.h"
#include "engine/gfx/gl.h"
#include "engine/gfx/image.h"
#include "engine/gfx/view.h"

namespace eng::gfx {

class Font;

enum class Blend { Normal, Additive, Multiply, Screen, Replace };

// How an image frame is placed: its origin goes to (x, y) and it is scaled, then turned by angle
// degrees (positive turns counter-clockwise on screen), then tinted (RGB multiply) and faded.
struct SpriteStyle {
  float xscale = 1;
  float yscale = 1;
  float angle = 0;
  Color tint = kWhite;
  float alpha = 1;
};

// A vertex of textured triangles (skeleton meshes): position in current view units, uv over the whole
// texture (0..1, v down), straight-alpha colour 0..1 that multiplies the texture.
struct TriVertex {
  float x = 0, y = 0;
  float u = 0, v = 0;
  float r = 1, g = 1, b = 1, a = 1;
};

struct CanvasId {
  uint32_t value = 0;
  static constexpr CanvasId none() { return {}; }
  constexpr bool is_none() const { return value == 0; }
  constexpr bool operator==(const CanvasId&) const = default;
};

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

struct TextStyle {
  HAlign halign = HAlign::Left;
  VAlign valign = VAlign::Top;
  float xscale = 1;
  float yscale = 1;
  Color color = kWhite;
  float alpha = 1;
};

struct BatchStats {
  int draw_calls = 0;
  int quads = 0;
  int triangles = 0;
};

class Batcher {
 public:
  // Needs the display's context current; keep both display and images alive longer than the batcher.
  Batcher(Display& display, ImageStore& images);
  ~Batcher();
  Batcher(const Batcher&) = delete;
  Batcher& operator=(const Batcher&) = delete;

  ImageStore& images() { return images_; }
  Display& display() { return display_; }

  // Starts a frame on the display's frame target with the identity view and normal blending.
  void begin_frame();
  // Flushes what is pending; call before present() or reading pixels.
  void flush();
  // For frames nobody will look at (headless runs between screenshots): draws and clears aimed at the
  // screen are dropped instead of rasterised, while canvases still render, so game logic that reads
  // canvas pixels sees exactly what it would see otherwise.
  void set_screen_discard(bool on) { discard_screen_ = on; }
  bool screen_discard() const { return discard_screen_; }
  const BatchStats& stats() const { return stats_; }
  void reset_stats() { stats_ = {}; }

  // Clears the whole current target (ignores view and clip). Alpha 1 is opaque.
  void clear(Color color, float alpha = 1);

  // Drivers may keep the textures of their last draw alive after those are deleted, until they draw
  // again (Mesa's does): one pixel drawn into a canvas of the batcher's own lets them go. begin_frame()
  // does it whenever textures were deleted since the last frame; the drawing state is kept.
  void let_go_of_textures();

  // ---- state
  void set_view(const View& view);
  const View& view() const { return view_; }
  // The overlay: one unit per target pixel over the whole target.
  void set_identity_view();
  void set_blend(Blend blend);
  Blend blend() const { return blend_; }
  // Only pixels inside this rectangle (in current view units) are touched; the view must be set first.
  void set_clip(const RectF& rect);
  void clear_clip();

  // ---- shaders: named GLSL ES 3.00 programs. The vertex stage may be left empty for the standard one,
  // which feeds the fragment stage with `in vec2 v_uv; in vec4 v_color; in vec2 v_world;` (v_world is
  // the position in view units; v_color is premultiplied) and expects `uniform sampler2D u_texture;` and
  // `out vec4 o_color;` (premultiplied). A vertex stage of one's own gets `in vec2 a_position, a_uv;
  // in vec4 a_color;` and `uniform vec4 u_projection;` (NDC = a_position * u_projection.xy + .zw).
  // Returns false and explains in *error when it does not compile or link.
  bool register_shader(const std::string& name, const std::string& fragment_source,
                       const std::string& vertex_source = {}, std::string* error = nullptr);
  bool has_shader(std::string_view name) const;
  // Draws after this go through the named shader until reset_shader(); unknown names draw plainly.
  void set_shader(std::string_view name);
  void reset_shader();
  // Uniforms of the current shader, by name; unknown names are ignored.
  void set_uniform(std::string_view name, float value);
  void set_uniform(std::string_view name, int value);
  void set_uniform(std::string_view name, Vec2 value);
  void set_uniform(std::string_view name, Vec3 value);
  void set_uniform(std::string_view name, Vec4 value);
  // An array of float (components 1), vec2, vec3 or vec4 elements, packed one after another.
  void set_uniform_array(std::string_view name, std::span<const float> values, int components = 1);
  // Binds an image's texture to a named sampler of the current shader, with repeat wrap.
  void set_sampler(std::string_view name, ImageId image);

  // ---- drawing
  void draw_image(ImageId image, int frame, float x, float y, const SpriteStyle& style = {});
  // A part (left, top, width, height in scene units of the frame) drawn with its top-left at (x, y),
  // then scaled and turned about that corner.
  void draw_image_part(ImageId image, int frame, const RectF& part, float x, float y,
                       const SpriteStyle& style = {});
  // A frame stretched over a rectangle (no origin, no rotation).
  void draw_image_stretched(ImageId image, int frame, const RectF& rect, Color tint = kWhite,
                            float alpha = 1);
  // Textured triangles; the whole texture of the image's page that holds `frame` is sampled (uvs over
  // that page). An empty image means untextured (white).
  void draw_triangles(ImageId texture, std::span<const TriVertex> vertices, std::span<const uint16_t> indices,
                      Blend blend = Blend::Normal, int frame = 0);
  void fill_rect(const RectF& rect, Color color, float alpha = 1);
  void stroke_rect(const RectF& rect, Color color, float alpha = 1, float width = 1);
  void fill_circle(float x, float y, float radius, Color color, float alpha = 1);
  void stroke_circle(float x, float y, float radius, Color color, float alpha = 1, float width = 1);
  void line(float x1, float y1, float x2, float y2, Color color, float alpha = 1, float width = 1);

  // ---- text (fonts: engine/gfx/font.h). Lines split at '\n'.
  void draw_text(const Font& font, std::string_view text, float x, float y, const TextStyle& style = {});
  // The built-in font, always available.
  const Font& default_font();

  // ---- canvases (render targets)
  CanvasId create_canvas(int width, int height);
  void free_canvas(CanvasId canvas);
  // False for unknown ids and for canvases the platform took away; draw into it again to remake it.
  bool canvas_exists(CanvasId canvas) const;
  // What the platform does when the GPU memory goes: contents and GL objects are gone.
  void lose_canvas(CanvasId canvas);
  int canvas_width(CanvasId canvas) const;
  int canvas_height(CanvasId canvas) const;
  // Draws go into the canvas (remade, cleared to transparent, if lost) with the identity view until
  // reset_target() returns to the frame.
  void set_target(CanvasId canvas);
  void reset_target();
  // Straight-alpha RGBA rows from the top-left pixel; empty for a missing canvas.
  Pixels read_canvas(CanvasId canvas);
  bool save_canvas_png(CanvasId canvas, const std::string& path, std::string* error = nullptr);
  // A copy of the canvas as a new image (the canvas is left as it is).
  ImageId canvas_to_image(CanvasId canvas, const ImageLoad& load = {}, std::string name = {});
  // Draws the canvas itself with its top-left at (x, y), like an image with its origin there. Nothing
  // for a missing or lost canvas, or for the canvas being drawn into.
  void draw_canvas(CanvasId canvas, float x, float y, const SpriteStyle& style = {});

 private:
  bool discarding() const { return discard_screen_ && target_.is_none(); }
  struct Vertex {
    float x, y, u, v;
    uint32_t color;  // premultiplied RGBA8, r in the lowest byte
    uint32_t slot;   // which of the segment's textures (the standard shader samples up to kTextureSlots)
  };
  static constexpr int kTextureSlots = 8;
  struct Program;
  struct CanvasData;
  struct DrawState {
    Blend blend;
    Program* program;
    View view;
    bool clip_on;
    RectF clip;
    bool operator==(const DrawState&) const = default;
  };
  // A run of indices drawn with one state: one draw call when submitted. With the standard shader it
  // may sample several textures (a slot per vertex), so interleaved images need not break the batch.
  struct Segment {
    DrawState state;
    size_t first_index;
    std::array<std::shared_ptr<Texture>, kTextureSlots> textures;
    int used = 0;
    float area = 0;  // target pixels covered, roughly
  };

  void create_gl_objects();
  void destroy_gl_objects();
  void forget_gl_objects();
  static void apply_blend(Blend blend);
  static void apply_projection(const View& view, const Program& program);
  static void apply_scissor(const DrawState& state);
  void bind_program(const Program& program);
  // area: roughly how much of the target the draw covers, in view units squared.
  void prepare(const std::shared_ptr<Texture>& texture, size_t vertex_count, float area);
  void push_quad(const Vec2 corners[4], float u0, float v0, float u1, float v1, uint32_t color);
  void push_sprite(const std::shared_ptr<Texture>& texture, float density, const RectF& src, float left,
                   float top, float x, float y, const SpriteStyle& style);
  Program* current_program();
  void bind_for_uniform();
  GLint uniform_location(std::string_view name);
  void make_canvas_objects(CanvasData& canvas);
  void bind_target();

  Display& display_;
  ImageStore& images_;
  int context_listener_ = 0;

  struct Buffers {
    GLuint vao = 0, vbo = 0, ibo = 0;
    size_t vbo_bytes = 0, ibo_bytes = 0;
  };
  std::array<Buffers, 4> ring_{};
  size_t ring_at_ = 0;
  std::shared_ptr<Texture> white_;
  // Everything drawn since the last submission: one vertex upload, then one draw call per segment.
  std::vector<Vertex> vertices_;
  std::vector<uint32_t> indices_;
  std::vector<Segment> segments_;
  bool discard_screen_ = false;
  bool state_changed_ = true;
  uint32_t slot_ = 0;  // slot of the texture chosen by the last prepare()

  std::map<std::string, std::unique_ptr<Program>, std::less<>> programs_;
  std::unique_ptr<Program> default_program_;
  std::unique_ptr<Program> multi_program_;
  Program* program_ = nullptr;  // null: the default

  View view_;
  Blend blend_ = Blend::Normal;
  bool clip_on_ = false;
  RectF clip_;
  CanvasId target_;
  std::map<uint32_t, std::unique_ptr<CanvasData>> canvases_;
  uint32_t next_canvas_ = 1;
  std::unique_ptr<Font> default_font_;
  CanvasId release_canvas_;  // for let_go_of_textures
  unsigned long deletions_seen_ = 0;
  BatchStats stats_;
};

// Packs a colour and opacity as a premultiplied vertex colour.
uint32_t premultiplied_rgba(Color color, float alpha);

}  // namespace eng::gfx
