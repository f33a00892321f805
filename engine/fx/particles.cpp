/*
 * Simulates particle effects on the CPU: it paints a set of shapes into one texture, moves
 * particles by the rules of their type and turns them into quads for the batcher. particles_ is
 * the shared state: create(), burst() and the streams append to it, update() compacts it and adds
 * offspring, and draw() reads it in order. Particles hold raw pointers to their types, so a type
 * goes through keep() before spawn() uses it. rng_ drives the simulation and draw_rng_ the wiggles
 * seen in draw().
 */
#include "engine/fx/particles.h"

#include <algorithm>
#include <cmath>

namespace eng::fx {
namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDegRad = kPi / 180.0f;
constexpr int kCell = 64;
constexpr int kColumns = 8;
constexpr int kPixelSide = 4;
// Indices within a run are 16 bits wide, so a run must stay below 65536 vertices. 60000 is also a
// multiple of 4: 15000 whole quads, the last index being 59999.
constexpr size_t kMaxRunVertices = 60000;

// Advances x in place and returns a mixed copy, so repeated calls on one variable give a sequence.
// Any change to the constants alters what every seed produces.
uint64_t splitmix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

uint64_t rotl(uint64_t x, int k) {
  return (x << k) | (x >> (64 - k));
}

float clamp01(float v) {
  return std::clamp(v, 0.0f, 1.0f);
}

// Distance from (x, y) to the segment from the origin to (ex, ey).
float segment_distance(float x, float y, float ex, float ey) {
  // t is the point's projection as a fraction of the segment, clamped so that points beyond an end
  // measure to that end. The segment must have a length, since its square is the divisor. With the
  // end at (2, 0), the point (3, 1) gives t = 6 / 4, clamped to 1, and a distance of about 1.41.
  float t = clamp01((x * ex + y * ey) / (ex * ex + ey * ey));
  return std::hypot(x - ex * t, y - ey * t);
}

// Coverage of a shape at a point of its cell, x and y in -1..1 (y down).
float coverage(Shape shape, float x, float y) {
  const float r = std::hypot(x, y);
  const float a = std::atan2(y, x);
  switch (shape) {
    case Shape::pixel:
    case Shape::square:
      // In the 4 pixel cell of Shape::pixel the outermost samples lie at 0.167 / 4 * 2 - 1 =
      // -0.917, inside the limit, so the whole cell is opaque. In a 64 pixel cell the first column
      // lies beyond -0.97 and stays transparent.
      return std::fabs(x) <= 0.95f && std::fabs(y) <= 0.95f ? 1.0f : 0.0f;
    case Shape::disk:
      return r <= 0.95f ? 1.0f : 0.0f;
    case Shape::line:
      return std::fabs(x) <= 0.95f ? clamp01(1 - std::fabs(y) / 0.14f) : 0.0f;
    case Shape::star: {
      // Five points up: the radius runs from the tips (0.95) to the valleys (0.4) and back.
      float k = std::fmod(a + kPi / 2 + 4 * kPi, 2 * kPi / 5) / (2 * kPi / 5);
      // k = 0 at a tip gives 0.95, k = 0.5 gives 0.4, and towards 1 the edge climbs back. The 4 pi
      // added above keeps fmod's argument positive, as its result takes the argument's sign.
      float edge = 0.4f + 0.55f * std::fabs(1 - 2 * k);
      return r <= edge ? 1.0f : 0.0f;
    }
    case Shape::circle:
      return std::fabs(r - 0.85f) <= 0.07f ? 1.0f : 0.0f;
    case Shape::ring:
      return clamp01(1 - std::fabs(r - 0.7f) / 0.25f);
    case Shape::sphere:
      return r < 1 ? 1 - r * r : 0.0f;
    case Shape::flare: {
      float core = r < 1 ? std::pow(1 - r, 3.0f) : 0.0f;
      float rays = std::max(clamp01(1 - std::fabs(y) * 14) * clamp01(1 - std::fabs(x)),
                            clamp01(1 - std::fabs(x) * 14) * clamp01(1 - std::fabs(y)));
      return clamp01(core + 0.6f * rays);
    }
    case Shape::spark: {
      auto ray = [](float along, float across) {
        float taper = 0.14f * clamp01(1 - std::fabs(along));
        // The ray narrows to a point at along = 1 or -1, where taper is 0 and must not be divided
        // by.
        return taper > 0 ? clamp01(1 - std::fabs(across) / taper) : 0.0f;
      };
      float core = r < 0.25f ? 1 - r / 0.25f : 0.0f;
      return clamp01(std::max({ray(x, y), ray(y, x), core}));
    }
    case Shape::explosion: {
      float edge = 0.62f + 0.18f * std::sin(5 * a) + 0.1f * std::sin(9 * a + 1.3f);
      return r <= edge ? clamp01(1.1f - r * 0.6f) : 0.0f;
    }
    case Shape::cloud: {
      const float blobs[5][3] = {{-0.4f, 0.2f, 0.45f},
                                 {0.35f, 0.25f, 0.5f},
                                 {0, -0.2f, 0.55f},
                                 {-0.6f, 0.45f, 0.3f},
                                 {0.65f, 0.45f, 0.3f}};
      float v = 0;
      // Puffs are joined by the greatest value, not the sum, so overlaps show no brighter seam.
      // Each fades over the last 0.15 before its rim: with radius 0.45, a point 0.375 from the
      // centre gets 0.5.
      for (const auto& b : blobs) v = std::max(v, clamp01((b[2] - std::hypot(x - b[0], y - b[1])) / 0.15f));
      return v;
    }
    case Shape::smoke: {
      float edge = 0.8f + 0.12f * std::sin(4 * a + 0.5f) + 0.08f * std::sin(7 * a);
      // edge is at least 0.8 - 0.12 - 0.08 = 0.6, so the division holds, and r < edge keeps the
      // base of the fractional power positive.
      return r < edge ? 0.7f * std::pow(1 - r / edge, 1.5f) : 0.0f;
    }
    case Shape::snowflake: {
      float d = 1;
      for (int k = 0; k < 6; ++k) {
        float ang = k * kPi / 3, cx = std::cos(ang), cy = std::sin(ang);
        d = std::min(d, segment_distance(x, y, 0.92f * cx, 0.92f * cy));
        // Two small branches on each arm.
        for (float side : {-1.0f, 1.0f}) {
          float bx = 0.5f * cx, by = 0.5f * cy, ba = ang + side * kPi / 4;
          d = std::min(d, segment_distance(x - bx, y - by, 0.28f * std::cos(ba), 0.28f * std::sin(ba)));
        }
      }
      return d <= 0.06f ? 1.0f : 0.0f;
    }
  }
  return 0;
}

}  // namespace

