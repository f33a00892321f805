/*
 * Builds the bar of swatches and turns a tap on one into the current paint colour.
 * palette::on_create makes the swatches and draws a random starting number; a one-frame timer in
 * each swatch then lets the matching one set the colour. A tap stores the choice in the palette,
 * which the picture reads when painting, and in global.currentColor, which decides the swatch that
 * gets the outline.
 */
#include "drawing/colouring/palette.h"

#include <array>

#include "audio/playback.h"
#include "audio/sound_manager.h"
#include "core/art.h"
#include "core/back.h"
#include "core/global.h"
#include "core/rand.h"
#include "drawing/colouring/help_hand.h"
#include "drawing/colouring/picture.h"
#include "engine/app/kinds.h"
#include "engine/app/world.h"

DINDOLO_KIND(palette, "palette");
DINDOLO_KIND(color_sel, "color_sel");

namespace {
constexpr std::array<const char*, 15> kColourVoices{"g4_lightblue",  "g4_yellow",    "g4_blue",  "g4_orange",
                                                    "g4_lightgreen", "g4_red",       "g4_grey",  "g4_pink",
                                                    "g4_black",      "g4_white",     "g4_green", "g4_violet",
                                                    "g4_brown",      "g4_turquoise", "g4_purple"};
constexpr int kSwatches = 6;
constexpr int kColourPickHintFrames = 480;
}  // namespace

std::optional<std::string> switch_color(int number) {
  if (number < 1 || number > static_cast<int>(kColourVoices.size())) return std::nullopt;
  return kColourVoices[static_cast<size_t>(number - 1)];
}

// Splits off red from the low byte first: 0x0080FF gives r = 1, g = 128 / 255 = 0.502 and b = 0.
RgbReal norm_rgb_col(std::uint32_t c) {
  return {(c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0};
}

std::uint32_t draw_color(int number) {
  if (number < 1 || number > static_cast<int>(global.draw_colors.size())) return 0xFFFFFF;
  const Rgb& c = global.draw_colors[static_cast<size_t>(number - 1)];
  return static_cast<std::uint32_t>(c.r) | static_cast<std::uint32_t>(c.g) << 8 |
         static_cast<std::uint32_t>(c.b) << 16;
}

void palette::on_create() {
  image = load_sprite("spr_palette", "asets/live_coloring/interface/spr_palette.png");
  image_speed = 0;
  random_color = game::irandom(1, kSwatches);
  const ArtSize size = art_size(*this);
  // With art 700 wide the step is 105, so the first swatch stands 88 from the bar's left edge and
  // the sixth 613.
  color_width = size.w / 7 + 5;
  color_height = size.h / 2;
  const double left = x - size.w / 2;
  for (int i = 0; i < kSwatches; ++i) {
    auto& sel = world().create<color_sel>(left + color_width * (i + 1) - 17, top() + color_height, -2000);
    sel.numb = i + 1;
    sel.ind = i;
  }
  color = draw_color(1);
  ind = 0;
}

double palette::top() const {
  return y - art_size(*this).h / 2;
}

void palette::on_step() {
  // The bar rides with the back button, which keeps to the bottom of the screen on every display.
  if (auto* b = world().first<back>()) y = b->y - 39;
  world().each<color_sel>([&](color_sel& s) { s.y = top() + color_height; });
}

void color_sel::on_create() {
  image = builtin_sprite("spr_col_item");
  outline_ = builtin_sprite("spr_paint_outline");
  image_speed = 0;
  // numb and ind are assigned only after create has returned, so the work that needs them waits
  // for this timer.
  set_timer(0, 1);
}

void color_sel::on_timer(int n) {
  if (n != 0) return;
  image_index = numb - 1;
  auto* p = world().first<palette>();
  if (!p) return;
  p->ind = ind;
  // One swatch matches random_color, and it replaces the colour 1 that the palette set at
  // creation.
  if (numb == p->random_color) {
    p->color = draw_color(ind + 1);
    global.currentColor = numb;
  }
}

void color_sel::on_tap_pressed() {
  world().destroy_all<help_hand1>();
  if (auto* pic = world().first<scene>()) pic->set_timer(10, kColourPickHintFrames);
  if (auto* p = world().first<palette>()) {
    p->ind = ind;
    p->color = draw_color(ind + 1);
  }
  global.currentColor = numb;

  if (auto voice = switch_color(numb); voice && global.sound_manager) {
    auto& sounds = *global.sound_manager;
    sounds.play_file_snd(*voice, true);  // a name still being spoken is not started again
    // The previous voice is stopped only if its name differs; otherwise a second tap on the same
    // swatch would cut off the name being spoken.
    if (*voice != sn_prev && !sn_prev.empty()) sounds._stop({sn_prev});
    // Each swatch gets the name, so whichever is tapped next knows which voice to stop.
    world().each<color_sel>([&](color_sel& s) { s.sn_prev = *voice; });
  }
  if (global.sound_manager)
    global.sound_manager->_stop({"g4_sendpicture", "g4_colorpicture", "coloring_repeat"});
  snd("snd_click");
}

void color_sel::on_draw() {
  image_index = numb - 1;
  draw_self();
  if (global.currentColor == numb) draw_sprite_mode(outline_, 0, x, y, 1, 1, 0, 0xFFFFFF, 1);
}
