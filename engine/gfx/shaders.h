#pragma once
// Fragment stages shared by several rooms, for Batcher::register_shader under the name the game uses.
namespace eng::gfx {

// Draws only what lies inside the rectangle "v_rect" (left, top, right, bottom in view units), fading
// over "f_border" units inside its edges (0: a hard edge).
inline constexpr const char* kRectCutOutFragment = R"(#version 300 es
precision highp float;
in vec2 v_uv;
in vec4 v_color;
in vec2 v_world;
uniform sampler2D u_texture;
uniform vec4 v_rect;
uniform float f_border;
out vec4 o_color;
void main() {
  vec2 inside = min(v_world - v_rect.xy, v_rect.zw - v_world);
  float edge = min(inside.x, inside.y);
  float keep = f_border > 0.0 ? clamp(edge / f_border, 0.0, 1.0) : step(0.0, edge);
  o_color = texture(u_texture, v_uv) * v_color * keep;
}
)";

}  // namespace eng::gfx
