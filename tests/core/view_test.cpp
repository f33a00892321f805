#include "core/view.h"

#include <algorithm>
#include <filesystem>

#include "core/global.h"
#include "engine/app/engine.h"
#include "engine/gfx/png.h"
#include "tests/support/live_game.h"

namespace {

class View : public LiveGameTest {};

struct DisplayCase {
  int w, h;
  double delta_w, delta_h, width, height;
};

TEST_F(View, MainSceneFitsEveryDisplayShape) {
  const DisplayCase cases[] = {
      {576, 1024, 0, 0, 576, 1024},
      {768, 1024, -96, 0, 768, 1024},
      {1080, 2340, 0, -112, 576, 1248},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    game.reset();
    engine.reset();
    boot(c.w, c.h);
    define("main", {{{"kind", "app_controller"}}, {{"kind", "bg"}}});
    start("main");
    frames(1);
    EXPECT_DOUBLE_EQ(global.view_delta_w, c.delta_w);
    EXPECT_DOUBLE_EQ(global.view_delta_h, c.delta_h);
    EXPECT_DOUBLE_EQ(global.view_width, c.width);
    EXPECT_DOUBLE_EQ(global.view_height, c.height);
    auto& v = engine->world().view(0);
    EXPECT_EQ(v.camera, (eng::Rect{c.delta_w, c.delta_h, c.width, c.height}));
    EXPECT_EQ(v.port, (eng::Rect{0, 0, double(c.w), double(c.h)}));
  }
}

TEST_F(View, AResizeFitsAgainAndAZeroDisplayChangesNothing) {
  boot();
  define("main", {{{"kind", "app_controller"}}});
  start("main");
  frames(1);
  engine->resize_display(768, 1024);
  EXPECT_DOUBLE_EQ(global.view_delta_w, -96);
  EXPECT_EQ(engine->world().view(0).camera, (eng::Rect{-96, 0, 768, 1024}));

  events.clear();
  setup_view(0, 0);
  EXPECT_DOUBLE_EQ(global.view_delta_w, -96);
  EXPECT_EQ(engine->world().view(0).camera, (eng::Rect{-96, 0, 768, 1024}));
  EXPECT_EQ(params_of("invalid_display_width"), (std::vector<std::string>{R"({"0":""})"}));
  EXPECT_EQ(params_of("invalid_display_height"), (std::vector<std::string>{R"({"0":""})"}));
}

TEST_F(View, OtherScenesGetBandsOnlyOnVeryTallScreens) {
  boot(1000, 2000);
  define("call", {{{"kind", "bg"}}});
  start("call");
  auto& w = engine->world();
  EXPECT_TRUE(w.view(1).visible);
  EXPECT_TRUE(w.view(2).visible);
  EXPECT_DOUBLE_EQ(w.view(0).port.y, 110);  // (2000 - 1.78 * 1000) / 2
  EXPECT_DOUBLE_EQ(w.view(0).port.h, 1780);
  EXPECT_DOUBLE_EQ(w.view(2).port.y, 1890);
  // Each band takes the colour of the edge it touches: the top one the top corner, the bottom one the
  // bottom corner (a call screen's art is light at its foot, cream at its head).
  EXPECT_EQ(w.view(1).camera, (eng::Rect{0, 0, 3, 3}));
  EXPECT_EQ(w.view(2).camera, (eng::Rect{0, 1021, 3, 3}));
  EXPECT_NEAR(w.view(0).camera.w, 1024 / 1.78, 1e-9);
  EXPECT_TRUE(logged("RESIZE."));

  engine->resize_display(768, 1024);
  EXPECT_FALSE(w.view(1).visible);
  EXPECT_FALSE(w.view(2).visible);
  EXPECT_EQ(w.view(0).camera, (eng::Rect{-96, 0, 768, 1024}));
}

TEST_F(View, ScaledLengthsAndEdgeAnchors) {
  boot(768, 1024);
  define("main", {{{"kind", "app_controller"}}});
  start("main");
  EXPECT_DOUBLE_EQ(kvo(1024), 1024);
  EXPECT_DOUBLE_EQ(kvo(55), 55);
  EXPECT_DOUBLE_EQ(ko(12), 12);
  eng::Entity& e = engine->world().create<bg>(0, 0);
  e.xstart = 500;
  e.ystart = 40;
  mantain(e, "right");
  EXPECT_DOUBLE_EQ(e.x, 596);  // (768 - 576) / 2 + 500
  mantain(e, "top");
  EXPECT_DOUBLE_EQ(e.y, 40);
}

// The language screen fits like the main screen: a tall phone sees more of its sky, with no bands.
TEST_F(View, TheLanguageScreenShowsBeyondTheDesignAreaWithoutBands) {
  boot(1080, 2340);
  define("lang", {{{"kind", "bg"}}});
  start("lang");
  auto& w = engine->world();
  EXPECT_FALSE(w.view(1).visible);
  EXPECT_FALSE(w.view(2).visible);
  EXPECT_LT(global.view_delta_h, 0);
  EXPECT_EQ(w.view(0).port, (eng::Rect{0, 0, 1080, 2340}));
}

// Every game and dance scene of the built game shows the window's own shape: the design area whole and
// undistorted, the extra length beyond it, whichever way the phone is held.
TEST_F(View, EveryGameSceneFitsTheWindowWithoutStretching) {
  boot_phone(1);
  frames(2);
  const DisplayCase shapes[] = {{1920, 1080, -622.2222222222222, 0, 1820.4444444444443, 1024},
                                {1080, 2340, 0, -112, 576, 1248}};
  for (auto& shape : shapes) {
    engine->resize_display(shape.w, shape.h);
    for (const char* scene :
         {"humster_eat", "hamster_run", "hamster_gym", "pop_it", "live_coloring", "dance"}) {
      SCOPED_TRACE(std::string(scene) + " at " + std::to_string(shape.w) + "x" + std::to_string(shape.h));
      engine->world().go_to(scene);
      frames(2);
      ASSERT_EQ(this->scene(), scene);
      const auto& cam = engine->world().view(0).camera;
      EXPECT_NEAR(cam.x, shape.delta_w, 1e-6);
      EXPECT_NEAR(cam.y, shape.delta_h, 1e-6);
      EXPECT_NEAR(cam.w, shape.width, 1e-6);
      EXPECT_NEAR(cam.h, shape.height, 1e-6);
      EXPECT_NEAR(global.view_width, shape.width, 1e-6);
    }
  }
}

// A background drawn to fill the view: a 60 x 100 picture, red on its left half and blue on its right
// with its top five rows green, at the scene's middle with its own scale.
class FillingBackground : public View {
 protected:
  eng::gfx::Pixels shot(int w, int h, double scale) {
    eng::gfx::Pixels picture{60, 100, std::vector<uint8_t>(60 * 100 * 4, 255)};
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 60; ++x) {
        uint8_t* p = &picture.rgba[static_cast<size_t>(y * 60 + x) * 4];
        p[0] = y >= 5 && x < 30 ? 255 : 0;
        p[1] = y < 5 ? 255 : 0;
        p[2] = y >= 5 && x >= 30 ? 255 : 0;
      }
    std::string error;
    std::filesystem::create_directories(root / "data/sprites");
    EXPECT_TRUE(eng::gfx::save_png((root / "data/sprites/spr_bg.png").string(), picture, &error)) << error;
    data_file("sprites/spr_bg.json", R"({"xorigin": 30, "yorigin": 50})");
    boot(w, h);
    // A game scene: fitted like the phone, with nothing of the phone's own drawn over it.
    define("pop_it", {{{"kind", "bg"}, {"fields", {{"image_xscale", scale}, {"image_yscale", scale}}}}});
    start("pop_it");
    frames(1);
    const auto file = (root / "shot.png").string();
    EXPECT_TRUE(engine->capture(file));
    eng::gfx::Pixels px;
    EXPECT_TRUE(eng::gfx::load_png(file, &px, &error)) << error;
    EXPECT_EQ(px.width, w);
    game.reset();
    engine.reset();
    return px;
  }
  // One letter per 4 window pixels of row y: r, b or g, whichever is brightest, or . where none is lit.
  static std::string row(const eng::gfx::Pixels& px, int y) {
    std::string out;
    for (int x = 2; x < px.width; x += 4) {
      const uint8_t* p = &px.rgba[static_cast<size_t>(y * px.width + x) * 4];
      // Filtering blends neighbouring colours where they meet: whichever has the upper hand.
      const int top = std::max({p[0], p[1], p[2]});
      out += top < 100 ? '.' : top == p[0] ? 'r' : top == p[1] ? 'g' : 'b';
    }
    return out;
  }
};