// ---- shapes ----

gfx::Pixels ParticleShapes::make_pixels() {
  gfx::Pixels p;
  p.width = kCell * kColumns;
  // Rows are rounded up: 14 shapes in 8 columns give (14 + 7) / 8 = 2, a texture of 512 by 128.
  // texture_height() repeats this sum and must agree, since draw() divides by it.
  p.height = kCell * ((kShapeCount + kColumns - 1) / kColumns);
  p.rgba.assign(static_cast<size_t>(p.width) * p.height * 4, 0);
  for (int s = 0; s < kShapeCount; ++s) {
    const Shape shape = static_cast<Shape>(s);
    const int side = shape == Shape::pixel ? kPixelSide : kCell;
    // Cells run left to right and then down, in the order of the enum, and cell() must use the
    // same arithmetic. Shape 9 lands in column 1, row 1, at pixel (64, 64).
    const int ox = (s % kColumns) * kCell, oy = (s / kColumns) * kCell;
    for (int py = 0; py < side; ++py) {
      for (int px = 0; px < side; ++px) {
        // Nine samples per pixel smooth the hard edges of coverage(): 3 samples inside give an
        // alpha of 3 / 9 * 255 = 85.
        float sum = 0;
        for (int sy = 0; sy < 3; ++sy)
          for (int sx = 0; sx < 3; ++sx)
            sum += coverage(shape, ((px + (sx + 0.5f) / 3) / side) * 2 - 1,
                            ((py + (sy + 0.5f) / 3) / side) * 2 - 1);
        uint8_t* out = p.at(ox + px, oy + py);
        out[0] = out[1] = out[2] = 255;
        out[3] = static_cast<uint8_t>(std::lround(clamp01(sum / 9) * 255));
      }
    }
  }
  return p;
}

