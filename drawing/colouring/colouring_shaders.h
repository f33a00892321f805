#pragma once
// The colouring game's shaders, registered under the names the game uses. In both, a region pixel is
// one whose tint is (N, 255, 0): the red channel of the slot tint is the region number N.
namespace colouring {

inline constexpr const char* kHitShader = "shd_hit";
inline constexpr const char* kColouringShader = "shd_coloring";

// Every covered pixel (texture alpha 0.5 or more) of a region is written as exactly (N, 255, 0, 255),
// every other covered pixel as opaque black; thin anti-aliased fringes are left out.
inline constexpr const char* kHitFragment = R"(#version 300 es
precision highp float;
in vec2 v_uv;
in vec4 v_color;
in vec2 v_world;
uniform sampler2D u_texture;
out vec4 o_color;
void main() {
  float a = texture(u_texture, v_uv).a * v_color.a;
  if (a < 0.5) discard;
  vec3 tint = v_color.rgb / max(v_color.a, 1e-4);
  if (tint.g > 0.998 && tint.b < 0.002) {
    o_color = vec4(floor(tint.r * 255.0 + 0.5) / 255.0, 1.0, 0.0, 1.0);
  } else {
    o_color = vec4(0.0, 0.0, 0.0, 1.0);
  }
}
)";

// Region N is drawn in v_colors[N] times the art's own shading; for the region being filled only the
// pixels within f_radius of v_centr take the new colour, the rest keep v_fadecol. Unpainted regions
// (pure white) show the tiling grid s_grid faintly when f_grid is 1. Everything else draws as it is.
inline constexpr const char* kColouringFragment = R"(#version 300 es
precision highp float;
in vec2 v_uv;
in vec4 v_color;
in vec2 v_world;
uniform sampler2D u_texture;
uniform sampler2D s_grid;
uniform vec3 v_colors[128];
uniform int i_fade_idx;
uniform vec2 v_centr;
uniform vec3 v_fadecol;
uniform float f_radius;
uniform float f_grid;
out vec4 o_color;
void main() {
  vec4 tex = texture(u_texture, v_uv);
  float a = v_color.a;
  vec3 tint = v_color.rgb / max(a, 1e-4);
  if (tint.g > 0.998 && tint.b < 0.002) {
    int n = clamp(int(floor(tint.r * 255.0 + 0.5)), 0, 127);
    vec3 col = v_colors[n];
    if (n == i_fade_idx && distance(v_world, v_centr) > f_radius) col = v_fadecol;
    if (f_grid > 0.5 && all(greaterThan(col, vec3(0.999)))) {
      col *= mix(vec3(1.0), texture(s_grid, v_world / 64.0).rgb, 0.35);
    }
    o_color = vec4(tex.rgb * col, tex.a) * a;
  } else {
    o_color = tex * v_color;
  }
}
)";

}  // namespace colouring
