/* The implementations of Debian's header-only stb_image (PNG only) and stb_image_write, compiled once
   for the engine. Images above the engine's largest side are refused before any pixel is allocated. */
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_MAX_DIMENSIONS 8192
#include <stb/stb_image.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>
