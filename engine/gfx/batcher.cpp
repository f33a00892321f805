/*
 * Queues textured triangles from many drawing calls and submits them to OpenGL ES in batches.
 * Drawing goes through prepare(), which picks the segment and texture slot, and then appends to
 * vertices_ and indices_; flush() uploads both and draws segment by segment. Setters of view,
 * blend and clip just mark the state as changed, while calls that change the target, the shader or
 * its inputs flush first, so that queued geometry is drawn with the old ones. After a lost GL
 * context the handles are forgotten and made anew; canvases keep their size but not their picture.
 */
#include "engine/gfx/batcher.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/gfx/font.h"
#include "engine/io/log.h"

namespace eng::gfx {

namespace {

// Past this many queued vertices the queue is submitted, to bound its memory.
constexpr size_t kMaxVertices = size_t{1} << 20;
// Target pixels past which a run is worth its own draw call rather than the multi-texture shader's
// dearer pixels (about one draw call's cost in pixels on the software rasteriser).
constexpr float kSplitArea = 4096;

// u_projection holds a scale in xy and an offset in zw, filled in by apply_projection(). v_world
// passes on the scene position, which the two fragment shaders below do not read but a registered
// one can.
const char* kDefaultVertex = R"(#version 300 es
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in int a_slot;
uniform vec4 u_projection;
out vec2 v_uv;
out vec4 v_color;
out vec2 v_world;
flat out int v_slot;
void main() {
  v_uv = a_uv;
  v_slot = a_slot;
  v_color = a_color;
  v_world = a_position;
  gl_Position = vec4(a_position * u_projection.xy + u_projection.zw, 0.0, 1.0);
}
)";

const char* kDefaultFragment = R"(#version 300 es
precision mediump float;
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
out vec4 o_color;
void main() { o_color = texture(u_texture, v_uv) * v_color; }
)";

// For runs that interleave images. Sampler arrays take only constant indices in ES 3.0, hence the
// branches; a software rasteriser pays for them per pixel, so runs of one image use the plain shader.
const char* kMultiFragment = R"(#version 300 es
precision mediump float;
in vec2 v_uv;
in vec4 v_color;
flat in int v_slot;
uniform sampler2D u_textures[8];
out vec4 o_color;
vec4 pick() {
  if (v_slot < 4) {
    if (v_slot < 2) {
      if (v_slot == 0) return texture(u_textures[0], v_uv);
      return texture(u_textures[1], v_uv);
    }
    if (v_slot == 2) return texture(u_textures[2], v_uv);
    return texture(u_textures[3], v_uv);
  }
  if (v_slot < 6) {
    if (v_slot == 4) return texture(u_textures[4], v_uv);
    return texture(u_textures[5], v_uv);
  }
  if (v_slot == 6) return texture(u_textures[6], v_uv);
  return texture(u_textures[7], v_uv);
}
void main() { o_color = pick() * v_color; }
)";

