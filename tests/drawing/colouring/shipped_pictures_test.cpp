// Each shipped picture can be finished by a child's taps alone: the test looks only at the screen, taps
// the largest white area it can reach with a finger, and goes on until the picture comes to life. It
// keeps the screenshots of every picture empty, half coloured and done in the test folder.
#include <algorithm>
#include <array>
#include <set>

#include "core/art.h"
#include "engine/app/skeleton_art.h"
#include "tests/drawing/colouring/colouring_run.h"

namespace {

struct Mask {
  int w = 0, h = 0;
  std::vector<int> v;
  int& at(int x, int y) { return v[static_cast<size_t>(y * w + x)]; }
};

class ShippedPictures : public ColouringRun {
 protected:
  eng::gfx::Pixels shot(const std::string& name) {
    const auto path = root / (name + ".png");
    engine->screenshot(path.string());
    frames(1);
    eng::gfx::Pixels px;
    std::string error;
    EXPECT_TRUE(eng::gfx::load_png(path.string(), &px, &error)) << error;
    const auto keep = std::filesystem::path(DINDOLO_TEST_TMP) / "colouring_shots";
    std::filesystem::create_directories(keep);
    std::filesystem::copy_file(path, keep / (name + ".png"),
                               std::filesystem::copy_options::overwrite_existing);
    return px;
  }

  // Where a finger may land so that its 20 x 20 block lies in the frame's inner box, clear of the
  // three buttons.
  bool reachable(int x, int y) {
    auto* f = frame_entity();
    if (!f->in_inner_box(x - 10, y - 10) || !f->in_inner_box(x + 10, y + 10)) return false;
    bool clear = true;
    engine->world().each<animated_button>([&](animated_button& b) {
      auto box = art_drawn_box(b);
      if (box && x + 10 >= box->l && x - 10 <= box->r && y + 10 >= box->t && y - 10 <= box->b) clear = false;
    });
    return clear;
  }

  // The most inward reachable point of the largest white area not yet tried, or nothing.
  std::optional<std::array<int, 2>> white_target(const eng::gfx::Pixels& px, const std::set<long>& tried) {
    Mask white{px.width, px.height, std::vector<int>(px.rgba.size() / 4, 0)};
    for (int y = 0; y < px.height; ++y)
      for (int x = 0; x < px.width; ++x) {
        const uint8_t* p = px.at(x, y);
        const int lo = std::min({p[0], p[1], p[2]}), hi = std::max({p[0], p[1], p[2]});
        white.at(x, y) = lo >= 225 && hi - lo <= 10 ? 1 : 0;
      }
    // Distance inward (city-block, two passes).
    Mask dist = white;
    for (int y = 0; y < px.height; ++y)
      for (int x = 0; x < px.width; ++x)
        if (dist.at(x, y)) {
          int d = 1 << 20;
          if (x > 0) d = std::min(d, dist.at(x - 1, y) + 1);
          if (y > 0) d = std::min(d, dist.at(x, y - 1) + 1);
          dist.at(x, y) = (x == 0 || y == 0) ? 1 : d;
        }
    for (int y = px.height - 1; y >= 0; --y)
      for (int x = px.width - 1; x >= 0; --x)
        if (dist.at(x, y)) {
          if (x + 1 < px.width) dist.at(x, y) = std::min(dist.at(x, y), dist.at(x + 1, y) + 1);
          if (y + 1 < px.height) dist.at(x, y) = std::min(dist.at(x, y), dist.at(x, y + 1) + 1);
        }
    // Areas by flood fill; the best point of each, the largest area first.
    Mask label{px.width, px.height, std::vector<int>(white.v.size(), 0)};
    struct Area {
      long size = 0;
      int x = 0, y = 0, d = 0;
    };
    std::vector<Area> areas;
    std::vector<std::array<int, 2>> stack;
    for (int y0 = 0; y0 < px.height; ++y0)
      for (int x0 = 0; x0 < px.width; ++x0) {
        if (!white.at(x0, y0) || label.at(x0, y0)) continue;
        Area a;
        const int id = static_cast<int>(areas.size()) + 1;
        stack.push_back({x0, y0});
        label.at(x0, y0) = id;
        while (!stack.empty()) {
          auto [x, y] = stack.back();
          stack.pop_back();
          ++a.size;
          if (dist.at(x, y) > a.d && reachable(x, y)) a = {a.size, x, y, dist.at(x, y)};
          for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= px.width || ny >= px.height) continue;
            if (!white.at(nx, ny) || label.at(nx, ny)) continue;
            label.at(nx, ny) = id;
            stack.push_back({nx, ny});
          }
        }
        areas.push_back(a);
      }
    std::sort(areas.begin(), areas.end(), [](const Area& a, const Area& b) { return a.size > b.size; });
    for (const auto& a : areas) {
      if (a.size < 100 || a.d < 3) continue;  // specks of shine and anti-aliasing
      if (tried.count(static_cast<long>(a.y) * 10000 + a.x)) continue;
      return std::array<int, 2>{a.x, a.y};
    }
    return std::nullopt;
  }
};

