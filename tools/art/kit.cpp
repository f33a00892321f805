/*
 * Draws vector shapes, emoji stickers and text onto a cairo context, and makes their soft shadows
 * by blurring 8-bit alpha masks in memory. Path builders append outlines to the current path;
 * draw_shape takes such an outline as a callback and runs it several times, since cairo consumes
 * or clears the path between layers. Shadows go through path_box, a scratch mask, blur_alpha and a
 * painted mask, while stickers grow their borders from the glyph's own alpha. Pixel sizes made
 * here follow a per-thread density, so a PixelDensity must be alive on the drawing thread before
 * the drawing calls that depend on it. Each layered drawing is built in a cairo group, so opacity
 * applies to the finished picture.
 */
#include "tools/art/kit.h"

#include "tools/art/emoji_svg.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace art {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Thread-local so that pictures drawn in parallel at different densities don't disturb one
// another; a new thread starts at 1.
thread_local double g_density = 1;

// These deleters let unique_ptr release cairo and Pango objects on every exit, including the
// throws in draw_emoji and draw_text.
struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct CairoDeleter {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
struct LayoutDeleter {
  void operator()(PangoLayout* l) const { g_object_unref(l); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using CairoPtr = std::unique_ptr<cairo_t, CairoDeleter>;
using LayoutPtr = std::unique_ptr<PangoLayout, LayoutDeleter>;

// Blurs one line of n samples lying `step` bytes apart: 1 for a row, the stride for a column. src
// and dst must be different buffers, because the window still subtracts source samples behind the
// one just written. With r = 1, the samples 0, 90, 0 become 30, 30, 30.
void box_pass(const unsigned char* src, unsigned char* dst, int n, int step, int r) {
  // Running sum over a window of 2r+1 samples, edges clamped to zero (outside the shape).
  const int win = 2 * r + 1;
  int sum = 0;
  for (int i = -r; i <= r; ++i) sum += (i >= 0 && i < n) ? src[i * step] : 0;
  for (int i = 0; i < n; ++i) {
    // The sum is at most 255 * win, so the quotient fits a byte; the division rounds down.
    dst[i * step] = static_cast<unsigned char>(sum / win);
    const int add = i + r + 1, sub = i - r;
    if (add < n) sum += src[add * step];
    if (sub >= 0) sum -= src[sub * step];
  }
}

// The device-space box of a path, grown by a margin and clamped to the target surface.
struct Box {
  int x = 0, y = 0, w = 0, h = 0;
};

// Clears the context's current path, and cairo_restore does not bring it back, as cairo keeps the
// path outside the saved state. Callers must rebuild theirs. The box may have a negative origin or
// reach past the target.
Box path_box(cairo_t* cr, const PathFn& path, double margin) {
  cairo_save(cr);
  cairo_new_path(cr);
  path(cr);
  double x0, y0, x1, y1;
  cairo_fill_extents(cr, &x0, &y0, &x1, &y1);
  cairo_user_to_device(cr, &x0, &y0);
  cairo_user_to_device(cr, &x1, &y1);
  cairo_new_path(cr);
  cairo_restore(cr);
  // A mirroring matrix can exchange the corners, so they are put in order before the margin is
  // added.
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  Box b;
  b.x = static_cast<int>(std::floor(x0 - margin));
  b.y = static_cast<int>(std::floor(y0 - margin));
  b.w = static_cast<int>(std::ceil(x1 + margin)) - b.x;
  b.h = static_cast<int>(std::ceil(y1 + margin)) - b.y;
  return b;
}

// Renders a path as a blurred alpha mask in device space and paints it with the given colour; the blur
// and the offset are in art units.
void paint_blurred_mask(cairo_t* cr, const PathFn& path, const Rgba& colour, double dx, double dy,
                        double blur) {
  // The mask is painted in device pixels, so the offsets are turned from art units into pixels
  // here.
  const double d = g_density;
  dx *= d;
  dy *= d;
  // The plain picture's radius, times the density: a sharp set keeps the plain one's look exactly.
  const int r = std::max(1, static_cast<int>(std::lround(blur / 1.7))) * static_cast<int>(std::lround(d));
  // Three box passes spread the shape by up to 3 * r pixels, so the margin keeps the blur from
  // being cut off at the mask's edge. A blur of 6 gives r = 4 and a margin of 14 at density 1, and
  // r = 8 and 26 at density 2.
  Box b = path_box(cr, path, 3 * r + 2);
  if (b.w <= 0 || b.h <= 0) return;
  SurfacePtr mask(cairo_image_surface_create(CAIRO_FORMAT_A8, b.w, b.h));
  {
    CairoPtr m(cairo_create(mask.get()));
    cairo_matrix_t mat;
    cairo_get_matrix(cr, &mat);
    // Shifting the copied matrix by the box origin puts the box corner at the mask's (0, 0) while
    // keeping the caller's scale and rotation.
    mat.x0 -= b.x;
    mat.y0 -= b.y;
    cairo_set_matrix(m.get(), &mat);
    path(m.get());
    cairo_fill(m.get());
  }
  // Flush before reading the pixels directly and mark dirty after writing them; cairo requires
  // both around direct access.
  cairo_surface_flush(mask.get());
  const int stride = cairo_image_surface_get_stride(mask.get());
  unsigned char* data = cairo_image_surface_get_data(mask.get());
  std::vector<unsigned char> buf(data, data + static_cast<size_t>(stride) * b.h);
  blur_alpha(buf, b.w, b.h, stride, r);
  std::copy(buf.begin(), buf.end(), data);
  cairo_surface_mark_dirty(mask.get());
  cairo_save(cr);
  // The mask already holds device pixels; painting it under the caller's matrix would transform it
  // twice.
  cairo_identity_matrix(cr);
  set_source(cr, colour);
  cairo_mask_surface(cr, mask.get(), b.x + dx, b.y + dy);
  cairo_restore(cr);
}

// The absolute size replaces any size in the font string and is free of the font resolution, so
// `px` means units of the context's user space.
LayoutPtr make_layout(cairo_t* cr, const std::string& text, const std::string& font, double px) {
  LayoutPtr layout(pango_cairo_create_layout(cr));
  PangoFontDescription* desc = pango_font_description_from_string(font.c_str());
  pango_font_description_set_absolute_size(desc, px * PANGO_SCALE);
  pango_layout_set_font_description(layout.get(), desc);
  pango_font_description_free(desc);
  pango_layout_set_text(layout.get(), text.c_str(), -1);
  return layout;
}

}  // namespace

double pixel_density() {
  return g_density;
}

// Scoped override: the destructor puts back the previous value, so overrides may nest. Destroy
// them in reverse order on the thread that made them.
PixelDensity::PixelDensity(double density) : previous_(g_density) {
  g_density = density;
}

PixelDensity::~PixelDensity() {
  g_density = previous_;
}

void set_source(cairo_t* cr, const Rgba& c) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

// Each pass blurs rows from `a` into `tmp`, then columns back into `a`, so the result ends in
// place. The buffer must hold stride * h bytes; padding beyond w is left as it was. An empty size
// or a radius of 0 or less changes nothing.
void blur_alpha(std::vector<unsigned char>& a, int w, int h, int stride, int radius) {
  if (radius <= 0 || w <= 0 || h <= 0) return;
  std::vector<unsigned char> tmp(a.size());
  for (int pass = 0; pass < 3; ++pass) {
    for (int y = 0; y < h; ++y)
      box_pass(&a[static_cast<size_t>(y) * stride], &tmp[static_cast<size_t>(y) * stride], w, 1, radius);
    for (int x = 0; x < w; ++x) box_pass(&tmp[x], &a[x], h, stride, radius);
  }
}

void path_round_rect(cairo_t* cr, double x, double y, double w, double h, double r) {
  // Beyond half the shorter side the corner arcs would overlap: 40 by 20 with r = 15 gets r = 10,
  // so the short ends become half circles.
  r = std::max(0.0, std::min(r, std::min(w, h) / 2));
  // Without a new sub-path, cairo would join the previous shape's end to the first arc with a
  // line. The arcs run clockwise on screen, and cairo adds the straight edges between them.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
  cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

void path_ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
  // A zero scale would make the matrix singular and put the whole context into an error state.
  if (rx <= 0 || ry <= 0) return;
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_close_path(cr);
  // The path survives the restore but the scale does not, so a later stroke keeps an even width
  // around the ellipse.
  cairo_restore(cr);
}

void path_round_polygon(cairo_t* cr, const std::vector<std::pair<double, double>>& pts, double r) {
  const size_t n = pts.size();
  if (n < 3) return;
  cairo_new_sub_path(cr);
  for (size_t i = 0; i < n; ++i) {
    auto [px, py] = pts[(i + n - 1) % n];
    auto [cx, cy] = pts[i];
    auto [nx, ny] = pts[(i + 1) % n];
    const double l1 = std::hypot(px - cx, py - cy), l2 = std::hypot(nx - cx, ny - cy);
    // Cutting at most half of an edge keeps neighbouring corners from overlapping: edges of 10 and
    // 30 with r = 8 give 5. Consecutive points must differ, since the edge lengths are divisors
    // below.
    const double rr = std::min({r, l1 / 2, l2 / 2});
    const double ax = cx + (px - cx) / l1 * rr, ay = cy + (py - cy) / l1 * rr;
    const double bx = cx + (nx - cx) / l2 * rr, by = cy + (ny - cy) / l2 * rr;
    if (i == 0) {
      cairo_move_to(cr, ax, ay);
    } else {
      cairo_line_to(cr, ax, ay);
    }
    // A quadratic corner through the vertex, written as a cubic.
    cairo_curve_to(cr, ax + (cx - ax) * 2 / 3, ay + (cy - ay) * 2 / 3, bx + (cx - bx) * 2 / 3,
                   by + (cy - by) * 2 / 3, bx, by);
  }
  cairo_close_path(cr);
}

void path_star(cairo_t* cr, double cx, double cy, double r, double inner, int points, double rot_deg,
               double round) {
  std::vector<std::pair<double, double>> pts;
  const int n = std::max(3, points) * 2;
  for (int i = 0; i < n; ++i) {
    // The -90 degrees put the first tip straight up when rot_deg is 0. Even steps are tips and odd
    // ones notches; five points give ten vertices, 36 degrees apart.
    const double ang = (rot_deg - 90) * kPi / 180 + i * kPi / (n / 2);
    const double rad = (i % 2 == 0) ? r : r * inner;
    pts.emplace_back(cx + std::cos(ang) * rad, cy + std::sin(ang) * rad);
  }
  path_round_polygon(cr, pts, round);
}

void path_heart(cairo_t* cr, double cx, double cy, double s) {
  // Two lobes and a rounded point, sized so the heart spans about s × s.
  const double h = s / 2;
  cairo_new_sub_path(cr);
  // Starts at the bottom point, climbs the left lobe to the notch and comes down the right one.
  // The right-hand curves mirror the left in reverse, so change both sides together.
  cairo_move_to(cr, cx, cy + h * 0.95);
  cairo_curve_to(cr, cx - h * 0.35, cy + h * 0.62, cx - h * 1.02, cy + h * 0.2, cx - h * 1.0, cy - h * 0.3);
  cairo_curve_to(cr, cx - h * 0.98, cy - h * 0.85, cx - h * 0.3, cy - h * 1.05, cx, cy - h * 0.5);
  cairo_curve_to(cr, cx + h * 0.3, cy - h * 1.05, cx + h * 0.98, cy - h * 0.85, cx + h * 1.0, cy - h * 0.3);
  cairo_curve_to(cr, cx + h * 1.02, cy + h * 0.2, cx + h * 0.35, cy + h * 0.62, cx, cy + h * 0.95);
  cairo_close_path(cr);
}

void path_cloud(cairo_t* cr, double cx, double cy, double w) {
  // A flat-bottomed cloud of overlapping puffs, wound the same way so the union fills.
  const double u = w / 4;
  path_round_rect(cr, cx - 2 * u, cy - u * 0.2, 4 * u, u * 1.2, u * 0.6);
  // Rows are x, y and radius in units of u. Each puff's y plus radius stays below 1, the bottom of
  // the base bar, which keeps the underside flat.
  const double puffs[4][3] = {{-1.2, 0.1, 0.8}, {-0.3, -0.45, 1.1}, {0.8, -0.2, 0.95}, {1.45, 0.25, 0.65}};
  for (const auto& p : puffs) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx + p[0] * u, cy + p[1] * u, p[2] * u, 0, 2 * kPi);
    cairo_close_path(cr);
  }
}