// Returns 0 on failure and puts the driver's log, cut to the buffer, into error, which may be
// null. The failed shader object is deleted here, so the caller has nothing to release.
GLuint compile(GLenum stage, const std::string& source, std::string* error) {
  GLuint shader = glCreateShader(stage);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    if (error) *error = std::string(stage == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + log;
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

GLuint link(const std::string& vertex, const std::string& fragment, std::string* error) {
  const GLuint vs = compile(GL_VERTEX_SHADER, vertex, error);
  if (!vs) return 0;
  const GLuint fs = compile(GL_FRAGMENT_SHADER, fragment, error);
  if (!fs) {
    glDeleteShader(vs);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  // All programs share the vertex arrays set up in create_gl_objects(), so a vertex shader without
  // layout qualifiers needs these same locations. They take effect at link time, hence before
  // glLinkProgram().
  glBindAttribLocation(program, 0, "a_position");
  glBindAttribLocation(program, 1, "a_uv");
  glBindAttribLocation(program, 2, "a_color");
  glBindAttribLocation(program, 3, "a_slot");
  glLinkProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    if (error) *error = std::string("link: ") + log;
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

// Turns a point counter-clockwise on screen with y down: for 90 degrees, c = 0 and s = 1 take (1,
// 0) to (0, -1), which is up.
Vec2 turn(float lx, float ly, float c, float s) {
  return {lx * c + ly * s, -lx * s + ly * c};
}

}  // namespace

uint32_t premultiplied_rgba(Color color, float alpha) {
  const uint32_t a = static_cast<uint32_t>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255.0f));
  // Adding 127 before the division rounds to the nearest value. White at alpha 0.5 gives a = 128
  // and (255 * 128 + 127) / 255 = 128 for each channel.
  const uint32_t r = (color.r * a + 127) / 255, g = (color.g * a + 127) / 255, b = (color.b * a + 127) / 255;
  // Red sits in the lowest byte, so a little-endian machine stores r, g, b, a, the order in which
  // the colour attribute reads the bytes.
  return r | (g << 8) | (b << 16) | (a << 24);
}

// Keeps its sources so that it can be built again after a context loss. program_ and the queued
// segments point at a Program by address, so the queue must be flushed before one is destroyed.
struct Batcher::Program {
  std::string vertex_source;
  std::string fragment_source;
  GLuint id = 0;
  GLint projection = -1;
  GLint texture = -1;
  std::map<std::string, GLint, std::less<>> locations;
  // Extra samplers: texture unit (from 1) and the image whose texture it holds.
  std::map<std::string, std::pair<int, std::shared_ptr<Texture>>, std::less<>> samplers;

  // Overwrites id without deleting an earlier program. It is called on a new Program or after
  // forget_gl_objects() has zeroed the id.
  bool build(std::string* error) {
    id = link(vertex_source, fragment_source, error);
    if (!id) return false;
    projection = glGetUniformLocation(id, "u_projection");
    texture = glGetUniformLocation(id, "u_texture");
    // Locations belong to one linked program, so those cached from an earlier build no longer
    // hold.
    locations.clear();
    // glUniform calls write to the program in use, so this one must be current before its sampler
    // units are set.
    glUseProgram(id);
    if (texture >= 0) glUniform1i(texture, 0);
    if (const GLint slots = glGetUniformLocation(id, "u_textures"); slots >= 0) {
      GLint units[kTextureSlots];
      for (int i = 0; i < kTextureSlots; ++i) units[i] = i;
      glUniform1iv(slots, kTextureSlots, units);
    }
    // Samplers survive a rebuild: their names and units stay in the map and are told to the new
    // program here.
    for (auto& [name, sampler] : samplers) glUniform1i(glGetUniformLocation(id, name.c_str()), sampler.first);
    return true;
  }
};

// lost means that the texture and framebuffer are gone while the size remains, which is enough for
// make_canvas_objects() to make an empty canvas in its place.
struct Batcher::CanvasData {
  int width = 0;
  int height = 0;
  std::shared_ptr<Texture> texture;
  GLuint fbo = 0;
  bool lost = false;
};

Batcher::Batcher(Display& display, ImageStore& images) : display_(display), images_(images) {
  default_program_ = std::make_unique<Program>();
  default_program_->vertex_source = kDefaultVertex;
  default_program_->fragment_source = kDefaultFragment;
  multi_program_ = std::make_unique<Program>();
  multi_program_->vertex_source = kDefaultVertex;
  multi_program_->fragment_source = kMultiFragment;
  create_gl_objects();
  vertices_.reserve(4096);
  indices_.reserve(6144);
  view_ = View::identity(static_cast<float>(display.width()), static_cast<float>(display.height()));
  context_listener_ = display_.add_context_listener(
      [this] {
        // The old context's handles are dead, so nothing is deleted through GL. The queue is
        // dropped as well, since its segments refer to textures of that context.
        vertices_.clear();
        indices_.clear();
        segments_.clear();
        forget_gl_objects();
        images_.forget_textures();
      },
      [this] {
        create_gl_objects();
        images_.restore_textures();
      });
}

Batcher::~Batcher() {
  // The listeners capture this, so they are removed before the members they use go away.
  display_.remove_context_listener(context_listener_);
  default_font_.reset();
  destroy_gl_objects();
}

void Batcher::create_gl_objects() {
  std::string error;
  if (!default_program_->build(&error)) log_line("gfx: the standard shader does not build: " + error);
  if (!multi_program_->build(&error)) log_line("gfx: the multi-texture shader does not build: " + error);
  for (auto& [name, program] : programs_)
    if (!program->build(&error)) log_line("gfx: shader " + name + " does not rebuild: " + error);
  // A vertex array records the attribute layout and its index buffer, so binding it in flush()
  // brings back both. The byte counts of 0 make upload() allocate storage on first use.
  for (Buffers& set : ring_) {
    glGenVertexArrays(1, &set.vao);
    glGenBuffers(1, &set.vbo);
    glGenBuffers(1, &set.ibo);
    set.vbo_bytes = set.ibo_bytes = 0;
    glBindVertexArray(set.vao);
    glBindBuffer(GL_ARRAY_BUFFER, set.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, set.ibo);
    for (GLuint attribute = 0; attribute < 4; ++attribute) glEnableVertexAttribArray(attribute);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, x)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, u)));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, color)));
    // The shader reads an int: WebGL accepts only a signed type for it (the slots are 0..7 either way).
    glVertexAttribIPointer(3, 1, GL_BYTE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, slot)));
  }
  glBindVertexArray(0);
  Pixels white;
  white.width = white.height = 1;
  // Plain shapes are drawn with this one white pixel, so they use the same shader as sprites:
  // white times the vertex colour. It also stands in for sampler images that are missing.
  white.rgba = {255, 255, 255, 255};
  white_ = Texture::from_premultiplied(white, false);
  for (auto& [id, canvas] : canvases_) canvas->lost = true;
}

// Deletes the objects while their context still exists, then zeroes the handles through
// forget_gl_objects(), so no stale id is left behind.
void Batcher::destroy_gl_objects() {
  for (auto& [id, canvas] : canvases_)
    if (canvas->fbo) glDeleteFramebuffers(1, &canvas->fbo);
  canvases_.clear();
  for (auto& [name, program] : programs_)
    if (program->id) glDeleteProgram(program->id);
  if (default_program_->id) glDeleteProgram(default_program_->id);
  if (multi_program_->id) glDeleteProgram(multi_program_->id);
  for (Buffers& set : ring_) {
    if (set.vao) glDeleteVertexArrays(1, &set.vao);
    if (set.vbo) glDeleteBuffers(1, &set.vbo);
    if (set.ibo) glDeleteBuffers(1, &set.ibo);
  }
  white_.reset();
  forget_gl_objects();
}

// Makes no delete calls to GL itself, for handles that died with their context or were deleted
// just before. Canvas textures are told to forget() before the canvas lets go of them.
void Batcher::forget_gl_objects() {
  for (Buffers& set : ring_) set = Buffers{};
  if (white_) white_->forget();
  default_program_->id = 0;
  multi_program_->id = 0;
  for (auto& [name, program] : programs_) program->id = 0;
  for (auto& [id, canvas] : canvases_) {
    canvas->fbo = 0;
    if (canvas->texture) canvas->texture->forget();
    canvas->texture.reset();
    canvas->lost = true;
  }
}

// ---- frame and state

void Batcher::begin_frame() {
  // What is still queued belongs to the previous target and state, so it goes out before these are
  // reset.
  flush();
  if (Texture::deletions() != deletions_seen_) let_go_of_textures();
  target_ = CanvasId::none();
  program_ = nullptr;
  blend_ = Blend::Normal;
  clip_on_ = false;
  set_identity_view();
}

void Batcher::clear(Color color, float alpha) {
  // Earlier drawing is sent first, so that it ends up under the clear and not on top of it.
  flush();
  if (discarding()) return;
  bind_target();
  // glClear() obeys the scissor, and a clip left from the last flush would limit it to that
  // rectangle. The next flush sets the scissor again from its first segment.
  glDisable(GL_SCISSOR_TEST);
  const float a = std::clamp(alpha, 0.0f, 1.0f);
  glClearColor(color.r / 255.0f * a, color.g / 255.0f * a, color.b / 255.0f * a, a);
  glClear(GL_COLOR_BUFFER_BIT);
}

