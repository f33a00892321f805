#include "phone/panel.h"

#include <algorithm>
#include <cmath>

#include "core/art.h"
#include "core/game.h"
#include "core/global.h"
#include "core/modal.h"
#include "core/view.h"
#include "engine/app/engine.h"
#include "engine/app/kinds.h"
#include "engine/app/world.h"
#include "languages/checker.h"
#include "phone/helper.h"

DINDOLO_KIND(panel, "panel");
DINDOLO_KIND(panel_right, "panel_right");

namespace {
// Where the image's origin puts it: the origin measured along the drawn (possibly mirrored) image.
double drawn_origin_x(const eng::Entity& e) {
  double ox = 0;
  if (auto* store = game::engine().images(); store && e.image.kind == eng::Art::Kind::image) {
    if (const auto* img = store->get(e.image.picture)) ox = img->xorigin;
  }
  return ox * e.image_xscale;
}
}  // namespace

// The drawers rest at the phone's own edges, which on a portrait phone are the window's edges too;
// on a wider window they stay with the phone instead of drifting out to the window's sides.
double panel::edge() const {
  return std::max(global.view_delta_w, 0.0);
}

void panel::on_draw() {
  draw_within_design_columns(*this);
}

double panel::left_edge() const {
  const double w = art_size(*this).w;
  const double a = x - drawn_origin_x(*this), b = a + w * image_xscale;
  return std::min(a, b);
}

double panel::right_edge() const {
  const double w = art_size(*this).w;
  const double a = x - drawn_origin_x(*this), b = a + w * image_xscale;
  return std::max(a, b);
}

bool panel::china() const {
  return engine().options().build_config == "China";
}

ch_lang& panel::make_language_button(double bx, double by) {
  auto& button = world().create<ch_lang>(bx, by, depth - 1);
  language_button = button.id();
  return button;
}

void panel::on_create() {
  if (!image) image = builtin_sprite("spr_panel");
  mt_global = true;
  if (china()) image_yscale = 0.5;
  x = edge();
  y = (world().scene_height() * 1.2 - art_size(*this).h) / 2;
  free = true;
  auto& button = make_language_button(0, china() ? y : y + 130 + 128);
  button.x = x - art_size(button).w / 2 - ko(20);
}

void panel::on_app_start() {
  x = edge() + 163;  // peeks out at the start of a run, then slides back in
  free = false;
  set_timer_seconds(0, 2);
  show = true;
}

void panel::on_timer(int n) {
  if (n == 0) free = true;
}

void panel::on_press_anywhere() {
  if (down || mt_mouse_x >= x + ko(30)) return;
  down = true;
  down_by = mt_devId_p;
  free = true;
}

void panel::on_release_anywhere() {
  if (mt_devId_r == down_by) down = false;
}

void panel::maybe_hint(bool mirrored) {
  if (_try < 2 || !show) return;
  show_help(world(), mirrored);
  _try = 0;
  show = false;
}

void panel::on_step() {
  const double l = edge();
  if (_try > 0) _try -= 0.01;
  if (down) {
    x = mdx(down_by);
    if (left_edge() > l) x = drawn_origin_x(*this) + l;
    if (x < 0) x = 0;
  } else if (x > l && free) {
    x = l + (x - l) * 0.98;
    if (std::abs(x - l) < 3) {
      x = l;
      _try += 1;
    }
  }
  maybe_hint(false);
}

double panel_right::edge() const {
  return std::min(global.view_delta_w + global.view_width, world().scene_width());
}

void panel_right::on_create() {
  if (!image) image = builtin_sprite("spr_panel");
  mt_global = true;
  image_xscale = -1;
  if (china()) image_yscale = 0.5;
  x = edge();
  y = (world().scene_height() * 1.2 - art_size(*this).h) / 2 - 70;
  x_start = x;
  xstart = x;  // the phone screen measures how far the panel is out from here
  free = true;
  _try = 0;
  show = false;
  panel_open = false;
  make_language_button(0, china() ? y + 95 : y + 130 + 128);
}

void panel_right::on_app_start() {
  // It starts the run at its edge, where its tab is in reach and the keys beside it answer.
  x = edge();
  free = false;
  set_timer_seconds(0, 0.5);
  show = true;
}

void panel_right::on_press_anywhere() {
  const double r = edge();
  if (down || mt_mouse_x >= r || mt_mouse_x <= x - ko(30)) return;
  down = true;
  down_by = mt_devId_p;
  free = true;
}

void panel_right::on_release_anywhere() {
  down = false;
}

void panel_right::on_step() {
  const double r = edge();
  if (x_start - x > 110) {
    panel_open = true;
  } else if (panel_open && x_start - x < 70) {
    panel_open = false;
    // Home again, it wakes what was put to rest, but never under a modal layer that holds the touches.
    if (!modal::any()) world().each<mtObj>([](mtObj& e) { e.mt_enable = true; });
  }
  if (_try > 0) _try -= 0.01;
  if (down) {
    x = mdx(down_by);
    // Pulled out as far as it goes: its body stands wholly inside the screen.
    if (right_edge() < r) x = r + drawn_origin_x(*this);
    if (x > r) x = r;
  } else if (x < r && free) {
    x = r + (x - r) * 0.85;
    if (std::abs(x - r) < 3) {
      x = r;
      _try += 1;
    }
  }
  maybe_hint(true);
  if (auto* button = world().find<ch_lang>(language_button)) button->x = x + art_size(*button).w / 2 + ko(20);
}

void release_side_panels() {
  if (!game::has_engine()) return;
  game::world().each<panel>([](panel& p) { p.down = false; });
}

bool side_panels_at_rest() {
  if (!game::has_engine()) return true;
  bool rest = true;
  game::world().each<panel>([&rest](panel& p) {
    auto* right = dynamic_cast<panel_right*>(&p);
    rest = rest && !p.down && p.free && p.x == (right ? right->edge() : p.edge());
  });
  return rest;
}

panel_right* right_panel() {
  return game::has_engine() ? game::world().first<panel_right>() : nullptr;
}
