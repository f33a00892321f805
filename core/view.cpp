#include "core/view.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "core/analytics.h"
#include "core/art.h"
#include "core/game.h"
#include "core/global.h"
#include "core/view_math.h"
#include "engine/app/engine.h"
#include "engine/app/kinds.h"
#include "engine/gfx/batcher.h"
#include "engine/io/log.h"

DINDOLO_KIND(bg, "bg");
DINDOLO_KIND(cover, "cover");
DINDOLO_KIND(cover2, "cover2");

namespace {
void report_invalid_display(int w, int h) {
  send_event("invalid_display_width", num_text(w));
  send_event("invalid_display_height", num_text(h));
}

// The display size in pixels; on every build here that is the window's size.
std::pair<int, int> display_size() {
  return {game::world().window_width(), game::world().window_height()};
}
}  // namespace

void setup_view() {
  auto [dw, dh] = display_size();
  setup_view(dw, dh);
}

void setup_view(int dw, int dh) {
  auto& w = game::world();
  auto fit = fit_view(dw, dh, w.scene_width(), w.scene_height());
  if (!fit) {
    report_invalid_display(dw, dh);
    return;
  }
  global.view_width = fit->width;
  global.view_height = fit->height;
  global.view_delta_w = fit->delta_w;
  global.view_delta_h = fit->delta_h;
  auto& v = w.view(0);
  v.visible = true;
  v.camera = {fit->delta_w, fit->delta_h, fit->width, fit->height};
  v.port = {0, 0, static_cast<double>(dw), static_cast<double>(dh)};
}

bool fitToScreen() {
  auto& w = game::world();
  auto [dw, dh] = display_size();
  auto band = letterbox(dw, dh, w.scene_width(), w.scene_height());
  if (!band) {
    w.view(1).visible = false;
    w.view(2).visible = false;
    return false;
  }
  double picture_h = dh - 2 * band->band;
  auto& v0 = w.view(0);
  v0.visible = true;
  v0.camera = {band->camera_x, 0, band->camera_w, w.scene_height()};
  v0.port = {0, band->band, static_cast<double>(dw), picture_h};
  // Each band repeats the colour of the design area's edge it touches: the top band the scene's
  // top-left corner, the bottom band its bottom-left corner, so the art meets no seam of another colour.
  for (int n : {1, 2}) {
    auto& v = w.view(n);
    v.visible = true;
    v.camera = {0, n == 1 ? 0.0 : w.scene_height() - 3.0, 3, 3};
    v.port = {0, n == 1 ? 0 : band->band + picture_h, static_cast<double>(dw), band->band};
  }
  eng::log_line("RESIZE. port " + num_text(dw) + "x" + num_text(picture_h) + ", bands " + num_text(dw) + "x" +
                num_text(band->band));
  return true;
}

void legacy_view() {
  auto& w = game::world();
  auto [dw, dh] = display_size();
  auto v = ::legacy_view(dw, dh, w.scene_width(), w.scene_height());
  if (!v) {
    report_invalid_display(dw, dh);
    return;
  }
  auto& v0 = w.view(0);
  v0.visible = true;
  v0.camera = {v->x, 0, v->width, w.scene_height()};
  v0.port = {0, 0, static_cast<double>(dw), static_cast<double>(dh)};
}

bool uses_setup_view(const std::string& scene) {
  // The language screen too: its controller fits the view this way when it starts, and the background
  // must not put bands back over it a moment later.
  static const std::array<const char*, 10> kScenes{"main",          "humster_eat", "hamster_run", "dance",
                                                   "hamster_gym",   "pop_it",      "live_coloring", "draw_neon",
                                                   "draw_bengal",   "lang"};
  for (auto* s : kScenes)
    if (scene == s) return true;
  return false;
}

void refit_view() {
  if (uses_setup_view(game::world().scene_name())) {
    setup_view();
  } else if (!fitToScreen()) {
    legacy_view();
  }
}

double ko(double v) {
  return v * global.scale;
}
double kvo(double v) {
  return v / 1024 * game::world().scene_height();
}

void mantain(eng::Entity& e, const std::string& side) {
  auto& w = game::world();
  const auto& cam = w.view(0).camera;
  double half_w = art_size(e).w * std::fabs(e.image_xscale) / 2;
  if (side == "top") {
    e.y = cam.y + e.ystart;
  } else if (side == "bottom") {
    e.y = (cam.h - w.scene_height()) / 2 + e.ystart;
  } else if (side == "left") {
    e.x = w.window_width() > cam.h + half_w ? cam.x : cam.x + half_w + 5;
  } else if (side == "right") {
    e.x = (cam.w - w.scene_width()) / 2 + e.xstart;
  }
}

bool within_design_columns(double x) {
  return x >= 0 && x <= game::world().scene_width();
}

void draw_within_design_columns(eng::Entity& e) {
  auto* batcher = game::has_engine() ? game::engine().batcher() : nullptr;
  if (!batcher) return;
  auto& w = game::world();
  const auto& cam = w.view(0).camera;
  batcher->set_clip(
      {0, static_cast<float>(cam.y), static_cast<float>(w.scene_width()), static_cast<float>(cam.h)});
  e.draw_self();
  batcher->clear_clip();
}