// Does not flush: prepare() compares the whole state later, so changing the view and putting it
// back before the next draw costs no extra segment.
void Batcher::set_view(const View& view) {
  view_ = view;
  state_changed_ = true;
}

void Batcher::set_identity_view() {
  const float w = static_cast<float>(target_.is_none() ? display_.width() : canvas_width(target_));
  const float h = static_cast<float>(target_.is_none() ? display_.height() : canvas_height(target_));
  set_view(View::identity(w, h));
}

void Batcher::set_blend(Blend blend) {
  blend_ = blend;
  state_changed_ = true;
}

void Batcher::set_clip(const RectF& rect) {
  clip_on_ = true;
  clip_ = rect;
  state_changed_ = true;
}

void Batcher::clear_clip() {
  clip_on_ = false;
  state_changed_ = true;
}

// Falls back to the screen when target_ is none or names no canvas in the map.
void Batcher::bind_target() {
  if (!target_.is_none()) {
    auto it = canvases_.find(target_.value);
    if (it != canvases_.end()) {
      // Lost while it was the target: made again here, so the draws never spill onto the screen.
      if (it->second->lost)
        make_canvas_objects(*it->second);
      else
        glBindFramebuffer(GL_FRAMEBUFFER, it->second->fbo);
      return;
    }
  }
  glBindFramebuffer(GL_FRAMEBUFFER, display_.frame_framebuffer());
}

// Source colours are premultiplied, hence GL_ONE where straight alpha would need GL_SRC_ALPHA. All
// modes but Replace combine alpha as s + d * (1 - s), so even Additive colours build up a canvas's
// alpha like normal drawing.
void Batcher::apply_blend(Blend blend) {
  switch (blend) {
    case Blend::Normal:
      glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      break;
    case Blend::Additive:
      glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      break;
    case Blend::Multiply:
      // Gives s * d + d * (1 - a). Opaque white leaves the target as it is, and so does a fully
      // transparent source, where s and a are both 0.
      glBlendFuncSeparate(GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      break;
    case Blend::Screen:
      glBlendFuncSeparate(GL_ONE_MINUS_DST_COLOR, GL_ONE, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      break;
    case Blend::Replace:
      glBlendFuncSeparate(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
      break;
  }
}

void Batcher::apply_projection(const View& view, const Program& program) {
  const RectF& port = view.port;
  glViewport(static_cast<GLint>(std::lround(port.x)), static_cast<GLint>(std::lround(port.y)),
             static_cast<GLsizei>(std::lround(port.w)), static_cast<GLsizei>(std::lround(port.h)));
  // Our targets keep row 0 at the top, which is GL's first row: the camera top maps to NDC -1.
  const RectF& cam = view.camera;
  // The program must be in use and the camera's size not 0. A camera at x = 100 and 400 wide gives
  // a scale of 0.005 and an offset of -1.5, so x = 100 maps to -1, 300 to 0 and 500 to 1.
  glUniform4f(program.projection, 2.0f / cam.w, 2.0f / cam.h, -2.0f * cam.x / cam.w - 1.0f,
              -2.0f * cam.y / cam.h - 1.0f);
}

void Batcher::apply_scissor(const DrawState& state) {
  if (!state.clip_on) {
    glDisable(GL_SCISSOR_TEST);
    return;
  }
  // The clip is in scene units and depends on the view, which is why flush() calls this again when
  // the view changes and the clip does not.
  const RectF r = state.view.scene_rect_to_window(state.clip);
  const float x0 = std::min(r.x, r.right()), x1 = std::max(r.x, r.right());
  const float y0 = std::min(r.y, r.bottom()), y1 = std::max(r.y, r.bottom());
  const GLint left = static_cast<GLint>(std::lround(x0)), top = static_cast<GLint>(std::lround(y0));
  glEnable(GL_SCISSOR_TEST);
  // Edges are rounded and the size is their difference, so two clips that share an edge neither
  // overlap nor leave a gap: 10.4 to 20.6 gives left 10 and width 21 - 10 = 11.
  glScissor(left, top, std::max(0, static_cast<GLint>(std::lround(x1)) - left),
            std::max(0, static_cast<GLint>(std::lround(y1)) - top));
}

void Batcher::bind_program(const Program& program) {
  glUseProgram(program.id);
  for (auto& [name, sampler] : program.samplers) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(sampler.first));
    glBindTexture(GL_TEXTURE_2D, sampler.second ? sampler.second->id() : white_->id());
  }
  // Unit 0 is made active again because later glBindTexture() calls act on the active unit.
  glActiveTexture(GL_TEXTURE0);
}

Batcher::Program* Batcher::current_program() {
  return program_ ? program_ : default_program_.get();
}

namespace {
// Grows a buffer only when it must, so steady frames reuse their storage instead of mapping new pages.
void upload(GLenum target, size_t bytes, const void* data, size_t& capacity) {
  if (bytes > capacity) {
    // Growing at least twofold keeps reallocations rare: a capacity of 4096 and a need of 5000
    // give 8192. The old content is lost, which does not matter as everything in use is written
    // next.
    capacity = std::max(bytes, capacity * 2);
    glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_DYNAMIC_DRAW);
  }
  glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}
}  // namespace