void draw_shadow(cairo_t* cr, const PathFn& path, double opacity, double dy, double blur) {
  if (opacity <= 0) return;
  paint_blurred_mask(cr, path, ink(opacity), 0, dy, blur);
}

// The path callback is run again for the shadow, the body and after the gloss, so it must build
// the same outline on every call. The group also confines the fill rule set here, which the
// overlapping parts of a cloud depend on.
void draw_shape(cairo_t* cr, const PathFn& path, const Style& st) {
  cairo_push_group(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  // The shadow comes first because it lies underneath and because drawing it clears the current
  // path.
  if (st.shadow > 0) draw_shadow(cr, path, st.shadow, st.shadow_dy, st.shadow_blur);

  cairo_new_path(cr);
  path(cr);
  double x0, y0, x1, y1;
  cairo_fill_extents(cr, &x0, &y0, &x1, &y1);
  const double w = x1 - x0, h = y1 - y0;
  if (st.outline > 0 && st.outline_below) {
    set_source(cr, st.outline_colour);
    // The stroke is centred on the edge and the fill covers its inner half, so doubling the width
    // leaves the full outline showing outside an opaque fill.
    cairo_set_line_width(cr, st.outline * 2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
  }
  if (st.has_fill) {
    if (st.gradient > 0) {
      cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
      // The bottom shifts by 0.8 of the top's amount: a gradient of 0.10 gives +0.10 above and
      // -0.08 below. Both stops take the fill's own alpha.
      const Rgba top = shade(st.fill, st.gradient), bottom = shade(st.fill, -st.gradient * 0.8);
      cairo_pattern_add_color_stop_rgba(g, 0, top.r, top.g, top.b, st.fill.a);
      cairo_pattern_add_color_stop_rgba(g, 1, bottom.r, bottom.g, bottom.b, st.fill.a);
      cairo_set_source(cr, g);
      cairo_pattern_destroy(g);
    } else {
      set_source(cr, st.fill);
    }
    cairo_fill_preserve(cr);
  }
  if (st.highlight > 0 || st.gloss > 0) {
    cairo_save(cr);
    // Keeps the highlight and gloss inside the shape; the path is preserved for the outline stroke
    // that follows.
    cairo_clip_preserve(cr);
    if (st.highlight > 0) {
      // A 100 by 100 shape gets its highlight centred 30 across and 26 down, fading out at a
      // radius of 55.
      const double hx = x0 + w * 0.3, hy = y0 + h * 0.26, rad = std::max(w, h) * 0.55;
      cairo_pattern_t* g = cairo_pattern_create_radial(hx, hy, 0, hx, hy, rad);
      cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, st.highlight);
      cairo_pattern_add_color_stop_rgba(g, 0.55, 1, 1, 1, st.highlight * 0.35);
      cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0);
      cairo_set_source(cr, g);
      cairo_pattern_destroy(g);
      cairo_paint(cr);
    }
    if (st.gloss > 0) {
      // A soft candy shine: a rounded band inset along the top edge.
      cairo_new_path(cr);
      const double inset = std::min(w, h) * 0.1;
      path_round_rect(cr, x0 + inset * 1.4, y0 + inset * 0.8, w - inset * 2.8, h * 0.34, h * 0.17);
      cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y0 + h * 0.42);
      cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, st.gloss);
      cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0.02);
      cairo_set_source(cr, g);
      cairo_pattern_destroy(g);
      cairo_fill(cr);
      // The gloss band replaced the current path, so the shape is built again for the outline.
      cairo_new_path(cr);
      path(cr);
    }
    cairo_restore(cr);
  }
  if (st.outline > 0 && !st.outline_below) {
    set_source(cr, st.outline_colour);
    cairo_set_line_width(cr, st.outline);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
  }
  // With no outline on top, the path would still be set here and would leak into the caller's next
  // drawing.
  cairo_new_path(cr);
  cairo_pop_group_to_source(cr);
  cairo_paint_with_alpha(cr, st.opacity);
}