ParticleShapes::ParticleShapes(gfx::ImageStore& images) : images_(images) {
  image_ = images_.from_pixels(make_pixels(), gfx::ImageLoad{}, "particle_shapes");
  images_.set_builtin(image_);
}

ParticleShapes::~ParticleShapes() = default;

gfx::RectI ParticleShapes::cell(Shape shape) const {
  const int s = static_cast<int>(shape);
  const int side = shape == Shape::pixel ? kPixelSide : kCell;
  return {(s % kColumns) * kCell, (s / kColumns) * kCell, side, side};
}

int ParticleShapes::texture_width() const {
  return kCell * kColumns;
}
int ParticleShapes::texture_height() const {
  return kCell * ((kShapeCount + kColumns - 1) / kColumns);
}

// ---- system ----

ParticleSystem::ParticleSystem(uint64_t seed) {
  set_seed(seed);
}

void ParticleSystem::set_seed(uint64_t seed) {
  // seed is a local copy that splitmix() advances, so the four words and draw_rng_ take five
  // successive outputs. Those differ from each other, so rng_ cannot become all zero, a state
  // xoshiro never leaves.
  for (uint64_t& s : rng_) s = splitmix(seed);
  draw_rng_ = splitmix(seed);
}

// Drawing has its own generator so that what is drawn never changes what happens next.
float ParticleSystem::draw_wiggle(float w) {
  if (w == 0) return 0;
  // The top 24 bits fit a float exactly, so the fraction cannot round up to 1.
  return (static_cast<float>(splitmix(draw_rng_) >> 40) / static_cast<float>(1 << 24) * 2 - 1) * w;
}

// xoshiro256**, 53 bits into [0, 1).
double ParticleSystem::random01() {
  const uint64_t result = rotl(rng_[1] * 5, 7) * 9;
  const uint64_t t = rng_[1] << 17;
  rng_[2] ^= rng_[0];
  rng_[3] ^= rng_[1];
  rng_[1] ^= rng_[2];
  rng_[0] ^= rng_[3];
  rng_[2] ^= t;
  rng_[3] = rotl(rng_[3], 45);
  // The top 53 bits are what a double holds exactly, so the result stays below 1. spawn() relies
  // on that when it picks a life.
  return static_cast<double>(result >> 11) * 0x1.0p-53;
}

// A position 0..1 across an emitter's region.
float ParticleSystem::distributed(Distribution d) {
  if (d == Distribution::even) return static_cast<float>(random01());
  // Bell curve round the middle (sd 1/6), drawn again when it falls outside.
  float g = 0.5f;
  for (int tries = 0; tries < 8; ++tries) {
    // A Box-Muller draw. The floor on u1 keeps log() finite when random01() returns 0.
    double u1 = std::max(random01(), 1e-12), u2 = random01();
    g = 0.5f + static_cast<float>(std::sqrt(-2 * std::log(u1)) * std::cos(2 * kPi * u2)) / 6;
    if (g >= 0 && g <= 1) break;
    // Holds the middle in case the eighth try fails as well.
    g = 0.5f;
  }
  // Swapping the halves moves the crowd from the middle to both ends: 0.45 becomes 0.95 and 0.55
  // becomes 0.05.
  if (d == Distribution::inverse_gaussian) g = g < 0.5f ? g + 0.5f : g - 0.5f;
  return g;
}

int ParticleSystem::spawn_count(int count) {
  if (count >= 0) return count;
  // With -4, random01() * 4 < 1 holds for a quarter of the draws, so one particle comes every 4
  // calls on average.
  return random01() * -count < 1 ? 1 : 0;
}