// Submits the queue in order and empties it. state_changed_ is left set so that the next prepare()
// captures the current state in a new segment.
void Batcher::flush() {
  if (segments_.empty()) return;
  if (discarding()) {
    // Counted as if drawn, so a headless run's batching can be measured without rasterising.
    stats_.draw_calls += static_cast<int>(segments_.size());
    vertices_.clear();
    indices_.clear();
    segments_.clear();
    state_changed_ = true;
    return;
  }
  bind_target();
  // A ring of buffer sets: the one written now was last drawn from several submissions ago, so the
  // driver need not wait for it.
  Buffers& set = ring_[ring_at_];
  ring_at_ = (ring_at_ + 1) % ring_.size();
  // The vertex array carries the index buffer but not the GL_ARRAY_BUFFER binding, so the vertex
  // buffer is bound separately for the upload.
  glBindVertexArray(set.vao);
  glBindBuffer(GL_ARRAY_BUFFER, set.vbo);
  upload(GL_ARRAY_BUFFER, vertices_.size() * sizeof(Vertex), vertices_.data(), set.vbo_bytes);
  upload(GL_ELEMENT_ARRAY_BUFFER, indices_.size() * sizeof(uint32_t), indices_.data(), set.ibo_bytes);
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  // State is set only where it differs from the previous segment; nobody else touches GL in between.
  const DrawState* applied = nullptr;
  const Program* applied_program = nullptr;
  std::array<const Texture*, kTextureSlots> bound{};
  for (size_t i = 0; i < segments_.size(); ++i) {
    const Segment& segment = segments_[i];
    // A segment stores just its start and ends where the next one begins. An empty one can be left
    // when draw_triangles() takes a mesh back.
    const size_t end = i + 1 < segments_.size() ? segments_[i + 1].first_index : indices_.size();
    if (end == segment.first_index) continue;
    const DrawState& state = segment.state;
    // Several textures need the shader that picks by slot; a single one sits in slot 0 and uses
    // the plain shader. The choice is made here because a segment can gain textures for as long as
    // it is the last.
    const Program* program =
        state.program == default_program_.get() && segment.used > 1 ? multi_program_.get() : state.program;
    const bool new_program = program != applied_program;
    if (new_program) {
      bind_program(*program);
      // bind_program() may have put sampler images on these units, so the record of what is bound
      // no longer holds.
      bound.fill(nullptr);
      applied_program = program;
    }
    // The projection is a uniform of each program, so a switch needs it set again. For the first
    // segment applied is null, but new_program is true and ends the test before it is read.
    if (new_program || state.view != applied->view) apply_projection(state.view, *program);
    if (!applied || state.blend != applied->blend) apply_blend(state.blend);
    if (!applied || state.clip_on != applied->clip_on || state.clip != applied->clip ||
        state.view != applied->view)
      apply_scissor(state);
    for (size_t unit = 0; unit < static_cast<size_t>(segment.used); ++unit) {
      if (segment.textures[unit].get() == bound[unit]) continue;
      glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
      glBindTexture(GL_TEXTURE_2D, segment.textures[unit]->id());
      bound[unit] = segment.textures[unit].get();
    }
    glActiveTexture(GL_TEXTURE0);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(end - segment.first_index), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(segment.first_index * sizeof(uint32_t)));
    ++stats_.draw_calls;
    applied = &state;
  }
  glBindVertexArray(0);
  vertices_.clear();
  indices_.clear();
  segments_.clear();
  state_changed_ = true;
}

// Makes the last segment and slot_ fit the texture and leaves room for vertex_count vertices. It
// may flush, so callers must read vertices_.size() for their base index after this call, never
// before. area comes in scene units and is scaled to target pixels first.
void Batcher::prepare(const std::shared_ptr<Texture>& texture, size_t vertex_count, float area) {
  area *= view_.port.w / view_.camera.w * view_.port.h / view_.camera.h;
  if (vertices_.size() + vertex_count > kMaxVertices) flush();
  // The common case: same state and same texture as the last draw. A large area on a segment with
  // several textures does not qualify, as it would go through the dearer shader.
  if (!state_changed_ && !segments_.empty() && segments_.back().textures[slot_] == texture &&
      (segments_.back().used == 1 || area < kSplitArea)) {
    segments_.back().area += area;
    return;
  }
  if (state_changed_ || segments_.empty()) {
    const DrawState state{blend_, current_program(), view_, clip_on_, clip_};
    state_changed_ = false;
    // The flag says that a setter was called, not that anything differs. A state equal to the last
    // segment's carries on with that segment.
    if (segments_.empty() || segments_.back().state != state)
      segments_.push_back(Segment{state, indices_.size()});
  }
  Segment* segment = &segments_.back();
  // A shader of the game's own samples one texture, u_texture; the standard one picks among eight.
  const int slots = segment->state.program == default_program_.get() ? kTextureSlots : 1;
  // Interleaved small sprites share a call; large areas keep the plain shader, whose pixels are cheaper.
  const bool large = area >= kSplitArea || (segment->used == 1 && segment->area >= kSplitArea);
  int found = -1;
  for (int i = 0; i < segment->used; ++i)
    if (segment->textures[static_cast<size_t>(i)] == texture) found = i;
  // A texture that already has a slot is reused, unless the area is large and the segment holds
  // several; such a draw gets a segment of its own below.
  if (found >= 0 && (segment->used == 1 || !large)) {
    slot_ = static_cast<uint32_t>(found);
    segment->area += area;
    return;
  }
  if (segment->used > 0 && (segment->used == slots || large)) {
    // Copied first, because push_back() can move the storage that segment points into.
    const DrawState state = segment->state;
    segments_.push_back(Segment{state, indices_.size()});
    segment = &segments_.back();
  }
  slot_ = static_cast<uint32_t>(segment->used);
  segment->textures[slot_] = texture;
  segment->area += area;
  ++segment->used;
}

