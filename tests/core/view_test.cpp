#include "core/view.h"

#include "core/global.h"
#include "engine/app/engine.h"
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

}  // namespace