// types_ shares ownership of what particles point at. Offspring types are followed too, because
// update() spawns them by plain reference and their particles can outlive the caller's pointers.
void ParticleSystem::keep(const std::shared_ptr<const ParticleType>& type) {
  if (std::find(types_.begin(), types_.end(), type) == types_.end()) types_.push_back(type);
  if (type->death_type) keep(type->death_type);
  if (type->step_type) keep(type->step_type);
}

// Appends to the given vector so that update() can collect offspring apart. Random numbers are
// drawn in a fixed order, and range() uses one even when both limits are equal; adding, dropping
// or moving a draw changes all that follows for a seed.
void ParticleSystem::spawn(const ParticleType& t, float x, float y, gfx::Color tint,
                           std::vector<Particle>& into) {
  Particle p;
  p.type = &t;
  p.x = x;
  p.y = y;
  const float speed = range(t.speed_min, t.speed_max);
  const float dir = range(t.direction_min, t.direction_max) * kDegRad;
  p.vx = speed * std::cos(dir);
  // y grows downward, so the sine is negated: direction 90 gives a negative vy, which is up.
  p.vy = -speed * std::sin(dir);
  p.size = range(t.size_min, t.size_max);
  p.orientation = range(t.orientation_min, t.orientation_max);
  p.age = 0;
  const int lo = std::min(t.life_min, t.life_max), hi = std::max(t.life_min, t.life_max);
  // Both limits are included: for 10 and 12, random01() * 3 truncates to 0, 1 or 2.
  p.life = lo + static_cast<int>(random01() * (hi - lo + 1));
  p.mix = t.colour_mix ? static_cast<float>(random01()) : 0;
  p.frame = 0;
  if (t.random_frame && !t.image.is_none()) p.frame = static_cast<uint16_t>(random01() * 65535);
  p.tint = tint;
  into.push_back(p);
}

void ParticleSystem::create(const std::shared_ptr<const ParticleType>& type, float x, float y, int count,
                            gfx::Color tint) {
  // Unlike in burst(), a negative count is not a chance here and makes nothing.
  if (!type || count <= 0) return;
  keep(type);
  for (int i = 0; i < count; ++i) spawn(*type, x, y, tint, particles_);
}

// An id is an index into emitters_. The first slot freed by remove_emitter() is taken again with
// default settings, so an id holds only until its emitter is removed.
EmitterId ParticleSystem::add_emitter() {
  for (size_t i = 0; i < emitters_.size(); ++i) {
    if (!emitters_[i].used) {
      emitters_[i] = Emitter{};
      emitters_[i].used = true;
      return {static_cast<int>(i)};
    }
  }
  emitters_.push_back(Emitter{});
  emitters_.back().used = true;
  return {static_cast<int>(emitters_.size()) - 1};
}

void ParticleSystem::set_emitter_region(EmitterId e, float xmin, float xmax, float ymin, float ymax,
                                        EmitterShape shape, Distribution distribution) {
  if (e.value < 0 || e.value >= static_cast<int>(emitters_.size()) || !emitters_[e.value].used) return;
  Emitter& em = emitters_[e.value];
  em.xmin = xmin;
  em.xmax = xmax;
  em.ymin = ymin;
  em.ymax = ymax;
  em.shape = shape;
  em.distribution = distribution;
}

void ParticleSystem::set_emitter_stream(EmitterId e, const std::shared_ptr<const ParticleType>& type,
                                        int count) {
  if (e.value < 0 || e.value >= static_cast<int>(emitters_.size()) || !emitters_[e.value].used) return;
  // A null type is accepted and ends the stream, as update() skips emitters without one.
  if (type) keep(type);
  emitters_[e.value].stream_type = type;
  emitters_[e.value].stream_count = count;
}

void ParticleSystem::burst(EmitterId e, const std::shared_ptr<const ParticleType>& type, int count) {
  if (!type || e.value < 0 || e.value >= static_cast<int>(emitters_.size()) || !emitters_[e.value].used)
    return;
  keep(type);
  emit(emitters_[e.value], *type, spawn_count(count));
}

void ParticleSystem::remove_emitter(EmitterId e) {
  // The slot is reset, not erased, since erasing would shift the ids of later emitters. The reset
  // also drops the stream's hold on its type.
  if (e.value >= 0 && e.value < static_cast<int>(emitters_.size())) emitters_[e.value] = Emitter{};
}