// Corners go round the quad and the two triangles share the diagonal from the first to the third.
// prepare() must have run, since slot_ is written into each vertex.
void Batcher::push_quad(const Vec2 c[4], float u0, float v0, float u1, float v1, uint32_t color) {
  const uint32_t base = static_cast<uint32_t>(vertices_.size());
  vertices_.push_back({c[0].x, c[0].y, u0, v0, color, slot_});
  vertices_.push_back({c[1].x, c[1].y, u1, v0, color, slot_});
  vertices_.push_back({c[2].x, c[2].y, u1, v1, color, slot_});
  vertices_.push_back({c[3].x, c[3].y, u0, v1, color, slot_});
  const uint32_t quad[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
  indices_.insert(indices_.end(), quad, quad + 6);
  ++stats_.quads;
}

void Batcher::push_sprite(const std::shared_ptr<Texture>& texture, float density, const RectF& src,
                          float left, float top, float x, float y, const SpriteStyle& style) {
  // src is in texture pixels; what it covers on screen is in units, density pixels to the unit.
  const float w = src.w / density, h = src.h / density;
  // A negative scale mirrors the sprite, hence the absolute value for the area.
  prepare(texture, 4, std::abs(w * style.xscale * h * style.yscale));
  const float tw = static_cast<float>(texture->width()), th = static_cast<float>(texture->height());
  // left and top place the frame relative to its origin before scaling and turning, so both happen
  // about the point (x, y).
  const float x0 = left * style.xscale, x1 = (left + w) * style.xscale;
  const float y0 = top * style.yscale, y1 = (top + h) * style.yscale;
  Vec2 corners[4];
  if (style.angle == 0) {
    corners[0] = {x + x0, y + y0};
    corners[1] = {x + x1, y + y0};
    corners[2] = {x + x1, y + y1};
    corners[3] = {x + x0, y + y1};
  } else {
    const float radians = style.angle * std::numbers::pi_v<float> / 180.0f;
    const float c = std::cos(radians), s = std::sin(radians);
    const float lx[4] = {x0, x1, x1, x0}, ly[4] = {y0, y0, y1, y1};
    for (int i = 0; i < 4; ++i) {
      const Vec2 t = turn(lx[i], ly[i], c, s);
      corners[i] = {x + t.x, y + t.y};
    }
  }
  push_quad(corners, src.x / tw, src.y / th, src.right() / tw, src.bottom() / th,
            premultiplied_rgba(style.tint, style.alpha));
}

// ---- drawing

void Batcher::draw_image(ImageId id, int frame, float x, float y, const SpriteStyle& style) {
  const Image& image = images_.get_or_fallback(id);
  const auto& texture = images_.frame_texture(id, frame);
  const RectI r = images_.frame_rect(id, frame);
  push_sprite(texture, image.density, RectF{float(r.x), float(r.y), float(r.w), float(r.h)}, -image.xorigin,
              -image.yorigin, x, y, style);
}

void Batcher::draw_image_part(ImageId id, int frame, const RectF& part, float x, float y,
                              const SpriteStyle& style) {
  const Image& image = images_.get_or_fallback(id);
  const auto& texture = images_.frame_texture(id, frame);
  const RectI r = images_.frame_rect(id, frame);
  // The part (in units) is kept inside its frame so it never shows a neighbouring frame of the page.
  const float fw = float(image.frame_width), fh = float(image.height), d = image.density;
  // A part reaching past its frame is cut, and the difference from part.x and part.y shifts the
  // rest so that it stays in place: x = -4 with w = 10 leaves 0..6, drawn at offset 4.
  const float left = std::clamp(part.x, 0.0f, fw), top = std::clamp(part.y, 0.0f, fh);
  const float right = std::clamp(part.right(), left, fw), bottom = std::clamp(part.bottom(), top, fh);
  if (right <= left || bottom <= top) return;
  push_sprite(texture, d, RectF{r.x + left * d, r.y + top * d, (right - left) * d, (bottom - top) * d},
              left - part.x, top - part.y, x, y, style);
}

void Batcher::draw_image_stretched(ImageId id, int frame, const RectF& rect, Color tint, float alpha) {
  const Image& image = images_.get_or_fallback(id);
  const auto& texture = images_.frame_texture(id, frame);
  const RectI r = images_.frame_rect(id, frame);
  SpriteStyle style;
  // Image sizes are in units, so this scale makes the frame exactly rect.w wide: 32 units
  // stretched to 80 give 2.5.
  style.xscale = rect.w / static_cast<float>(image.frame_width);
  style.yscale = rect.h / static_cast<float>(image.height);
  style.tint = tint;
  style.alpha = alpha;
  push_sprite(texture, image.density, RectF{float(r.x), float(r.y), float(r.w), float(r.h)}, 0, 0, rect.x,
              rect.y, style);
}

void Batcher::draw_triangles(ImageId texture, std::span<const TriVertex> vertices,
                             std::span<const uint16_t> indices, Blend blend, int frame) {
  if (vertices.empty() || indices.empty() || vertices.size() > kMaxVertices) return;
  const std::shared_ptr<Texture>& page = texture.is_none() ? white_ : images_.frame_texture(texture, frame);
  const Blend previous = blend_;
  // The blend is part of the state that prepare() captures, so it is set before that call and put
  // back on both ways out below.
  set_blend(blend);
  // The bounding box serves as an estimate of the pixels covered; the mesh itself may fill less of
  // it.
  float x0 = vertices[0].x, x1 = x0, y0 = vertices[0].y, y1 = y0;
  for (const TriVertex& v : vertices)
    x0 = std::min(x0, v.x), x1 = std::max(x1, v.x), y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
  prepare(page, vertices.size(), (x1 - x0) * (y1 - y0));
  const uint32_t base = static_cast<uint32_t>(vertices_.size());
  vertices_.reserve(vertices_.size() + vertices.size());
  for (const TriVertex& v : vertices) {
    const float a = std::clamp(v.a, 0.0f, 1.0f);
    // Channels are never negative here, so adding a half and truncating rounds like lround, without
    // the library call that dominated big particle meshes.
    const auto channel = [a](float c) {
      return static_cast<uint32_t>(std::clamp(c, 0.0f, 1.0f) * a * 255 + 0.5f);
    };
    const uint32_t color = channel(v.r) | (channel(v.g) << 8) | (channel(v.b) << 16) |
                           (static_cast<uint32_t>(a * 255 + 0.5f) << 24);
    vertices_.push_back({v.x, v.y, v.u, v.v, color, slot_});
  }
  // A tail of one or two indices forms no triangle and is dropped: 8 indices draw 6.
  const size_t count = indices.size() - indices.size() % 3;
  const size_t index_start = indices_.size();
  for (size_t i = 0; i < count; ++i) {
    // An index past the mesh would read another draw's vertices: the whole mesh is refused.
    if (indices[i] >= vertices.size()) {
      log_line("gfx: mesh index out of range, mesh not drawn");
      // Cutting both arrays back to their marks removes the mesh. A segment opened for it stays,
      // empty, until more is drawn or flush() skips it.
      vertices_.resize(base);
      indices_.resize(index_start);
      set_blend(previous);
      return;
    }
    // Mesh indices count from the mesh's own first vertex; base moves them to its place in the
    // shared array, where 16 bits would not reach.
    indices_.push_back(base + indices[i]);
  }
  stats_.triangles += static_cast<int>(count / 3);
  set_blend(previous);
}

void Batcher::fill_rect(const RectF& rect, Color color, float alpha) {
  prepare(white_, 4, std::abs(rect.w * rect.h));
  const Vec2 c[4] = {
      {rect.x, rect.y}, {rect.right(), rect.y}, {rect.right(), rect.bottom()}, {rect.x, rect.bottom()}};
  // All corners sample the middle of the one white pixel, so the colour comes from the vertices
  // alone.
  push_quad(c, 0.5f, 0.5f, 0.5f, 0.5f, premultiplied_rgba(color, alpha));
}

void Batcher::stroke_rect(const RectF& rect, Color color, float alpha, float width) {
  // At most half of either side, so opposite bars cannot overlap. A 10 by 10 rectangle with width
  // 2 gets bars of 10 by 2 at top and bottom and 2 by 6 at the sides.
  const float w = std::min({width, rect.w / 2, rect.h / 2});
  if (w <= 0) return;
  // Four bars inside the rectangle, not overlapping, so a translucent outline has even opacity.
  fill_rect({rect.x, rect.y, rect.w, w}, color, alpha);
  fill_rect({rect.x, rect.bottom() - w, rect.w, w}, color, alpha);
  fill_rect({rect.x, rect.y + w, w, rect.h - 2 * w}, color, alpha);
  fill_rect({rect.right() - w, rect.y + w, w, rect.h - 2 * w}, color, alpha);
}

namespace {
int circle_segments(float radius, const View& view) {
  const float pixels = radius * std::max(view.port.w / view.camera.w, view.port.h / view.camera.h);
  // The count follows the radius in target pixels, so zooming in keeps circles round: 16 pixels
  // give 24 segments, and from about 326 pixels on the limit of 256 applies.
  return std::clamp(static_cast<int>(pixels * 0.75f) + 12, 12, 256);
}
}  // namespace

void Batcher::fill_circle(float x, float y, float radius, Color color, float alpha) {
  if (radius <= 0) return;
  const int n = circle_segments(radius, view_);
  prepare(white_, static_cast<size_t>(n) + 1, 4 * radius * radius);
  const uint32_t rgba = premultiplied_rgba(color, alpha);
  const uint32_t centre = static_cast<uint32_t>(vertices_.size());
  vertices_.push_back({x, y, 0.5f, 0.5f, rgba, slot_});
  for (int i = 0; i < n; ++i) {
    const float t = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(n);
    vertices_.push_back({x + radius * std::cos(t), y + radius * std::sin(t), 0.5f, 0.5f, rgba, slot_});
    const uint32_t a = centre + 1 + static_cast<uint32_t>(i);
    // The modulo joins the last rim vertex to the first and closes the fan.
    const uint32_t b = centre + 1 + static_cast<uint32_t>((i + 1) % n);
    indices_.insert(indices_.end(), {centre, a, b});
  }
  stats_.triangles += n;
}

void Batcher::stroke_circle(float x, float y, float radius, Color color, float alpha, float width) {
  if (radius <= 0 || width <= 0) return;
  const int n = circle_segments(radius, view_);
  // The stroke lies half inside and half outside the radius. When it is wider than the diameter,
  // inner stops at 0 and the ring becomes a disc.
  const float inner = std::max(0.0f, radius - width / 2), outer = radius + width / 2;
  prepare(white_, 2 * static_cast<size_t>(n), 4 * outer * outer);
  const uint32_t rgba = premultiplied_rgba(color, alpha);
  const uint32_t base = static_cast<uint32_t>(vertices_.size());
  for (int i = 0; i < n; ++i) {
    const float t = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(n);
    const float c = std::cos(t), s = std::sin(t);
    vertices_.push_back({x + inner * c, y + inner * s, 0.5f, 0.5f, rgba, slot_});
    vertices_.push_back({x + outer * c, y + outer * s, 0.5f, 0.5f, rgba, slot_});
  }
  for (int i = 0; i < n; ++i) {
    // Vertices alternate inner and outer, so step i owns 2i and 2i + 1, and two triangles fill the
    // gap to the next step.
    const uint32_t a = base + 2 * static_cast<uint32_t>(i), b = base + 2 * static_cast<uint32_t>((i + 1) % n);
    indices_.insert(indices_.end(), {a, a + 1, b + 1, a, b + 1, b});
  }
  stats_.triangles += 2 * n;
}

void Batcher::line(float x1, float y1, float x2, float y2, Color color, float alpha, float width) {
  const float dx = x2 - x1, dy = y2 - y1;
  const float length = std::hypot(dx, dy);
  if (length == 0 || width <= 0) return;
  // Half the width along the normal, applied to both sides: (0, 0) to (10, 0) at width 2 gives (0,
  // 1). The ends are flat and stop at the given points.
  const float nx = -dy / length * width / 2, ny = dx / length * width / 2;
  prepare(white_, 4, length * width);
  const Vec2 c[4] = {{x1 + nx, y1 + ny}, {x2 + nx, y2 + ny}, {x2 - nx, y2 - ny}, {x1 - nx, y1 - ny}};
  push_quad(c, 0.5f, 0.5f, 0.5f, 0.5f, premultiplied_rgba(color, alpha));
}

// ---- text

const Font& Batcher::default_font() {
  if (!default_font_) default_font_ = Font::make_builtin(images_);
  return *default_font_;
}

void Batcher::draw_text(const Font& font, std::string_view utf8, float x, float y, const TextStyle& style) {
  const std::u32string text = decode_utf8(utf8);
  const float line_h = static_cast<float>(font.line_height()) * style.yscale;
  const auto lines = 1 + std::count(text.begin(), text.end(), U'\n');
  float top = y;
  if (style.valign == VAlign::Middle) top -= line_h * static_cast<float>(lines) / 2;
  if (style.valign == VAlign::Bottom) top -= line_h * static_cast<float>(lines);
  SpriteStyle glyph_style;
  glyph_style.xscale = style.xscale;
  glyph_style.yscale = style.yscale;
  glyph_style.tint = style.color;
  glyph_style.alpha = style.alpha;
  const float frame_h = static_cast<float>(font.line_height());
  size_t start = 0;
  // The <= gives a text that ends in a newline its empty last line, in step with the count used
  // for vertical alignment. After the last line start is size + 1, which ends the loop.
  for (int line = 0; start <= text.size(); ++line) {
    size_t end = text.find(U'\n', start);
    if (end == std::u32string::npos) end = text.size();
    const std::u32string_view row = std::u32string_view(text).substr(start, end - start);
    float pen = x;
    const float width = font.line_width(row, style.xscale);
    if (style.halign == HAlign::Center) pen -= width / 2;
    if (style.halign == HAlign::Right) pen -= width;
    const float row_top = top + line_h * static_cast<float>(line);
    for (char32_t c : row) {
      const Font::Glyph& g = font.glyph(c);
      // A glyph without a frame draws nothing but still moves the pen.
      if (g.frame >= 0)
        draw_image_part(font.image(), g.frame, RectF{float(g.left), 0, float(g.width), frame_h}, pen, row_top,
                        glyph_style);
      pen += static_cast<float>(g.width + font.spacing()) * style.xscale;
    }
    start = end + 1;
  }
}

// ---- canvases

void Batcher::make_canvas_objects(CanvasData& canvas) {
  canvas.texture = Texture::blank(canvas.width, canvas.height);
  glGenFramebuffers(1, &canvas.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, canvas.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, canvas.texture->id(), 0);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    log_line("gfx: canvas is incomplete");
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  // Must come before bind_target(): if this canvas is the target, that call would find it still
  // lost and come back here without end.
  canvas.lost = false;
  bind_target();
}

CanvasId Batcher::create_canvas(int width, int height) {
  GLint max_side = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_side);
  if (width < 1 || height < 1 || width > max_side || height > max_side) {
    log_line("gfx: refused a canvas of " + std::to_string(width) + "x" + std::to_string(height));
    return CanvasId::none();
  }
  flush();
  auto canvas = std::make_unique<CanvasData>();
  canvas->width = width;
  canvas->height = height;
  make_canvas_objects(*canvas);
  const CanvasId id{next_canvas_++};
  canvases_[id.value] = std::move(canvas);
  return id;
}

