#include "phone/art_draw.h"

#include <memory>

#include "core/game.h"
#include "core/global.h"
#include "engine/app/engine.h"
#include "engine/gfx/image.h"

namespace {
eng::gfx::ImageStore* store() {
  return game::has_engine() ? game::engine().images() : nullptr;
}
}  // namespace

void draw_art(const eng::Art& art, int frame, double x, double y, const ArtStyle& style) {
  if (art.kind != eng::Art::Kind::image || !game::has_engine()) return;
  auto* batcher = game::engine().batcher();
  if (!batcher) return;
  eng::gfx::SpriteStyle s;
  s.xscale = static_cast<float>(style.xscale);
  s.yscale = static_cast<float>(style.yscale);
  s.angle = static_cast<float>(style.angle);
  s.tint = eng::gfx::Color::from_int(style.blend);
  s.alpha = static_cast<float>(style.alpha);
  batcher->draw_image(art.picture, frame, static_cast<float>(x), static_cast<float>(y), s);
}

int art_frames(const eng::Art& art) {
  auto* images = store();
  return art.kind == eng::Art::Kind::image && images ? images->frame_count(art.picture) : 0;
}

double art_width(const eng::Art& art) {
  auto* images = store();
  return art.kind == eng::Art::Kind::image && images ? images->frame_width(art.picture) : 0;
}

double art_height(const eng::Art& art) {
  auto* images = store();
  return art.kind == eng::Art::Kind::image && images ? images->height(art.picture) : 0;
}

const eng::gfx::Font* font0() {
  // The font follows its store: a new run with a new display makes it again.
  static eng::gfx::ImageStore* made_for = nullptr;
  static std::unique_ptr<eng::gfx::Font> font;
  auto* images = store();
  if (!images) return nullptr;
  if (made_for != images || !font || !images->exists(font->image())) {
    font = eng::gfx::Font::load_resource(*images, "font0");
    made_for = images;
  }
  return font.get();
}

const eng::gfx::Font* digit_font() {
  return global.font.get();
}

void draw_text(const eng::gfx::Font* font, std::string_view text, double x, double y, eng::gfx::HAlign h,
               eng::gfx::VAlign v, double scale, eng::gfx::Color color, double alpha) {
  if (!font || !game::has_engine()) return;
  auto* batcher = game::engine().batcher();
  if (!batcher) return;
  eng::gfx::TextStyle style;
  style.halign = h;
  style.valign = v;
  style.xscale = style.yscale = static_cast<float>(scale);
  style.color = color;
  style.alpha = static_cast<float>(alpha);
  batcher->draw_text(*font, text, static_cast<float>(x), static_cast<float>(y), style);
}
