// Turns a recipe's layer list into drawing calls of the kit.
#pragma once

#include <cairo.h>

#include <string>

#include "tools/art/recipe.h"

namespace art {

// Paints layers into the current frame (origin at the frame's top-left, frame size w × h).
// Throws RecipeError naming `where` and the layer when a layer is malformed.
void paint_layers(cairo_t* cr, const json& layers, double w, double h, const std::string& where);

// Renders every frame of a job side by side into a new ARGB32 surface (caller destroys it).
cairo_surface_t* render_image(const ImageJob& job);
// Renders one page of the job's denser set: its frames in the layout's grid, `layout.density` pixels
// to the unit (caller destroys it).
cairo_surface_t* render_dense_page(const ImageJob& job, const DenseLayout& layout, int page);

}  // namespace art