void Batcher::free_canvas(CanvasId id) {
  auto it = canvases_.find(id.value);
  if (it == canvases_.end()) return;
  flush();
  // Done before the erase, so target_ does not go on naming a canvas that is gone.
  if (target_ == id) reset_target();
  if (it->second->fbo) glDeleteFramebuffers(1, &it->second->fbo);
  canvases_.erase(it);
}

bool Batcher::canvas_exists(CanvasId id) const {
  auto it = canvases_.find(id.value);
  // A lost canvas counts as missing here, though its size can still be asked for and set_target()
  // makes it again, empty.
  return it != canvases_.end() && !it->second->lost;
}

void Batcher::lose_canvas(CanvasId id) {
  auto it = canvases_.find(id.value);
  if (it == canvases_.end() || it->second->lost) return;
  // Queued geometry may be meant for this canvas or read from it, so it is drawn while the objects
  // still exist.
  flush();
  CanvasData& canvas = *it->second;
  glDeleteFramebuffers(1, &canvas.fbo);
  canvas.fbo = 0;
  canvas.texture.reset();
  canvas.lost = true;
}

int Batcher::canvas_width(CanvasId id) const {
  auto it = canvases_.find(id.value);
  return it == canvases_.end() ? 0 : it->second->width;
}

int Batcher::canvas_height(CanvasId id) const {
  auto it = canvases_.find(id.value);
  return it == canvases_.end() ? 0 : it->second->height;
}