TEST_F(ShippedPictures, EveryRegionIsFoundOnScreenAndTheTapsAloneCompleteThePicture) {
  boot_game();
  std::set<std::string> done;
  for (int visit = 0; visit < 3; ++visit) {
    ::scene& p = enter();
    const std::string name = p.picture;
    SCOPED_TRACE(name);
    EXPECT_GE(p.scene_col_cnt, 12) << "at least twelve regions";
    EXPECT_EQ(eng::animation_frames(p, "action"), 240) << "as long as its sound";
    frames(20);
    shot("colouring_" + name + "_empty");
    std::set<long> tried;
    int taps = 0;
    bool half_taken = false;
    while (p.scene_hit_cnt < p.scene_col_cnt && taps < 3 * p.scene_col_cnt) {
      auto target = white_target(shot("colouring_" + name + "_now"), tried);
      if (!target) break;
      const int before = p.scene_hit_cnt;
      tap_swatch(1 + taps % 6);  // none of the six is anything like the white of an unpainted region
      tap((*target)[0], (*target)[1]);
      ++taps;
      frames(17);  // the fill circle runs its course
      if (p.scene_hit_cnt == before) tried.insert(static_cast<long>((*target)[1]) * 10000 + (*target)[0]);
      if (!half_taken && p.scene_hit_cnt * 2 >= p.scene_col_cnt) {
        shot("colouring_" + name + "_half");
        half_taken = true;
      }
    }
    EXPECT_EQ(p.scene_hit_cnt, p.scene_col_cnt) << "regions left white: " << [&] {
      std::string s;
      for (int n = 0; n < colouring::kRegions; ++n)
        if (p.scene_hit_t[static_cast<size_t>(n)]) s += " " + std::to_string(n);
      return s;
    }();
    ASSERT_TRUE(run_until([&] { return p.live; }, 200)) << "the picture comes to life by itself";
    frames(60);
    shot("colouring_" + name + "_done");
    done.insert(name);
    engine->world().go_to("main");
    frames(2);
  }
  EXPECT_EQ(done, (std::set<std::string>{"cat", "pony", "plane"}));
}

TEST_F(ShippedPictures, NoAnimationKeysTheColourOfARegion) {
  boot_game();
  for (int visit = 0; visit < 3; ++visit) {
    ::scene& p = enter();
    SCOPED_TRACE(p.picture);
    // Over a whole loop of "action" every region slot keeps the skeleton's white, so that the game's
    // tint, the region's number, reaches the shaders unchanged.
    p.raise(4);
    auto* in = engine->skeletons().instance(p);
    ASSERT_TRUE(in);
    for (int f = 0; f < 240; f += 6) {
      frames(6);
      for (int slot = 0; slot < in->skeleton.slot_count(); ++slot) {
        if (!colouring::region_number(in->skeleton.slot_name(slot))) continue;
        EXPECT_EQ(in->skeleton.slot_poses()[static_cast<size_t>(slot)].color,
                  (eng::skeleton::Rgba{1, 1, 1, 1}))
            << in->skeleton.slot_name(slot) << " at frame " << f;
      }
    }
    engine->world().go_to("main");
    frames(2);
  }
}

}  // namespace