namespace {
// Where the copies of a drawing go: one scale for all, and the places and mirrorings across the view.
struct Tiling {
  double scale = 1;  // times the entity's own scales
  struct Tile {
    double x;
    bool mirrored;
  };
  std::vector<Tile> tiles;
};

// `box` is the art as drawn at (x, y) by its own scales; cam the view. None when the art has no extent.
std::optional<Tiling> tile_over(const ArtBox& box, double x, double y, const eng::Rect& cam) {
  const double left = box.l - x, right = box.r - x, above = y - box.t, below = box.b - y;
  if (right - left <= 0 || above + below <= 0 || cam.w <= 0 || cam.h <= 0) return std::nullopt;
  Tiling t;
  // Scaled about the origin until the art spans the view's height (an edge the art does not reach
  // past its origin at all cannot be reached by scaling; the other one still is).
  if (above > 0) t.scale = std::max(t.scale, (y - cam.y) / above);
  if (below > 0) t.scale = std::max(t.scale, (cam.y + cam.h - y) / below);
  const double k = t.scale, width = (right - left) * k, first_left = x + left * k;
  // Tile j spans [first_left + j * width, first_left + (j + 1) * width]; odd ones are mirrored, so
  // neighbours meet on the same column of the art and the seam never shows.
  const long from = static_cast<long>(std::floor((cam.x - first_left) / width));
  const long to = static_cast<long>(std::ceil((cam.x + cam.w - first_left) / width)) - 1;
  if (to - from > 64) return std::nullopt;  // a sliver of art in a huge view: not worth 64 copies
  for (long j = from; j <= to; ++j) {
    const bool odd = j % 2 != 0;
    const double place = odd ? x + (j - 1) * width + 2 * right * k : x + j * width;
    t.tiles.push_back({place, odd});
  }
  return t;
}

const eng::Rect& view_camera() {
  return game::world().view(0).camera;
}

// Draws `e`'s art over the view with draw(x, xscale, yscale) per copy; false when it has no extent.
template <class Draw>
bool fill_view(const eng::Entity& e, Draw draw) {
  const auto box = art_drawn_box(e);
  const auto tiling = box && e.image_angle == 0 ? tile_over(*box, e.x, e.y, view_camera()) : std::nullopt;
  if (!tiling) return false;
  for (const auto& tile : tiling->tiles)
    draw(tile.x, (tile.mirrored ? -e.image_xscale : e.image_xscale) * tiling->scale,
         e.image_yscale * tiling->scale);
  return true;
}
}  // namespace

void draw_filling_view(eng::Entity& e) {
  const double x = e.x, sx = e.image_xscale, sy = e.image_yscale;
  const bool filled = fill_view(e, [&](double tx, double txs, double tys) {
    e.x = tx;
    e.image_xscale = txs;
    e.image_yscale = tys;
    e.draw_self();
    e.x = x;
    e.image_xscale = sx;
    e.image_yscale = sy;
  });
  if (!filled) e.draw_self();
}

void draw_filling_view(const eng::Art& picture, int frame, double x, double y, double xscale, double yscale) {
  if (picture.kind != eng::Art::Kind::image) return;
  eng::Entity stand_in;
  stand_in.image = picture;
  stand_in.image_index = frame;
  stand_in.x = x;
  stand_in.y = y;
  stand_in.image_xscale = xscale;
  stand_in.image_yscale = yscale;
  auto draw = [&](double tx, double txs, double tys) {
    draw_sprite_mode(picture, frame, tx, y, txs, tys, 0, 0xFFFFFF, 1);
  };
  if (!fill_view(stand_in, draw)) draw(x, xscale, yscale);
}

void bg::on_create() {
  x = world().scene_width() / 2;
  y = world().scene_height() / 2;
  image_speed = 0;
  if (world().scene_name() != "dance") image = builtin_sprite("spr_bg");
  legacy_view();
}

void bg::on_scene_start() {
  if (uses_setup_view(world().scene_name())) {
    setup_view();
  } else if (!fitToScreen()) {
    legacy_view();
  }
}

void bg::on_user_event(int n) {
  if (n == 0) legacy_view();
}

void bg::on_draw() {
  double cy = world().scene_height() / 2;
  y = std::lround(image_index) == 2 ? cy - 70 : cy;
  // The art reaches past the design area; a view that shows still more (a very tall phone, a landscape
  // tablet, a desktop window) gets it scaled up and mirrored out, so no part of the window is bare.
  draw_filling_view(*this);
}

namespace {
// Stretches the strip to the display's width when it is narrower.
void widen_to_display(eng::Entity& e) {
  double image_w = art_size(e).w;
  double display_w = e.world().window_width();
  if (image_w > 0 && image_w < display_w) e.image_xscale = display_w / image_w;
}
}  // namespace

void cover::on_create() {
  if (!image) image = builtin_sprite(field<std::string>("sprite", "spr_cover"));
  widen_to_display(*this);
  image_xscale *= 1.3;
  image_yscale *= 1.3;
}

void cover::on_scene_end() {
  destroy();
}

void cover2::on_create() {
  if (!image) image = builtin_sprite(field<std::string>("sprite", "spr_cover"));
  widen_to_display(*this);
  x = world().scene_width() / 2;
  y = world().scene_height();
}

WindowRect window_in_scene() {
  auto& e = game::engine();
  const auto a = e.window_to_scene({0, 0});
  const auto b = e.window_to_scene({double(e.window_width()), double(e.window_height())});
  return {a.x, a.y, b.x - a.x, b.y - a.y};
}

namespace {
eng::gfx::RectF window_rect() {
  const auto w = window_in_scene();
  return {float(w.x), float(w.y), float(w.w), float(w.h)};
}
}  // namespace

void draw_over_window(const eng::Art& capture) {
  auto* batch = game::has_engine() ? game::engine().batcher() : nullptr;
  if (batch && capture.kind == eng::Art::Kind::image)
    batch->draw_image_stretched(capture.picture, 0, window_rect());
}

void dim_window(double opacity) {
  auto* batch = game::has_engine() ? game::engine().batcher() : nullptr;
  if (batch) batch->fill_rect(window_rect(), eng::gfx::kBlack, static_cast<float>(opacity));
}
