#pragma once
// Run-time art: images and skeletons loaded by path under a name, reused while loaded, remembered in
// the queue `loaded_sprites`, and freed together by clean_resource.
#include <optional>
#include <string>

#include "engine/app/entity.h"

// Loads (or, unless forced, reuses) the art at `path` under `name`. Pictures get their origin from the
// arguments, else the frame's centre. A file that cannot be loaded gives the fallback image.
eng::Art load_sprite(const std::string& name, const std::string& path, bool force = false, int frames = 1,
                     std::optional<double> xorigin = std::nullopt,
                     std::optional<double> yorigin = std::nullopt);

// Finds `file` in the fixed list of art folders and loads it; `spr_close_` when no folder holds it.
eng::Art asset_add_includes(const std::string& file, std::optional<double> xorigin = std::nullopt,
                            std::optional<double> yorigin = std::nullopt);

// Frees every image of `loaded_sprites` and marks its name as not loaded.
void clean_resource();
// Frees one run-time picture before its scene ends (art a scene swaps for other art): its name is
// marked as not loaded and leaves `loaded_sprites`. Nothing happens for a name not loaded.
void release_sprite(const std::string& name);

// The registry entry of a name (none when not loaded).
eng::Art registered_sprite(const std::string& name);
// A built-in image by resource name ("spr_close_").
eng::Art builtin_sprite(const std::string& name);
// A built-in skeleton ("sprites/<name>.json"), loaded on first use and kept for the whole run.
eng::Art builtin_skeleton(const std::string& name);
bool art_exists(const eng::Art& art);
// Forgets the registry (a new run of the game).
void reset_art_registry();

// Geometry of an entity's art as drawn, for touch.
struct ArtSize {
  double w = 0, h = 0;  // one frame, unscaled
};
ArtSize art_size(const eng::Entity& e);
// The same for a picture that no entity shows yet.
ArtSize art_size(const eng::Art& art);
// The axis-aligned box, in scene units, around the opaque part of the picture as drawn (origin, scales
// and turn applied); for a skeleton, the box around its posed attachments. Nothing when the entity shows
// no art, the picture is fully transparent or the skeleton draws nothing.
struct ArtBox {
  double l, t, r, b;
};
std::optional<ArtBox> art_drawn_box(const eng::Entity& e);
bool art_bbox_hit(const eng::Entity& e, double x, double y);
bool art_hit_exact(const eng::Entity& e, double x, double y);

// A plain draw of one frame of an image with a transform, tint (24-bit, red low) and opacity.
void draw_sprite_mode(const eng::Art& image, int frame, double x, double y, double xscale, double yscale,
                      double angle, int colour, double alpha);

// The entity kind that frees the run-time art at the end of the scene it is placed in.
class clean_resource_entity : public eng::Entity {
 public:
  void on_scene_end() override;
};
