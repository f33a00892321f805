/*
 * Draws pictures and text for the phone through the engine's batcher, and keeps the font and
 * skeleton renderer that are costly to make again. The drawing calls do nothing and the measuring
 * calls return 0 when there is no engine or display. font0() and skeleton_renderer() make their
 * object on first use inside a cache owned by a persistent entity, so its life follows the world's
 * and not the process's.
 */
#include "phone/art_draw.h"

#include <cmath>
#include <memory>
#include <numbers>

#include "core/game.h"
#include "core/global.h"
#include "engine/app/engine.h"
#include "engine/app/kinds.h"
#include "engine/gfx/image.h"
#include "engine/skeleton/render.h"

namespace {
eng::gfx::ImageStore* store() {
  return game::has_engine() ? game::engine().images() : nullptr;
}
}  // namespace

void draw_art(const eng::Art& art, int frame, double x, double y, const ArtStyle& style) {
  // Art of another kind is skipped, just as the measuring functions below give it 0.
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

// A count of 0 also means that there is no picture or no display, so check it before dividing by
// it or taking a remainder.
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

namespace {
// What is made once per run over the display. A run-long entity owns it, so it goes with the run's
// entities, while the display is still there, and a later run or engine starts afresh.
struct EngineCache {
  std::unique_ptr<eng::gfx::Font> font0;
  std::unique_ptr<eng::skeleton::SkeletonRenderer> skeletons;
};

class art_cache_holder : public eng::Entity {
 public:
  // Persistent, so that a change of scene does not take the cache away.
  art_cache_holder() { persistent = true; }
  std::shared_ptr<EngineCache> cache = std::make_shared<EngineCache>();
  void on_draw() override {}
};
DINDOLO_KIND(art_cache_holder, "art_cache_holder");

EngineCache* engine_cache() {
  // Only a weak reference, so this static does not keep display objects alive after their holder
  // is gone. Once it has expired, the next call makes a new holder.
  static std::weak_ptr<EngineCache> current;
  if (!game::has_engine() || !store() || !game::engine().batcher()) return nullptr;
  auto cache = current.lock();
  if (!cache) {
    cache = game::world().create<art_cache_holder>(-1000, -1000).cache;
    current = cache;
  }
  // The local shared pointer ends here, and the holder entity keeps the cache alive. Callers
  // should ask again rather than store the raw pointer beyond the run.
  return cache.get();
}
}  // namespace

const eng::gfx::Font* font0() {
  auto* cache = engine_cache();
  if (!cache) return nullptr;
  // Tested on each call, so a load that gave null is tried again the next time.
  if (!cache->font0) cache->font0 = eng::gfx::Font::load_resource(*store(), "font0");
  return cache->font0.get();
}

eng::skeleton::SkeletonRenderer* skeleton_renderer() {
  auto* cache = engine_cache();
  if (!cache) return nullptr;
  if (!cache->skeletons)
    cache->skeletons = std::make_unique<eng::skeleton::SkeletonRenderer>(*game::engine().batcher());
  return cache->skeletons.get();
}

const eng::gfx::Font* digit_font() {
  // Borrowed from global.font and null while that is unset; draw_text accepts null and draws
  // nothing.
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
  // One scale serves both axes, so text keeps its proportions.
  style.xscale = style.yscale = static_cast<float>(scale);
  style.color = color;
  style.alpha = static_cast<float>(alpha);
  batcher->draw_text(*font, text, static_cast<float>(x), static_cast<float>(y), style);
}
