/*
 * Checks the particle system first as plain numbers, then as pixels. The numeric tests create
 * particles directly, by burst or by stream, step the system with update() and compare counts,
 * positions and lives with values worked out by hand. Randomness comes from the system's seed, so
 * the statistical checks can use fixed bounds. The drawing tests build the shape images with the
 * fixture's image store, draw through its batcher and read the display back or look at the draw
 * statistics.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/fx/particles.h"
#include "tests/engine/gfx/gfx_fixture.h"

using namespace eng::fx;
using eng::gfx::testing::PixelNear;

namespace {

std::shared_ptr<ParticleType> type_with_life(int lo, int hi) {
  auto t = std::make_shared<ParticleType>();
  t->life_min = lo;
  t->life_max = hi;
  return t;
}

}  // namespace

// A particle of life L is there for L frames: made, then gone on the L-th update.
TEST(Particles, LifetimesCountInFrames) {
  ParticleSystem sys(7);
  sys.create(type_with_life(3, 3), 0, 0, 5);
  const int expected[] = {5, 5, 5, 0};
  // The count is read before each update, so the 0 in fourth place is the state after exactly
  // three updates.
  for (int n : expected) {
    EXPECT_EQ(sys.count(), n);
    sys.update();
  }

  // A range of lives: every particle goes between its shortest and longest life, and not all at once.
  sys.create(type_with_life(2, 4), 0, 0, 300);
  // counts[i] is what is left after i updates. With lives of 2 to 4 nothing may go on the first
  // update, the lives of 2 go on the second, and the lives of 4 are the last to go, on the fourth.
  std::vector<int> counts;
  for (int i = 0; i < 5; ++i) {
    counts.push_back(sys.count());
    sys.update();
  }
  EXPECT_EQ(counts[0], 300);
  EXPECT_EQ(counts[1], 300);
  EXPECT_LT(counts[2], 300);
  EXPECT_GT(counts[3], 0);
  EXPECT_LT(counts[3], counts[2]);
  EXPECT_EQ(counts[4], 0);
}

TEST(Particles, SameSeedSameParticles) {
  auto t = type_with_life(10, 40);
  t->speed_min = 1;
  t->speed_max = 5;
  t->direction_max = 360;
  t->size_min = 0.1f;
  t->size_max = 0.5f;
  // Each run builds a new system, so the random sequence starts afresh and the seed is the only
  // difference between runs.
  auto run = [&](uint64_t seed) {
    ParticleSystem sys(seed);
    EmitterId e = sys.add_emitter();
    sys.set_emitter_region(e, -50, 50, -10, 10, EmitterShape::ellipse, Distribution::gaussian);
    sys.set_emitter_stream(e, t, 3);
    for (int i = 0; i < 30; ++i) sys.update();
    return sys.particles();
  };
  auto a = run(42), b = run(42), c = run(43);
  // Sizes are compared first because the loop indexes b by the length of a.
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].x, b[i].x);
    EXPECT_EQ(a[i].y, b[i].y);
    EXPECT_EQ(a[i].life, b[i].life);
  }
  ASSERT_FALSE(c.empty());
  EXPECT_NE(a[0].x, c[0].x);
}

TEST(Particles, StreamsBurstsAndClear) {
  ParticleSystem sys(1);
  EmitterId e = sys.add_emitter();
  sys.set_emitter_region(e, 0, 10, 0, 10, EmitterShape::rectangle, Distribution::even);
  sys.set_emitter_stream(e, type_with_life(5, 5), 10);
  // Ten particles join in each update and live for 5, so the count climbs by ten until the fifth
  // update. From the sixth on, ten leave as ten arrive and it stays at 50.
  const int expected[] = {10, 20, 30, 40, 50, 50, 50};
  for (int n : expected) {
    sys.update();
    EXPECT_EQ(sys.count(), n);
  }
  sys.set_emitter_stream(e, nullptr, 0);
  // A burst adds its particles at once, without an update: 50 from the stream plus 7. The type
  // given here is separate from the stream's, which has just been switched off.
  sys.burst(e, type_with_life(100, 100), 7);
  EXPECT_EQ(sys.count(), 57);
  sys.clear();
  EXPECT_EQ(sys.count(), 0);

  // A negative stream makes one particle with a chance of 1 in n per frame.
  sys.set_emitter_stream(e, type_with_life(100000, 100000), -4);
  for (int i = 0; i < 4000; ++i) sys.update();
  EXPECT_GT(sys.count(), 850);
  EXPECT_LT(sys.count(), 1150);

  sys.remove_emitter(e);
  sys.clear();
  sys.update();
  EXPECT_EQ(sys.count(), 0);
}

TEST(Particles, MotionSpeedDirectionAndGravity) {
  // Angles run counter-clockwise in degrees while y grows downwards, so 90 gives negative y.
  // Increments and gravity act before the move: with speed 2 up and gravity 0.5 down the steps are
  // 1.5 and 1, ending at -2.5. Speed 3 losing 1 per frame moves 2, then 1, and then stays at zero
  // instead of running backwards.
  struct Case {
    const char* what;
    float speed, speed_inc, direction, direction_inc, gravity, gravity_dir;
    int frames;
    float x, y;
  } cases[] = {
      {"up is 90", 2, 0, 90, 0, 0, 270, 3, 0, -6},
      {"right is 0", 1.5f, 0, 0, 0, 0, 270, 2, 3, 0},
      {"gravity pulls down", 2, 0, 90, 0, 0.5f, 270, 2, 0, -2.5f},
      {"slowing down stops at zero", 3, -1, 0, 0, 0, 270, 5, 2 + 1, 0},
      {"turning before each move", 1, 0, 0, 90, 0, 270, 2, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto t = type_with_life(100, 100);
    t->speed_min = t->speed_max = c.speed;
    t->speed_increment = c.speed_inc;
    t->direction_min = t->direction_max = c.direction;
    t->direction_increment = c.direction_inc;
    t->gravity = c.gravity;
    t->gravity_direction = c.gravity_dir;
    ParticleSystem sys;
    sys.create(t, 0, 0, 1);
    for (int i = 0; i < c.frames; ++i) sys.update();
    EXPECT_NEAR(sys.particles()[0].x, c.x, 1e-4);
    EXPECT_NEAR(sys.particles()[0].y, c.y, 1e-4);
  }
}

TEST(Particles, EmitterRegionsAndDistributions) {
  struct Case {
    EmitterShape shape;
    Distribution dist;
  } cases[] = {
      {EmitterShape::rectangle, Distribution::even}, {EmitterShape::rectangle, Distribution::gaussian},
      {EmitterShape::ellipse, Distribution::even},   {EmitterShape::diamond, Distribution::inverse_gaussian},
      {EmitterShape::line, Distribution::even},
  };
  auto t = type_with_life(10, 10);
  // Share of particles in the middle third of the region's width, 0 to 200. An even spread puts
  // about 1/3 of them there.
  auto middle_share = [](const ParticleSystem& s) {
    int mid = 0;
    for (const auto& p : s.particles()) mid += std::fabs(p.x - 100) < 100 / 3.0f;
    return mid / static_cast<float>(s.count());
  };
  float even_share = 0, gauss_share = 0;
  for (const Case& c : cases) {
    ParticleSystem sys(3);
    EmitterId e = sys.add_emitter();
    sys.set_emitter_region(e, 0, 200, -40, 40, c.shape, c.dist);
    sys.burst(e, t, 2000);
    for (const auto& p : sys.particles()) {
      ASSERT_GE(p.x, 0);
      ASSERT_LE(p.x, 200);
      ASSERT_GE(p.y, -40);
      ASSERT_LE(p.y, 40);
      // Position scaled so that the region runs from -1 to 1 on both axes, which turns the ellipse
      // into a unit circle and the diamond into |u| + |v| <= 1.
      float u = (p.x - 100) / 100, v = p.y / 40;
      if (c.shape == EmitterShape::ellipse) {
        ASSERT_LE(u * u + v * v, 1.0001f);
      }
      if (c.shape == EmitterShape::diamond) {
        ASSERT_LE(std::fabs(u) + std::fabs(v), 1.0001f);
      }
      if (c.shape == EmitterShape::line) {
        // The line runs from the region's top-left corner to its bottom-right one: x = 50 must
        // give y = -20.
        ASSERT_NEAR(p.y, -40 + (p.x / 200) * 80, 1e-3);
      }
    }
    if (c.shape == EmitterShape::rectangle)
      (c.dist == Distribution::even ? even_share : gauss_share) = middle_share(sys);
  }
  EXPECT_NEAR(even_share, 1 / 3.0f, 0.05f);
  EXPECT_GT(gauss_share, 0.6f);  // the bell curve crowds the middle
}

TEST(Particles, DeathAndStepParticles) {
  auto sparkle = type_with_life(10, 10);
  auto trail = type_with_life(2, 2);
  trail->death_type = sparkle;
  trail->death_count = 1;
  trail->speed_min = trail->speed_max = 5;
  ParticleSystem sys;
  sys.create(trail, 0, 0, 4);
  // The first update moves the trails to x = 5. The second ends their life of 2 before they move
  // again, and each leaves one sparkle in its place, so the count is still 4.
  sys.update();
  sys.update();
  ASSERT_EQ(sys.count(), 4);
  for (const auto& p : sys.particles()) {
    EXPECT_EQ(p.type, sparkle.get());
    EXPECT_NEAR(p.x, 5, 1e-4);  // where the trail died
  }
  trail.reset();  // the system keeps the types its particles use
  auto stepper = type_with_life(3, 3);
  stepper->step_type = sparkle;
  stepper->step_count = 2;
  sys.clear();
  sys.create(stepper, 0, 0, 1);
  sys.update();
  // One update leaves the stepper itself plus the two sparkles it dropped.
  EXPECT_EQ(sys.count(), 3);
}

TEST(ParticleShapes, EveryShapeHasItsOwnPicture) {
  auto pixels = ParticleShapes::make_pixels();
  std::vector<std::vector<uint8_t>> seen;
  for (int s = 0; s < kShapeCount; ++s) {
    // The picture is a grid of 64 px cells, eight to a row, so shape 9 starts at (64, 64). Shape 0
    // is only looked at in its first 4 by 4 pixels.
    const int ox = (s % 8) * 64, oy = (s / 8) * 64, side = s == 0 ? 4 : 64;
    std::vector<uint8_t> alpha;
    int opaque = 0;
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        alpha.push_back(pixels.at(ox + x, oy + y)[3]);
        opaque += alpha.back() > 128;
      }
    EXPECT_GT(opaque, 0) << s;
    // Only alpha is compared, so two shapes that differ in colour alone would count as the same
    // picture.
    for (const auto& other : seen) EXPECT_NE(alpha, other) << s;
    seen.push_back(alpha);
  }
  EXPECT_EQ(pixels.at(0, 0)[3], 255);    // pixel
  EXPECT_EQ(pixels.at(64, 0)[3], 0);     // disk corner
  EXPECT_EQ(pixels.at(96, 32)[3], 255);  // disk centre
}

namespace {

class ParticleDraw : public eng::gfx::testing::GfxTest {};

}  // namespace

// Colours and opacity go start -> middle -> end over the life; additive particles add up.
TEST_F(ParticleDraw, ColoursOverLifeAndBlending) {
  ParticleShapes shapes(*images);
  auto t = type_with_life(10, 10);
  t->shape = Shape::square;
  t->size_min = t->size_max = 0.25f;  // 16 px
  t->colour_count = 3;
  t->colours[0] = {255, 255, 255};
  t->colours[1] = {255, 0, 0};
  t->colours[2] = {0, 0, 255};
  ParticleSystem sys;
  sys.create(t, 20, 20, 1);
  auto frame = [&] {
    batcher->clear(eng::gfx::kBlack);
    sys.draw(*batcher, shapes);
    batcher->flush();
    return display->read_pixels();
  };
  EXPECT_TRUE(PixelNear(frame(), 20, 20, 255, 255, 255, 255, 2));
  // Five updates of a life of 10 are the halfway point, where the middle one of three colours
  // shows unmixed.
  for (int i = 0; i < 5; ++i) sys.update();
  EXPECT_TRUE(PixelNear(frame(), 20, 20, 255, 0, 0, 255, 2));
  EXPECT_TRUE(PixelNear(frame(), 30, 20, 0, 0, 0, 255));  // outside the 16 px square

  auto glow = type_with_life(10, 10);
  glow->shape = Shape::square;
  glow->size_min = glow->size_max = 0.25f;
  glow->colours[0] = {0, 0, 255};
  glow->alphas[0] = 0.5f;
  glow->additive = true;
  sys.clear();
  sys.create(glow, 40, 20, 2);
  EXPECT_TRUE(PixelNear(frame(), 40, 20, 0, 0, 255, 255, 2));  // two halves add to full blue
}

TEST_F(ParticleDraw, OneTypeIsOneDrawCall) {
  ParticleShapes shapes(*images);
  auto t = type_with_life(100, 100);
  t->shape = Shape::flare;
  t->size_min = 0.05f;
  t->size_max = 0.2f;
  t->orientation_max = 360;
  ParticleSystem sys;
  EmitterId e = sys.add_emitter();
  sys.set_emitter_region(e, 0, 64, 0, 48, EmitterShape::rectangle, Distribution::even);
  sys.burst(e, t, 2000);
  // Anything still queued is sent before the counters are reset, so that only the particles are
  // counted. Each particle is a quad of two triangles, hence 4000.
  batcher->flush();
  batcher->reset_stats();
  sys.draw(*batcher, shapes);
  batcher->flush();
  EXPECT_EQ(batcher->stats().draw_calls, 1);
  EXPECT_EQ(batcher->stats().triangles, 4000);
}
