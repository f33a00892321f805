/*
 * Draws posed skeletons as textured triangles through a batcher and caches the page images they
 * need. draw first calls prepare, which loads a skeleton's atlas pages on first use and remembers
 * the outcome, then has the skeleton build its geometry and submits that batch by batch. The cache
 * is keyed by the data's address and holds a weak reference, so it does not keep skeleton data
 * alive. Images go back to the batcher's store when their owner is found expired, a page fails to
 * load or the renderer is destroyed.
 */
#include "engine/skeleton/render.h"

#include "engine/gfx/png.h"
#include "engine/gfx/texture.h"
#include "engine/io/log.h"
#include "engine/io/records.h"

namespace eng::skeleton {

gfx::Blend to_gfx_blend(BlendMode mode) {
  switch (mode) {
    case BlendMode::additive:
      return gfx::Blend::Additive;
    case BlendMode::multiply:
      return gfx::Blend::Multiply;
    case BlendMode::screen:
      return gfx::Blend::Screen;
    case BlendMode::normal:
      break;
  }
  return gfx::Blend::Normal;
}

SkeletonRenderer::SkeletonRenderer(gfx::Batcher& batcher) : batcher_(batcher) {}

// The batcher must outlive this object, because the images are removed through its store here.
SkeletonRenderer::~SkeletonRenderer() {
  for (auto& [data, pages] : pages_) release(pages);
}

void SkeletonRenderer::release(Pages& pages) {
  for (gfx::ImageId id : pages.images) batcher_.images().remove(id);
  pages.images.clear();
}

void SkeletonRenderer::collect() {
  for (auto it = pages_.begin(); it != pages_.end();) {
    if (it->second.owner.expired()) {
      release(it->second);
      it = pages_.erase(it);
    } else {
      ++it;
    }
  }
}

bool SkeletonRenderer::prepare(const std::shared_ptr<const SkeletonData>& data) {
  // Renderers whose owner never collects (a game's own, for postcards) must not keep the pages of
  // every skeleton they ever drew.
  collect();
  if (!data || !data->drawable || !data->atlas) return false;
  auto found = pages_.find(data.get());
  if (found != pages_.end()) {
    // The same address may come back for new data once the old is gone.
    if (found->second.owner.lock() == data) return found->second.ok;
    release(found->second);
    pages_.erase(found);
  }
  // The entry is made before loading, so a failure is remembered too: later calls for the same
  // data return false without loading or logging again.
  Pages& pages = pages_[data.get()];
  pages.owner = data;
  pages.ok = true;
  gfx::ImageStore& store = batcher_.images();
  for (const AtlasPage& page : data->atlas->pages()) {
    gfx::ImageId id = gfx::ImageId::none();
    if (!is_safe_page_name(page.name)) {
      log_line("skeleton " + data->name + ": page name \"" + page.name + "\" leaves the atlas folder");
    } else {
      const std::string path = data->image_dir.empty() ? page.name : data->image_dir + "/" + page.name;
      gfx::ImageLoad load;
      load.smooth = page.linear_filter;
      if (page.pma) {
        // Already premultiplied: upload as it is, so it is not multiplied twice.
        gfx::Pixels pixels;
        std::string error;
        if (gfx::load_png(path, &pixels, &error)) {
          id = store.from_texture(gfx::Texture::from_premultiplied(pixels, page.linear_filter), load, path);
        } else {
          records::asset_miss("image", path);
          log_line("skeleton " + data->name + ": page " + path + ": " + error);
        }
      } else {
        id = store.try_load_file(path, load, path);
      }
    }
    if (id.is_none()) pages.ok = false;
    // Images stay in atlas page order, since draw picks them by page index.
    pages.images.push_back(id);
  }
  if (!pages.ok) {
    log_line("skeleton " + data->name + ": a page image is missing; it will not be drawn");
    release(pages);
  }
  return pages.ok;
}

void SkeletonRenderer::draw(const Skeleton& skeleton, const DrawStyle& style) {
  if (!prepare(skeleton.shared_data())) return;
  const Pages& pages = pages_[&skeleton.data()];
  // The buffers are reused between draws and build_geometry appends, so the last skeleton's
  // triangles must go first.
  geometry_.clear();
  // Colour channels go from 0..255 to 0..1, so 51 becomes 0.2; alpha is passed on unchanged.
  skeleton.build_geometry(
      geometry_, Rgba{style.tint.r / 255.0f, style.tint.g / 255.0f, style.tint.b / 255.0f, style.alpha});
  if (geometry_.batches.empty()) return;
  if (style.clip) batcher_.set_clip(*style.clip);
  if (!style.shader.empty()) batcher_.set_shader(style.shader);
  for (const DrawBatch& b : geometry_.batches) {
    // Indices count from the batch's own first vertex, so the vertex span must start there: with
    // first_vertex 8, index 0 means vertex 8.
    batcher_.draw_triangles(
        pages.images[b.page],
        std::span<const gfx::TriVertex>(geometry_.vertices.data() + b.first_vertex, b.vertex_count),
        std::span<const uint16_t>(geometry_.indices.data() + b.first_index, b.index_count),
        to_gfx_blend(b.blend));
  }
  if (!style.shader.empty()) batcher_.reset_shader();
  if (style.clip) batcher_.clear_clip();
}

}  // namespace eng::skeleton