void draw_emoji(cairo_t* cr, const std::string& text, double cx, double cy, const EmojiOptions& o) {
  // The glyph is drawn once into a scratch surface; the sticker border, outline and shadow are grown
  // from its alpha so every emoji gets the same cut-out look.
  // The scratch surfaces have the picture's density, so a sharp set gets a sharp glyph; sizes below
  // are in art units, `px` pixels on a side.
  const double d = g_density;
  // Leaves room for the grown border, outline and blur around the glyph. The defaults give a pad
  // of 22 and a side of 194 units, or 388 pixels at density 2.
  const double pad = o.border + o.outline + o.size * 0.1 + 8;
  const int side = static_cast<int>(std::ceil(o.size * 1.5 + 2 * pad));
  const int px = static_cast<int>(std::ceil(side * d));
  SurfacePtr glyph(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, px, px));
  cairo_surface_set_device_scale(glyph.get(), d, d);
  {
    CairoPtr g(cairo_create(glyph.get()));
    if (has_svg_emoji(text)) {
      // Drawn from the vector set at the size it is shown, never scaled up from a font's bitmap.
      draw_svg_emoji(g.get(), text, side / 2.0, side / 2.0, o.size);
    } else {
      // The set has no country flags: those few come from the colour font, whose glyphs are about
      // 1.17 em tall; ask for the em that gives the wanted height.
      LayoutPtr layout = make_layout(g.get(), text, "Noto Color Emoji", o.size / 1.17);
      // Pango would otherwise draw a placeholder box for a missing glyph, so this stops the run
      // instead.
      if (pango_layout_get_unknown_glyphs_count(layout.get()) > 0) {
        throw std::runtime_error("no emoji glyph for \"" + text + "\"");
      }
      PangoRectangle ink_rect, logical;
      pango_layout_get_pixel_extents(layout.get(), &ink_rect, &logical);
      if (ink_rect.width <= 0 || ink_rect.height <= 0) {
        throw std::runtime_error("emoji \"" + text + "\" draws nothing");
      }
      // Fit the ink box into the wanted size, whatever the glyph's own proportions.
      const double k = o.size / std::max(ink_rect.width, ink_rect.height);
      // Read these from the bottom up: the ink centre moves to the origin, is scaled, then goes to
      // the middle of the surface.
      cairo_translate(g.get(), side / 2.0, side / 2.0);
      cairo_scale(g.get(), k, k);
      cairo_translate(g.get(), -(ink_rect.x + ink_rect.width / 2.0), -(ink_rect.y + ink_rect.height / 2.0));
      pango_cairo_update_layout(g.get(), layout.get());
      pango_cairo_show_layout(g.get(), layout.get());
    }
  }
  cairo_surface_flush(glyph.get());

  // Returns the glyph's silhouette widened by `grow` units; 0 gives the plain alpha. It reads byte
  // 3 of each pixel, which is where alpha sits in ARGB32 on a little-endian machine.
  auto grown_mask = [&](double grow) {
    SurfacePtr m(cairo_image_surface_create(CAIRO_FORMAT_A8, px, px));
    cairo_surface_set_device_scale(m.get(), d, d);
    const int gs = cairo_image_surface_get_stride(glyph.get()), ms = cairo_image_surface_get_stride(m.get());
    const unsigned char* gd = cairo_image_surface_get_data(glyph.get());
    unsigned char* md = cairo_image_surface_get_data(m.get());
    std::vector<unsigned char> buf(static_cast<size_t>(ms) * px, 0);
    for (int y = 0; y < px; ++y) {
      for (int x = 0; x < px; ++x)
        buf[static_cast<size_t>(y) * ms + x] = gd[static_cast<size_t>(y) * gs + x * 4 + 3];
    }
    if (grow > 0) {
      // Blur and re-threshold: a round dilation by about `grow` units with a soft edge.
      const int r = std::max(1, static_cast<int>(std::lround(grow / 1.6))) * static_cast<int>(std::lround(d));
      blur_alpha(buf, px, px, ms, r);
      for (auto& v : buf) {
        // Blurred values of 10 or less vanish and those from 36 up become solid; 20 becomes 100.
        // The narrow ramp between them is the soft edge.
        const double t = (v - 10.0) * 10.0;
        v = static_cast<unsigned char>(std::clamp(t, 0.0, 255.0));
      }
    }
    std::copy(buf.begin(), buf.end(), md);
    cairo_surface_mark_dirty(m.get());
    return m;
  };

  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, o.rotation * kPi / 180);
  if (o.flip) cairo_scale(cr, -1, 1);
  // Centres the sticker on the origin, so the flip and then the rotation act about its middle
  // before it moves to (cx, cy).
  cairo_translate(cr, -side / 2.0, -side / 2.0);
  cairo_push_group(cr);
  if (o.shadow > 0) {
    // The contact shadow is the blurred silhouette of the sticker (or of the bare glyph).
    SurfacePtr shadow = grown_mask(o.border > 0 ? o.border + o.outline : 0);
    const int ms = cairo_image_surface_get_stride(shadow.get());
    unsigned char* md = cairo_image_surface_get_data(shadow.get());
    std::vector<unsigned char> buf(md, md + static_cast<size_t>(ms) * px);
    // Softens the silhouette further: a size of 200 gives a radius of 5 at density 1 and 10 at
    // density 2.
    blur_alpha(buf, px, px, ms,
               static_cast<int>(std::lround(std::max(2, static_cast<int>(o.size / 40)) * d)));
    std::copy(buf.begin(), buf.end(), md);
    cairo_surface_mark_dirty(shadow.get());
    set_source(cr, ink(o.shadow));
    // The offset is in the sticker's own rotated axes. A bordered sticker of size 100 drops its
    // shadow by 4 + 3 units.
    cairo_mask_surface(cr, shadow.get(), 0, o.size * 0.04 + (o.border > 0 ? 3 : 2));
  }
  if (o.border > 0) {
    // The wider ink mask goes down first and the white one over it, leaving an ink ring `outline`
    // wide.
    set_source(cr, ink(0.7));
    cairo_mask_surface(cr, grown_mask(o.border + o.outline).get(), 0, 0);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_mask_surface(cr, grown_mask(o.border).get(), 0, 0);
  }
  cairo_set_source_surface(cr, glyph.get(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BEST);
  cairo_paint(cr);
  cairo_pop_group_to_source(cr);
  cairo_paint_with_alpha(cr, o.opacity);
  cairo_restore(cr);
}