void Batcher::set_target(CanvasId id) {
  auto it = canvases_.find(id.value);
  if (it == canvases_.end()) {
    log_line("gfx: drawing into a canvas that does not exist; drawing to the screen instead");
    reset_target();
    return;
  }
  flush();
  // Made while target_ still names the old target, which make_canvas_objects() binds again at its
  // end. The new one is bound by the next flush() or clear().
  if (it->second->lost) make_canvas_objects(*it->second);
  target_ = id;
  clip_on_ = false;
  set_identity_view();
}

// Draws one white pixel into a 1 by 1 canvas that is kept for later calls. set_target() and
// reset_target() reset view and clip, which is why these are saved first and set again after them.
// The deletion count is noted at the start, so begin_frame() calls this again only after further
// deletions.
void Batcher::let_go_of_textures() {
  deletions_seen_ = Texture::deletions();
  const CanvasId target = target_;
  const View view = view_;
  const bool clip_on = clip_on_;
  const RectF clip = clip_;
  const Blend blend = blend_;
  Program* program = program_;
  if (!canvases_.count(release_canvas_.value)) release_canvas_ = create_canvas(1, 1);
  if (release_canvas_.is_none()) return;
  set_target(release_canvas_);
  program_ = nullptr;
  set_blend(Blend::Normal);
  fill_rect({0, 0, 1, 1}, kWhite, 1);
  flush();
  if (target.is_none())
    reset_target();
  else
    set_target(target);
  set_view(view);
  if (clip_on) set_clip(clip);
  set_blend(blend);
  program_ = program;
  state_changed_ = true;
}

void Batcher::reset_target() {
  flush();
  target_ = CanvasId::none();
  clip_on_ = false;
  set_identity_view();
}

Pixels Batcher::read_canvas(CanvasId id) {
  auto it = canvases_.find(id.value);
  if (it == canvases_.end() || it->second->lost) return {};
  flush();
  return read_framebuffer(it->second->fbo, it->second->width, it->second->height);
}

bool Batcher::save_canvas_png(CanvasId id, const std::string& path, std::string* error) {
  const Pixels pixels = read_canvas(id);
  if (pixels.empty()) {
    if (error) *error = "no such canvas";
    return false;
  }
  return save_png(path, pixels, error);
}

