// Pictures and animation: PNG, skeleton JSON, its atlas, the particle curves.
#include <memory>
#include <string>

#include "engine/fx/curve.h"
#include "engine/gfx/png.h"
#include "engine/skeleton/atlas.h"
#include "engine/skeleton/skeleton_data.h"
#include "fuzz/harness.h"

namespace fuzz {

void png(Bytes b) {
  prepare();
  eng::gfx::Pixels px;
  std::string error;
  if (!eng::gfx::decode_png(b.data(), b.size(), &px, &error)) return;
  if (px.empty() || px.rgba.size() != static_cast<size_t>(px.width) * static_cast<size_t>(px.height) * 4)
    broken("decoded picture whose pixels do not match its size");
}

// The web build's decoder, on the same bytes.
void png_stb(Bytes b) {
  prepare();
  eng::gfx::Pixels px;
  std::string error;
  if (!eng::gfx::decode_png_stb(b.data(), b.size(), &px, &error)) return;
  if (px.empty() || px.width > eng::gfx::kMaxImageSide || px.height > eng::gfx::kMaxImageSide ||
      px.rgba.size() != static_cast<size_t>(px.width) * static_cast<size_t>(px.height) * 4)
    broken("decoded picture whose pixels do not match its size");
}

void atlas(Bytes b) {
  prepare();
  std::string error;
  auto a = eng::skeleton::Atlas::parse(text_of(b), error);
  if (!a) return;
  for (const auto& r : a->regions())
    if (r.page < 0 || r.page >= static_cast<int>(a->pages().size())) broken("region on a missing page");
  for (int page = 0; page < static_cast<int>(a->pages().size()); ++page) a->set_page_size(page, 64, 64);
}

void skeleton_json(Bytes b) {
  prepare();
  // A small real atlas, so that attachments find regions and their geometry is computed too.
  std::string error;
  auto atlas = eng::skeleton::Atlas::parse("page.png\nsize: 64,64\nfilter: Linear,Linear\nhead\n  bounds: 0,0,32,32\n"
                                           "body\n  bounds: 32,0,32,64\n",
                                           error);
  auto shared = atlas ? std::make_shared<eng::skeleton::Atlas>(std::move(*atlas)) : nullptr;
  (void)eng::skeleton::parse_skeleton(text_of(b), shared, "fuzz");
}

void curves(Bytes b) {
  prepare();
  std::string error;
  (void)eng::fx::CurveLibrary::parse(text_of(b), &error);
}

}  // namespace fuzz
