#pragma once
// Particle effects: particle types (how a particle looks and moves over its life), emitters (regions
// that burst or stream particles) and systems (the live particles, updated once per frame and drawn
// through the batcher). A system draws its particles in runs of the same texture and blend, so a
// system of one kind of particle is one batch.
//
// Units are the game's: sizes relative to the shape's own size, speeds in px per frame, directions
// and angles in degrees counter-clockwise with y growing downward (270 is down), life in frames, and
// each "increment" is added once per frame. A wiggle is a random offset in [-wiggle, wiggle] drawn
// anew every frame on top of the value. Every system has its own seeded generator, so a run with the
// same seed and the same calls gives the same particles.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/gfx/batcher.h"

namespace eng::fx {

// Built-in shapes, drawn in code into one shared texture.
enum class Shape : uint8_t {
  pixel,
  disk,
  square,
  line,
  star,
  circle,
  ring,
  sphere,
  flare,
  spark,
  explosion,
  cloud,
  smoke,
  snowflake
};
inline constexpr int kShapeCount = 14;

struct ParticleType {
  Shape shape = Shape::pixel;
  gfx::ImageId image;         // an image instead of the shape when set
  bool random_frame = false;  // each particle shows a random frame of the image
  float size_min = 1, size_max = 1, size_increment = 0, size_wiggle = 0;
  float scale_x = 1, scale_y = 1;
  float orientation_min = 0, orientation_max = 0, orientation_increment = 0, orientation_wiggle = 0;
  bool orientation_relative = false;  // orientation is added to the direction of motion
  // One, two or three colours over the life (start, [middle,] end); colour_mix instead gives each
  // particle a fixed random mix of the first two.
  int colour_count = 1;
  gfx::Color colours[3] = {gfx::kWhite, gfx::kWhite, gfx::kWhite};
  bool colour_mix = false;
  int alpha_count = 1;
  float alphas[3] = {1, 1, 1};
  bool additive = false;
  int life_min = 100, life_max = 100;
  float speed_min = 0, speed_max = 0, speed_increment = 0, speed_wiggle = 0;
  float direction_min = 0, direction_max = 0, direction_increment = 0, direction_wiggle = 0;
  float gravity = 0, gravity_direction = 270;  // px per frame squared
  // Particles made where each particle dies, and beside it every frame (negative: one with a chance
  // of 1 in -n per frame).
  std::shared_ptr<const ParticleType> death_type;
  int death_count = 0;
  std::shared_ptr<const ParticleType> step_type;
  int step_count = 0;
};

enum class EmitterShape : uint8_t { rectangle, ellipse, diamond, line };
enum class Distribution : uint8_t { even, gaussian, inverse_gaussian };

struct EmitterId {
  int value = -1;
  bool is_none() const { return value < 0; }
};

// The shapes' shared texture, made once per image store.
class ParticleShapes {
 public:
  explicit ParticleShapes(gfx::ImageStore& images);
  ~ParticleShapes();
  ParticleShapes(const ParticleShapes&) = delete;
  ParticleShapes& operator=(const ParticleShapes&) = delete;
  gfx::ImageId image() const { return image_; }
  // The shape's cell in the texture, in pixels; its size is the shape's own size.
  gfx::RectI cell(Shape shape) const;
  int texture_width() const;
  int texture_height() const;

  // The shapes' pixels (straight alpha, white), as uploaded; for tests and tools.
  static gfx::Pixels make_pixels();

 private:
  gfx::ImageStore& images_;
  gfx::ImageId image_;
};

class ParticleSystem {
 public:
  explicit ParticleSystem(uint64_t seed = 1);

  void set_seed(uint64_t seed);
  // Depth is kept for whoever orders drawing; smaller draws on top.
  void set_depth(float depth) { depth_ = depth; }
  float depth() const { return depth_; }
  // Offset added to every particle when drawn.
  void set_position(float x, float y) {
    offset_x_ = x;
    offset_y_ = y;
  }
  // Newest particles on top (the default) or oldest on top.
  void set_old_to_new(bool old_to_new) { old_to_new_ = old_to_new; }

  // Particles of a type at a point; `tint` multiplies their colours.
  void create(const std::shared_ptr<const ParticleType>& type, float x, float y, int count,
              gfx::Color tint = gfx::kWhite);

  EmitterId add_emitter();
  void set_emitter_region(EmitterId e, float xmin, float xmax, float ymin, float ymax, EmitterShape shape,
                          Distribution distribution);
  // A steady stream: count particles every frame (negative: a chance of 1 in -count per frame).
  void set_emitter_stream(EmitterId e, const std::shared_ptr<const ParticleType>& type, int count);
  void burst(EmitterId e, const std::shared_ptr<const ParticleType>& type, int count);
  void remove_emitter(EmitterId e);

  // One frame: live particles age, move and change; dead ones go (making their death particles);
  // then every stream emits.
  void update();
  void clear();
  int count() const { return static_cast<int>(particles_.size()); }

  void draw(gfx::Batcher& batcher, const ParticleShapes& shapes);

  struct Particle {
    const ParticleType* type;
    float x, y, vx, vy;
    float size, orientation;
    int age, life;
    float mix;  // colour mix for colour_mix types
    uint16_t frame;
    gfx::Color tint;
  };
  const std::vector<Particle>& particles() const { return particles_; }

 private:
  struct Emitter {
    bool used = false;
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    EmitterShape shape = EmitterShape::rectangle;
    Distribution distribution = Distribution::even;
    std::shared_ptr<const ParticleType> stream_type;
    int stream_count = 0;
  };

  double random01();
  float range(float lo, float hi) { return lo + static_cast<float>(random01()) * (hi - lo); }
  float wiggle(float w) { return w == 0 ? 0 : range(-w, w); }
  float draw_wiggle(float w);
  float distributed(Distribution d);
  int spawn_count(int count);
  void keep(const std::shared_ptr<const ParticleType>& type);
  void spawn(const ParticleType& type, float x, float y, gfx::Color tint, std::vector<Particle>& into);
  void emit(const Emitter& e, const ParticleType& type, int count);

  uint64_t rng_[4] = {};
  uint64_t draw_rng_ = 0;
  std::vector<Particle> particles_;
  std::vector<Particle> born_;
  std::vector<Emitter> emitters_;
  std::vector<std::shared_ptr<const ParticleType>> types_;  // keeps every type a live particle points at
  std::vector<gfx::TriVertex> vertices_;
  std::vector<uint16_t> indices_;
  float depth_ = 0, offset_x_ = 0, offset_y_ = 0;
  bool old_to_new_ = true;
};

}  // namespace eng::fx