void ParticleSystem::emit(const Emitter& e, const ParticleType& type, int count) {
  const float cx = (e.xmin + e.xmax) / 2, cy = (e.ymin + e.ymax) / 2;
  const float hx = (e.xmax - e.xmin) / 2, hy = (e.ymax - e.ymin) / 2;
  for (int i = 0; i < count; ++i) {
    float x = cx, y = cy;
    if (e.shape == EmitterShape::rectangle) {
      x = e.xmin + distributed(e.distribution) * (e.xmax - e.xmin);
      y = e.ymin + distributed(e.distribution) * (e.ymax - e.ymin);
    } else if (e.shape == EmitterShape::line) {
      float t = distributed(e.distribution);
      x = e.xmin + t * (e.xmax - e.xmin);
      y = e.ymin + t * (e.ymax - e.ymin);
    } else {
      // Ellipse and diamond: points of the enclosing square, drawn again until inside.
      for (int tries = 0; tries < 16; ++tries) {
        float u = distributed(e.distribution) * 2 - 1, v = distributed(e.distribution) * 2 - 1;
        bool inside =
            e.shape == EmitterShape::ellipse ? u * u + v * v <= 1 : std::fabs(u) + std::fabs(v) <= 1;
        if (inside) {
          x = cx + u * hx;
          y = cy + v * hy;
          break;
        }
      }
    }
    spawn(type, x, y, gfx::kWhite, particles_);
  }
}

void ParticleSystem::update() {
  // Offspring wait in born_ because particles_ must not grow while it is walked: its storage could
  // move, and newborns would age in the frame they appear.
  born_.clear();
  size_t kept = 0;
  for (size_t i = 0; i < particles_.size(); ++i) {
    // Works on a copy and writes it back at kept, which never exceeds i. Survivors close the gaps
    // left by the dead and keep their order, which draw() depends on.
    Particle p = particles_[i];
    const ParticleType& t = *p.type;
    // Ageing comes first, so a particle with life 1 dies on its first update without moving, and
    // its death particles start at its last position.
    if (++p.age >= p.life) {
      if (t.death_type)
        for (int n = spawn_count(t.death_count); n > 0; --n) spawn(*t.death_type, p.x, p.y, p.tint, born_);
      continue;
    }
    if (t.speed_increment != 0 || t.direction_increment != 0) {
      // Speed stops at 0, so a negative increment brakes a particle but does not reverse it.
      float speed = std::max(0.0f, std::hypot(p.vx, p.vy) + t.speed_increment);
      float dir = std::atan2(-p.vy, p.vx) + t.direction_increment * kDegRad;
      p.vx = speed * std::cos(dir);
      p.vy = -speed * std::sin(dir);
    }
    if (t.gravity != 0) {
      p.vx += t.gravity * std::cos(t.gravity_direction * kDegRad);
      p.vy -= t.gravity * std::sin(t.gravity_direction * kDegRad);
    }
    // The wiggle bends a copy of the velocity for this one move. p.vx and p.vy stay as they are,
    // so the offsets do not pile up over the frames.
    float mx = p.vx, my = p.vy;
    if (t.speed_wiggle != 0 || t.direction_wiggle != 0) {
      float speed = std::max(0.0f, std::hypot(mx, my) + wiggle(t.speed_wiggle));
      float dir = std::atan2(-my, mx) + wiggle(t.direction_wiggle) * kDegRad;
      mx = speed * std::cos(dir);
      my = -speed * std::sin(dir);
    }
    p.x += mx;
    p.y += my;
    p.size = std::max(0.0f, p.size + t.size_increment);
    p.orientation += t.orientation_increment;
    if (t.step_type)
      for (int n = spawn_count(t.step_count); n > 0; --n) spawn(*t.step_type, p.x, p.y, p.tint, born_);
    particles_[kept++] = p;
  }
  particles_.resize(kept);
  // Newborns go behind the survivors and the streams' particles behind those, so the vector stays
  // ordered from oldest to newest.
  particles_.insert(particles_.end(), born_.begin(), born_.end());
  for (const Emitter& e : emitters_)
    if (e.used && e.stream_type) emit(e, *e.stream_type, spawn_count(e.stream_count));
}