double draw_text(cairo_t* cr, const std::string& text, double cx, double cy, const TextOptions& o) {
  LayoutPtr layout = make_layout(cr, text, o.font, o.size);
  if (pango_layout_get_unknown_glyphs_count(layout.get()) > 0) {
    throw std::runtime_error("font \"" + o.font + "\" cannot draw \"" + text + "\"");
  }
  PangoRectangle ink_rect, logical;
  pango_layout_get_pixel_extents(layout.get(), &ink_rect, &logical);
  double k = 1;
  const double round_w = o.size * o.round;
  // The rounding stroke adds round_w to the ink width; the ink outline is not counted. At size 60
  // with round 0.08, 200 units of ink count as 204.8, so a limit of 102.4 gives k = 0.5.
  if (o.max_width > 0 && ink_rect.width + round_w > o.max_width) k = o.max_width / (ink_rect.width + round_w);
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, k, k);
  cairo_translate(cr, -(ink_rect.x + ink_rect.width / 2.0), -(ink_rect.y + ink_rect.height / 2.0));
  cairo_push_group(cr);
  cairo_new_path(cr);
  pango_cairo_update_layout(cr, layout.get());
  pango_cairo_layout_path(cr, layout.get());
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  if (o.shadow > 0) {
    // draw_shadow clears the context's path, so a copy feeds the shadow and then restores the
    // letters. Free it after both uses.
    cairo_path_t* p = cairo_copy_path(cr);
    auto stroke_path = [p](cairo_t* c) { cairo_append_path(c, p); };
    draw_shadow(cr, stroke_path, o.shadow, o.size * 0.05 + o.outline, o.size * 0.06 + o.outline);
    cairo_new_path(cr);
    cairo_append_path(cr, p);
    cairo_path_destroy(p);
  }
  if (o.outline > 0) {
    set_source(cr, o.outline_colour);
    // Half of a centred stroke falls outside the letter. The fill's rounding stroke later covers
    // round_w / 2 of that, leaving `outline` units visible.
    cairo_set_line_width(cr, round_w + 2 * o.outline);
    cairo_stroke_preserve(cr);
  }
  set_source(cr, o.fill);
  cairo_fill_preserve(cr);
  if (round_w > 0) {
    // Stroking in the fill colour thickens the letters and rounds their corners.
    cairo_set_line_width(cr, round_w);
    cairo_stroke(cr);
  }
  cairo_new_path(cr);
  cairo_pop_group_to_source(cr);
  cairo_paint_with_alpha(cr, o.opacity);
  cairo_restore(cr);
  return (ink_rect.width + round_w) * k;
}

}  // namespace art
