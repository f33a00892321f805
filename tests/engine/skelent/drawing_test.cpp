#include <gtest/gtest.h>

#include "engine/app/particle_art.h"
#include "engine/app/skeleton_art.h"
#include "engine/gfx/display.h"
#include "tests/engine/gfx/gfx_fixture.h"
#include "tests/engine/skelent/support.h"

using eng::gfx::testing::PixelNear;
using skelent_test::SkelentTest;

namespace {

struct Shown : eng::Entity {};

class SkelentDraw : public SkelentTest {
 protected:
  // Runs one frame and returns what it drew.
  eng::gfx::Pixels frame() {
    eng::gfx::Pixels out;
    grab = &out;
    engine->run_frame();
    grab = nullptr;
    return out;
  }
  void make_drawing_engine() {
    make_engine(true);
    engine->add_hook(eng::Phase::after_draw, [this] {
      if (grab) *grab = engine->display()->read_pixels();
    });
  }
  eng::gfx::Pixels* grab = nullptr;
};

}  // namespace

// The red 20x20 square is drawn centred on the entity, scaled, tinted and faded by its fields; art that
// failed to load draws nothing.
TEST_F(SkelentDraw, SkeletonEntityDrawsWithItsFields) {
  make_drawing_engine();
  auto& d = engine->world().create<Shown>(20, 24);
  d.image = dancer();
  auto& missing = engine->world().create<Shown>(50, 24);
  missing.image = engine->skeletons().load("ghost", "dance/ghost.json");

  auto px = frame();
  EXPECT_TRUE(PixelNear(px, 20, 24, 255, 0, 0, 255));
  EXPECT_TRUE(PixelNear(px, 12, 18, 255, 0, 0, 255));
  EXPECT_TRUE(PixelNear(px, 32, 24, 0, 0, 0, 255));
  EXPECT_TRUE(PixelNear(px, 50, 24, 0, 0, 0, 255));

  d.image_xscale = 2;        // 40 wide: reaches x = 39
  d.image_blend = 0x00FFFF;  // yellow leaves red as it is
  px = frame();
  EXPECT_TRUE(PixelNear(px, 36, 24, 255, 0, 0, 255));

  d.image_blend = 0xFFFF00;  // cyan removes the red
  px = frame();
  EXPECT_TRUE(PixelNear(px, 20, 24, 0, 0, 0, 255));

  d.image_blend = 0xFFFFFF;
  d.image_alpha = 0.5;
  d.x = 40;
  px = frame();
  EXPECT_TRUE(PixelNear(px, 40, 24, 128, 0, 0, 255, 2));
  EXPECT_TRUE(PixelNear(px, 10, 24, 0, 0, 0, 255));

  // A clip rectangle keeps only its inside.
  d.image_alpha = 1;
  eng::set_skeleton_clip(d, eng::gfx::RectF{40, 0, 24, 48});
  px = frame();
  EXPECT_TRUE(PixelNear(px, 45, 24, 255, 0, 0, 255));
  EXPECT_TRUE(PixelNear(px, 35, 24, 0, 0, 0, 255));
}

// A system owned through the entity layer updates every frame, draws at its depth among entities and is
// gone when the scene ends.
TEST_F(SkelentDraw, ParticleSystemLivesForItsScene) {
  make_drawing_engine();
  auto type = std::make_shared<eng::fx::ParticleType>();
  type->shape = eng::fx::Shape::square;
  type->size_min = type->size_max = 1;
  type->colours[0] = eng::gfx::Color{0, 0, 255};
  type->life_min = type->life_max = 5;

  auto& body = engine->world().create<Shown>(20, 24, 0);
  body.image = dancer();
  auto& host = eng::create_particles(engine->world(), 1);  // behind the skeleton
  const eng::EntityId id = host.id();
  host.system.create(type, 20, 24, 1);
  host.system.create(type, 50, 24, 1);
  EXPECT_EQ(host.system.count(), 2);

  auto px = frame();
  EXPECT_TRUE(PixelNear(px, 20, 24, 255, 0, 0, 255));  // the skeleton is on top
  EXPECT_TRUE(PixelNear(px, 50, 24, 0, 0, 255, 255));
  EXPECT_EQ(host.system.particles()[0].age, 1);

  host.system.set_depth(-1);  // now in front
  px = frame();
  EXPECT_TRUE(PixelNear(px, 20, 24, 0, 0, 255, 255));

  frame();
  frame();
  frame();
  EXPECT_EQ(host.system.count(), 0);  // lived its 5 frames

  host.system.create(type, 20, 24, 3);
  engine->world().go_to("other");
  frame();
  EXPECT_EQ(eng::find_particles(engine->world(), id), nullptr);
  px = frame();
  EXPECT_TRUE(PixelNear(px, 50, 24, 0, 0, 0, 255));

  auto& again = eng::create_particles(engine->world(), 0);
  const eng::EntityId again_id = again.id();
  EXPECT_EQ(eng::find_particles(engine->world(), again_id), &again.system);
  eng::destroy_particles(engine->world(), again_id);  // freed at once outside a frame
  EXPECT_EQ(eng::find_particles(engine->world(), again_id), nullptr);
}