void ParticleSystem::clear() {
  // Emitters and their streams stay, so the next update() can fill the system again.
  particles_.clear();
}

namespace {

gfx::Color lerp(gfx::Color a, gfx::Color b, float t) {
  // Channels stay within 0..255, so adding a half and truncating rounds as lround does, without the call.
  auto ch = [t](uint8_t x, uint8_t y) { return static_cast<uint8_t>(x + (y - x) * t + 0.5f); };
  return {ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b)};
}

template <typename T, typename Lerp>
T over_life(const T* values, int count, float t, Lerp lerp_fn) {
  if (count <= 1) return values[0];
  if (count == 2) return lerp_fn(values[0], values[1], t);
  // With three values each half of the life is stretched to 0..1: t = 0.75 gives 0.5 between the
  // second and the third.
  return t < 0.5f ? lerp_fn(values[0], values[1], t * 2) : lerp_fn(values[1], values[2], t * 2 - 1);
}

}  // namespace

void ParticleSystem::draw(gfx::Batcher& batcher, const ParticleShapes& shapes) {
  if (particles_.empty()) return;
  gfx::ImageStore& store = batcher.images();
  gfx::ImageId run_texture;
  int run_frame = 0;  // a frame on the run's page of its image
  gfx::Blend run_blend = gfx::Blend::Normal;
  vertices_.clear();
  indices_.clear();
  auto flush = [&] {
    if (!vertices_.empty()) batcher.draw_triangles(run_texture, vertices_, indices_, run_blend, run_frame);
    vertices_.clear();
    indices_.clear();
  };
  const float shape_tw = static_cast<float>(shapes.texture_width()),
              shape_th = static_cast<float>(shapes.texture_height());
  // What depends on the type alone is worked out once per run of particles of one type.
  struct TypeConstants {
    const ParticleType* type = nullptr;
    const gfx::Image* image = nullptr;
    gfx::ImageId texture;
    int frame = 0, page = 0;
    gfx::RectI cell;
    float density = 1;
    float tw = 0, th = 0, hw = 0, hh = 0, u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    gfx::Blend blend = gfx::Blend::Normal;
    bool turns = false;
  } k;
  // Needs k.cell, k.density, k.tw and k.th set first. A 64 pixel cell at density 2 and scale 1
  // covers 32 units, so hw is 16.
  auto set_uvs = [&k] {
    k.hw = k.cell.w / k.density / 2.0f * k.type->scale_x;
    k.hh = k.cell.h / k.density / 2.0f * k.type->scale_y;
    k.u0 = k.cell.x / k.tw;
    k.v0 = k.cell.y / k.th;
    k.u1 = (k.cell.x + k.cell.w) / k.tw;
    k.v1 = (k.cell.y + k.cell.h) / k.th;
  };
  const size_t n = particles_.size();
  vertices_.reserve(std::min(n * 4, kMaxRunVertices));
  indices_.reserve(std::min(n * 6, kMaxRunVertices / 4 * 6));
  for (size_t i = 0; i < n; ++i) {
    // Later quads cover earlier ones, so walking from the front leaves the newest particle on top.
    const Particle& p = particles_[old_to_new_ ? i : n - 1 - i];
    const ParticleType& t = *p.type;
    if (k.type != &t) {
      k.type = &t;
      k.blend = t.additive ? gfx::Blend::Additive : gfx::Blend::Normal;
      k.turns = t.orientation_relative || t.orientation_wiggle != 0 || t.orientation_increment != 0 ||
                t.orientation_min != 0 || t.orientation_max != 0;
      if (t.image.is_none()) {
        k.image = nullptr;
        k.texture = shapes.image();
        k.frame = k.page = 0;
        k.density = 1;
        k.cell = shapes.cell(t.shape);
        k.tw = shape_tw;
        k.th = shape_th;
        set_uvs();
      } else {
        k.image = &store.get_or_fallback(t.image);
        k.texture = t.image;
        k.density = k.image->density;
        // Marks the page as not looked up yet; the block below does that with the first particle's
        // frame.
        k.page = -1;
      }
    }
    // Types without random frames need one lookup per run of the type, since spawn() gives their
    // particles frame 0. With random frames the cell can change from particle to particle.
    if (k.image && (k.page < 0 || (t.random_frame && k.image->frames > 1))) {
      k.frame = gfx::ImageStore::wrap_frame(p.frame, k.image->frames);
      k.page = k.image->page_of(k.frame);
      const auto& page_texture = store.frame_texture(t.image, k.frame);
      k.tw = static_cast<float>(page_texture->width());
      k.th = static_cast<float>(page_texture->height());
      k.cell = store.frame_rect(t.image, k.frame);
      set_uvs();
    }
    // The run is keyed by page and not by frame, so particles showing different frames of one page
    // still share a run.
    const int page_frame = k.page * (k.image ? k.image->frames_per_page() : 1);
    if (k.texture != run_texture || page_frame != run_frame || k.blend != run_blend ||
        vertices_.size() + 4 > kMaxRunVertices) {
      flush();
      run_texture = k.texture;
      run_frame = page_frame;
      run_blend = k.blend;
    }
    // update() removes a particle once age reaches life, so with life 100 the last value drawn is
    // 0.99.
    const float life_t = p.life > 0 ? static_cast<float>(p.age) / p.life : 1;
    gfx::Color c = t.colour_mix ? lerp(t.colours[0], t.colours[1], p.mix)
                                : over_life(t.colours, t.colour_count, life_t, lerp);
    const float a =
        over_life(t.alphas, t.alpha_count, life_t, [](float x, float y, float f) { return x + (y - x) * f; });
    const float size = std::max(0.0f, p.size + draw_wiggle(t.size_wiggle));
    const float hw = k.hw * size, hh = k.hh * size;
    const float x = p.x + offset_x_, y = p.y + offset_y_;
    // 65025 is 255 * 255, which brings the product of two bytes back to 0..1.
    const float r = c.r * p.tint.r / 65025.0f, g = c.g * p.tint.g / 65025.0f, b = c.b * p.tint.b / 65025.0f;
    // Corners turned counter-clockwise on screen (y down): x' = x + cx cs + cy sn, y' = y - cx sn + cy cs.
    float cs = 1, sn = 0;
    if (k.turns) {
      const float angle = (p.orientation + draw_wiggle(t.orientation_wiggle)) * kDegRad;
      cs = std::cos(angle);
      sn = std::sin(angle);
      if (t.orientation_relative) {
        // Turned on by the direction of motion, composed from the velocity instead of an atan2.
        const float speed = std::sqrt(p.vx * p.vx + p.vy * p.vy);
        const float dc = speed > 0 ? p.vx / speed : 1, ds = speed > 0 ? -p.vy / speed : 0;
        // The sum of two angles by the addition formulas. Temporaries are needed because s2 still
        // reads the old cs.
        const float c2 = cs * dc - sn * ds, s2 = sn * dc + cs * ds;
        cs = c2;
        sn = s2;
      }
    }
    // (ax, -ay) is the turned half width and (bx, by) the turned half height; the corners are
    // their sums and differences. At 90 degrees cs = 0 and sn = 1, so the right edge ends up on
    // top.
    const float ax = hw * cs, ay = hw * sn, bx = hh * sn, by = hh * cs;
    // At most 59996 because of the limit checked above, so base + 3 fits in 16 bits.
    const uint16_t base = static_cast<uint16_t>(vertices_.size());
    vertices_.push_back({x - ax - bx, y + ay - by, k.u0, k.v0, r, g, b, a});
    vertices_.push_back({x + ax - bx, y - ay - by, k.u1, k.v0, r, g, b, a});
    vertices_.push_back({x + ax + bx, y - ay + by, k.u1, k.v1, r, g, b, a});
    vertices_.push_back({x - ax + bx, y + ay + by, k.u0, k.v1, r, g, b, a});
    const uint16_t quad[6] = {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2),
                              base, static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 3)};
    indices_.insert(indices_.end(), quad, quad + 6);
  }
  flush();
}

}  // namespace eng::fx