TEST_F(FillingBackground, KeepsItsOwnScaleWhereThatAlreadyCoversTheView) {
  // 60 x 100 at 12 is 720 x 1200 about the scene's middle: the 576 x 1024 window shows its middle part,
  // red then blue, and not its green top (which would show at any smaller scale).
  const auto px = shot(576, 1024, 12);
  const std::string middle = row(px, 512);
  EXPECT_EQ(middle.find('.'), std::string::npos) << middle;
  EXPECT_EQ(middle.find_first_not_of('r'), 72u) << middle;
  EXPECT_EQ(middle.find('r', 73), std::string::npos) << middle;
  EXPECT_EQ(row(px, 0).find('g'), std::string::npos) << row(px, 0);
}

TEST_F(FillingBackground, ScalesUpToATallViewAndMirrorsOutToAWideOne) {
  // Scale 1 on a 576 x 1024 view: scaled by 10.24 to its height, 614 wide, so the copies beside the
  // middle one are mirrored (blue meets blue, red meets red) and nothing between them is bare.
  const auto px = shot(1920, 1080, 1);
  const std::string wide = row(px, 540);
  ASSERT_EQ(wide.size(), 480u);
  EXPECT_EQ(wide.find('.'), std::string::npos) << wide;
  // Window pixels per scene unit: 1080 / 1024; the middle copy spans scene x -19.2..595.2.
  auto colour_at_scene_x = [&](double sx) {
    return wide[static_cast<size_t>((sx + 622.2222) * 1080 / 1024 / 4)];
  };
  EXPECT_EQ(colour_at_scene_x(100), 'r');
  EXPECT_EQ(colour_at_scene_x(500), 'b');
  EXPECT_EQ(colour_at_scene_x(650), 'b') << "the mirrored copy on the right starts with its blue half";
  EXPECT_EQ(colour_at_scene_x(1000), 'r');
  EXPECT_EQ(colour_at_scene_x(-100), 'r') << "the mirrored copy on the left ends with its red half";
  EXPECT_EQ(colour_at_scene_x(-500), 'b');
  EXPECT_EQ(row(px, 1).find_first_not_of('g'), std::string::npos) << "the green top reaches the window's top";

  // A phone taller than the picture reaches: scaled up to the view's height, green top to red bottom.
  const auto tall = shot(1080, 2340, 1);
  EXPECT_EQ(row(tall, 1).find_first_not_of('g'), std::string::npos) << row(tall, 1);
  EXPECT_EQ(row(tall, 2338).find('.'), std::string::npos) << row(tall, 2338);
}

}  // namespace
