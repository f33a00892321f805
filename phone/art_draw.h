#pragma once
// Drawing verbs for the phone's rooms: an image frame with the usual transform, and text in the
// game's image fonts.
#include <cstdint>
#include <string_view>

#include "engine/app/entity.h"
#include "engine/gfx/batcher.h"
#include "engine/gfx/font.h"

namespace eng::skeleton {
class SkeletonRenderer;
}

struct ArtStyle {
  double xscale = 1, yscale = 1, angle = 0, alpha = 1;
  std::uint32_t blend = 0xFFFFFF;
};

// Nothing without a display or a picture.
void draw_art(const eng::Art& art, int frame, double x, double y, const ArtStyle& style = {});
// Frames of a picture; 0 for none.
int art_frames(const eng::Art& art);
// Width and height of one unscaled frame; 0 for none.
double art_width(const eng::Art& art);
double art_height(const eng::Art& art);

// The built-in text font "font0" (printable ASCII from the blank on); null without a display.
const eng::gfx::Font* font0();
// The skeleton renderer of the engine's display; null without one.
eng::skeleton::SkeletonRenderer* skeleton_renderer();
// The dialer's digit font of the shared record; null before the main scene made it.
const eng::gfx::Font* digit_font();

void draw_text(const eng::gfx::Font* font, std::string_view text, double x, double y, eng::gfx::HAlign h,
               eng::gfx::VAlign v, double scale, eng::gfx::Color color, double alpha = 1);