ImageId Batcher::canvas_to_image(CanvasId id, const ImageLoad& load, std::string name) {
  auto it = canvases_.find(id.value);
  if (it == canvases_.end() || it->second->lost) return ImageId::none();
  flush();
  CanvasData& canvas = *it->second;
  // The image gets a copy, so later drawing into the canvas does not change it.
  std::shared_ptr<Texture> copy = Texture::blank(canvas.width, canvas.height);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, canvas.fbo);
  glBindTexture(GL_TEXTURE_2D, copy->id());
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, canvas.width, canvas.height);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  bind_target();
  return images_.from_texture(std::move(copy), load, std::move(name));
}

void Batcher::draw_canvas(CanvasId id, float x, float y, const SpriteStyle& style) {
  auto it = canvases_.find(id.value);
  // A canvas is not drawn into itself, as GL leaves the result undefined when a texture is read
  // while it is the render target.
  if (it == canvases_.end() || it->second->lost || id == target_) return;
  const CanvasData& canvas = *it->second;
  // A canvas holds one pixel per scene unit.
  push_sprite(canvas.texture, 1.0f, RectF{0, 0, float(canvas.width), float(canvas.height)}, 0, 0, x, y, style);
}

// ---- shaders

bool Batcher::register_shader(const std::string& name, const std::string& fragment_source,
                              const std::string& vertex_source, std::string* error) {
  auto program = std::make_unique<Program>();
  program->vertex_source = vertex_source.empty() ? kDefaultVertex : vertex_source;
  program->fragment_source = fragment_source;
  std::string why;
  // Built before anything is replaced, so on failure an earlier shader of the same name stays in
  // use.
  if (!program->build(&why)) {
    log_line("gfx: shader " + name + " does not build: " + why);
    if (error) *error = why;
    glUseProgram(0);
    return false;
  }
  // Queued segments may hold the address of the Program that is about to be destroyed.
  flush();
  auto it = programs_.find(name);
  if (it != programs_.end()) {
    // program_ is moved to the new object while the old one still exists, so a replaced shader
    // stays the current one.
    if (program_ == it->second.get()) program_ = program.get();
    glDeleteProgram(it->second->id);
    it->second = std::move(program);
  } else {
    programs_.emplace(name, std::move(program));
  }
  return true;
}

bool Batcher::has_shader(std::string_view name) const {
  return programs_.find(name) != programs_.end();
}

void Batcher::set_shader(std::string_view name) {
  auto it = programs_.find(name);
  Program* next = it == programs_.end() ? nullptr : it->second.get();
  // next is null here, so an unknown name selects the standard shader.
  if (!next) log_line("gfx: no shader named " + std::string(name));
  if (next == program_) return;
  flush();
  program_ = next;
}

void Batcher::reset_shader() {
  if (!program_) return;
  flush();
  program_ = nullptr;
}

GLint Batcher::uniform_location(std::string_view name) {
  if (!program_ || !program_->id) return -1;
  // A uniform holds for a whole draw call, so what is queued must go out with the old value before
  // the caller writes a new one.
  flush();
  glUseProgram(program_->id);
  auto it = program_->locations.find(name);
  if (it == program_->locations.end())
    it = program_->locations
             .emplace(std::string(name), glGetUniformLocation(program_->id, std::string(name).c_str()))
             .first;
  return it->second;
}

void Batcher::set_uniform(std::string_view name, float value) {
  if (GLint at = uniform_location(name); at >= 0) glUniform1f(at, value);
}
void Batcher::set_uniform(std::string_view name, int value) {
  if (GLint at = uniform_location(name); at >= 0) glUniform1i(at, value);
}
void Batcher::set_uniform(std::string_view name, Vec2 v) {
  if (GLint at = uniform_location(name); at >= 0) glUniform2f(at, v.x, v.y);
}
void Batcher::set_uniform(std::string_view name, Vec3 v) {
  if (GLint at = uniform_location(name); at >= 0) glUniform3f(at, v.x, v.y, v.z);
}
void Batcher::set_uniform(std::string_view name, Vec4 v) {
  if (GLint at = uniform_location(name); at >= 0) glUniform4f(at, v.x, v.y, v.z, v.w);
}
void Batcher::set_uniform_array(std::string_view name, std::span<const float> values, int components) {
  if (values.empty() || components < 1 || components > 4) return;
  // Counts whole vectors: 7 floats with 3 components give 2, and the last float is left out.
  const auto count = static_cast<GLsizei>(values.size() / static_cast<size_t>(components));
  if (count == 0) return;
  if (GLint at = uniform_location(name); at >= 0) {
    switch (components) {
      case 1:
        glUniform1fv(at, count, values.data());
        break;
      case 2:
        glUniform2fv(at, count, values.data());
        break;
      case 3:
        glUniform3fv(at, count, values.data());
        break;
      default:
        glUniform4fv(at, count, values.data());
        break;
    }
  }
}

void Batcher::set_sampler(std::string_view name, ImageId image) {
  if (!program_ || !program_->id) return;
  flush();
  // An image that does not exist is stored as null, which bind_program() turns into the white
  // texture.
  std::shared_ptr<Texture> texture = images_.exists(image) ? images_.frame_texture(image, 0) : nullptr;
  if (texture) texture->set_repeat(true);
  auto it = program_->samplers.find(name);
  if (it == program_->samplers.end()) {
    // Unit 0 is the drawn image's; ES 3.0 promises 16 units to a fragment shader.
    constexpr int kMaxExtraSamplers = 15;
    // Units are given out in order of first use and are not freed: the first name gets 1, the
    // fifteenth 15, and a sixteenth is refused.
    const int unit = 1 + static_cast<int>(program_->samplers.size());
    if (unit > kMaxExtraSamplers) {
      log_line("gfx: too many samplers on one shader, " + std::string(name) + " ignored");
      return;
    }
    it = program_->samplers.emplace(std::string(name), std::make_pair(unit, texture)).first;
    glUseProgram(program_->id);
    glUniform1i(glGetUniformLocation(program_->id, it->first.c_str()), unit);
    return;
  }
  // The name keeps its unit, so changing the image just swaps the reference, and bind_program()
  // binds it at the next flush.
  it->second.second = std::move(texture);
}

}  // namespace eng::gfx
