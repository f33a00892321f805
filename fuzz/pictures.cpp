// Pictures and animation: PNG, skeleton JSON, its atlas, the particle curves.
#include <memory>
#include <string>
#include <vector>

#include "engine/fx/curve.h"
#include "engine/gfx/image.h"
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

// The row reader that puts pictures on the GPU: every row it hands out is whole, never more than the
// picture has.
void png_rows(Bytes b) {
  prepare();
  eng::gfx::PngRows rows;
  std::string error;
  if (!rows.open_bytes(std::vector<char>(reinterpret_cast<const char*>(b.data()),
                                         reinterpret_cast<const char*>(b.data()) + b.size()),
                       &error))
    return;
  if (rows.width() < 1 || rows.height() < 1) broken("an opened picture with no pixels");
  int seen = 0;
  unsigned sum = 0;
  while (const uint8_t* row = rows.next_row()) {
    sum += row[0] + row[static_cast<size_t>(rows.width()) * 4 - 1];  // the row's both ends are there
    if (++seen > rows.height()) broken("more rows than the picture has");
  }
  (void)sum;
  if (seen < rows.height() && rows.error().empty()) broken("rows missing without a reason");
}

// A sharp set's layout, which may come with a download: what it accepts names plain pages, enough of
// them, and frames within the limit.
void dense_layout(Bytes b) {
  prepare();
  constexpr int kSide = 4096;
  auto l = eng::gfx::parse_dense_layout(text_of(b), kSide);
  if (!l) return;
  if (l->frame_px_width < 1 || l->frame_px_width > kSide || l->frame_px_height < 1 ||
      l->frame_px_height > kSide)
    broken("a frame past the limit");
  const size_t per_page = static_cast<size_t>(l->columns) * static_cast<size_t>(l->rows);
  if (per_page == 0 || l->pages.size() != (static_cast<size_t>(l->frames) + per_page - 1) / per_page)
    broken("pages that do not hold the frames");
  for (const auto& page : l->pages)
    if (page.find('/') != std::string::npos || page.find('\\') != std::string::npos || page.front() == '.')
      broken("a page outside the layout's folder");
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
  auto atlas = eng::skeleton::Atlas::parse(
      "page.png\nsize: 64,64\nfilter: Linear,Linear\nhead\n  bounds: 0,0,32,32\n"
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
