#pragma once
// Drawing bits the language rooms share: built-in art by name, text drawn with the system fonts into
// an image, a flag drawn in grey, and switching touch off and on for everything.
#include <string>

#include "engine/gfx/batcher.h"
#include "engine/gfx/image.h"

namespace lang {

// The drawing objects of the running engine; null without a display.
eng::gfx::Batcher* batcher();
eng::gfx::ImageStore* images();

// A built-in image (sprites/<name>.png); none without a display.
eng::gfx::ImageId sprite(const std::string& name);

// The text as an image with its origin at the centre of the drawn area; none when nothing could be
// drawn. The caller frees it with free_image.
eng::gfx::ImageId text_image(const std::string& text, double font_size, int style, int wrap_width);
void free_image(eng::gfx::ImageId& id);

// Draws a frame of an image without its colour (packs that cannot be fetched offline).
void draw_grey(eng::gfx::ImageId image, int frame, float x, float y, const eng::gfx::SpriteStyle& style);

}  // namespace lang
