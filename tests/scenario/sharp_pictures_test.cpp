// The animals' pictures on a screen of 1080 x 1920 pixels, 1.875 pixels to the unit: drawn from their
// sharp sets, so they are as sharp as the screen, not a small picture blown up.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "calls/calls.h"
#include "core/global.h"
#include "engine/gfx/image.h"
#include "engine/gfx/png.h"
#include "tests/support/game_test.h"
#include "tests/support/live_game.h"

namespace {

class SharpPictures : public GameTest {};
class SharpPicturesLive : public LiveGameTest {};

// The cow's portrait during its call, in scene units: it hops a little, so a margin around it.
constexpr int kLeft = 200, kTop = 380, kWidth = 176, kHeight = 180;

// A screenshot seen through scene units at `scale` pixels to the unit, with bilinear filtering, so a
// small screen's shot can be laid over a large one's.
struct Shot {
  eng::gfx::Pixels pixels;
  double scale = 1;
  double channel(double x, double y, int c) const {
    const double fx = x * scale - 0.5, fy = y * scale - 0.5;
    const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
    const double tx = fx - ix, ty = fy - iy;
    const auto at = [&](int px, int py) {
      px = std::clamp(px, 0, pixels.width - 1), py = std::clamp(py, 0, pixels.height - 1);
      return static_cast<double>(pixels.at(px, py)[c]);
    };
    return at(ix, iy) * (1 - tx) * (1 - ty) + at(ix + 1, iy) * tx * (1 - ty) +
           at(ix, iy + 1) * (1 - tx) * ty + at(ix + 1, iy + 1) * tx * ty;
  }
};

// What the large screen shows of the portrait, against the small screen's shot laid over it.
struct Comparison {
  double mean_difference = 0;  // per channel, 0..255
  double detail_ratio = 0;     // energy of neighbour differences, large over small-blown-up
  double repeated_edges = 0;   // share of edge pixels equal to a neighbour: a blocky blow-up repeats
};

Comparison compare(const Shot& large, const Shot& small) {
  Comparison out;
  const int x0 = static_cast<int>(kLeft * large.scale), y0 = static_cast<int>(kTop * large.scale);
  const int w = static_cast<int>(kWidth * large.scale), h = static_cast<int>(kHeight * large.scale);
  const auto big = [&](int x, int y, int c) {
    return static_cast<double>(large.pixels.at(x0 + x, y0 + y)[c]);
  };
  // The small shot at the large one's pixel centres.
  const auto blown = [&](int x, int y, int c) {
    return small.channel((x0 + x + 0.5) / large.scale, (y0 + y + 0.5) / large.scale, c);
  };
  double energy_big = 0, energy_blown = 0, difference = 0;
  int edges = 0, repeated = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x + 2 < w; ++x) {
      double across = 0;
      bool same_left = true, same_right = true;
      for (int c = 0; c < 3; ++c) {
        energy_big += std::pow(big(x + 1, y, c) - big(x, y, c), 2);
        energy_blown += std::pow(blown(x + 1, y, c) - blown(x, y, c), 2);
        difference += std::abs(big(x + 1, y, c) - blown(x + 1, y, c));
        across += std::abs(big(x + 2, y, c) - big(x, y, c));
        same_left = same_left && big(x + 1, y, c) == big(x, y, c);
        same_right = same_right && big(x + 1, y, c) == big(x + 2, y, c);
      }
      if (across > 60) {
        ++edges;
        repeated += same_left || same_right;
      }
    }
  }
  out.mean_difference = difference / (3.0 * h * (w - 2));
  out.detail_ratio = energy_blown > 0 ? energy_big / energy_blown : 0;
  out.repeated_edges = edges ? static_cast<double>(repeated) / edges : 1;
  return out;
}

}  // namespace

TEST_F(SharpPictures, ACallersPortraitIsAsSharpAsA1080By1920Screen) {
  const auto shoot = [&](const std::string& display) {
    reset_save();
    GameInput in;
    in.save_files = in_mode(1);  // animals: 1, 1, 2 dials the cow
    in.wait_for = kPanelsAtRest;
    in.script = {key(10, 1), key(20, 1), key(30, 2), tap(50, kCallX, kRowY)};
    const std::string file = (root / ("call_" + display + ".png")).string();
    in.screenshots = {{160, file}};
    in.frames = 170;
    in.options = {"--display", display};
    auto r = run(in);
    EXPECT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.scene_at(160), "call");
    Shot shot;
    std::string error;
    EXPECT_TRUE(eng::gfx::load_png(file, &shot.pixels, &error)) << error;
    // The call scene shows the design area's whole height on both screens.
    shot.scale = shot.pixels.height / 1024.0;
    return shot;
  };
  const Shot large = shoot("1080x1920"), small = shoot("576x1024");
  ASSERT_EQ(large.pixels.width, 1080);
  ASSERT_EQ(small.pixels.width, 576);
  const Comparison c = compare(large, small);
  // The same portrait in the same place...
  EXPECT_LT(c.mean_difference, 6);
  // ...with the detail of a picture drawn for this screen: a soft blow-up of the small one would have
  // its detail (ratio 1), and a blocky blow-up, drawn without filtering, repeats about two edge
  // pixels in three.
  EXPECT_GT(c.detail_ratio, 1.5);
  EXPECT_LT(c.repeated_edges, 0.4);
}

// Which set a picture comes from follows the screen, and pictures already loaded follow it too.
TEST_F(SharpPicturesLive, PicturesComeFromTheirSharpSetOnADenseScreen) {
  boot_phone(1);
  run_until_panels_rest();
  auto* images = engine->images();
  ASSERT_TRUE(images);
  const eng::gfx::ImageId faces = images->resource("spr_small_face");
  EXPECT_FLOAT_EQ(images->density(faces), 1);
  engine->resize_display(1080, 1920);
  EXPECT_EQ(images->resource("spr_small_face"), faces);
  EXPECT_FLOAT_EQ(images->density(faces), 2);
  EXPECT_EQ(images->frame_width(faces), 192) << "the game still sees the faces in units";
  EXPECT_EQ(images->frame_count(faces), 20);

  global.call_id = 3;
  engine->world().go_to("call");
  frames(3);
  ASSERT_EQ(scene(), "call");
  auto* portrait = first<photo_call>();
  ASSERT_TRUE(portrait);
  EXPECT_FLOAT_EQ(images->density(portrait->image.picture), 2);
  EXPECT_EQ(images->frame_width(portrait->image.picture), 530);
  EXPECT_EQ(images->height(portrait->image.picture), 564);

  engine->resize_display(576, 1024);
  EXPECT_FLOAT_EQ(images->density(portrait->image.picture), 1);
  EXPECT_FLOAT_EQ(images->density(faces), 1);
}
