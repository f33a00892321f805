// PNG files from and to Cairo surfaces (Cairo keeps premultiplied native-endian BGRA; PNG wants
// straight RGBA).
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

namespace art {

// Encodes an ARGB32 surface as PNG bytes. The same pixels always give the same bytes.
std::vector<unsigned char> encode_png(cairo_surface_t* surface);

// Decodes PNG bytes into a new ARGB32 surface; returns nullptr and sets `error` on failure.
cairo_surface_t* decode_png(const std::vector<unsigned char>& bytes, std::string* error);

}  // namespace art
