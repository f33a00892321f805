#pragma once
// Small value types shared by the drawing layer.
namespace eng::gfx {

struct Vec2 {
  float x = 0;
  float y = 0;
};
struct Vec3 {
  float x = 0, y = 0, z = 0;
};
struct Vec4 {
  float x = 0, y = 0, z = 0, w = 0;
};

// An axis-aligned rectangle: top-left corner and size. y grows downward.
struct RectF {
  float x = 0;
  float y = 0;
  float w = 0;
  float h = 0;
  constexpr float right() const { return x + w; }
  constexpr float bottom() const { return y + h; }
  constexpr bool contains(float px, float py) const { return px >= x && py >= y && px < x + w && py < y + h; }
  constexpr bool operator==(const RectF&) const = default;
};

struct RectI {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  constexpr bool operator==(const RectI&) const = default;
};

}  // namespace eng::gfx
