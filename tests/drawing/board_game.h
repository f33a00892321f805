#pragma once
// The whole game in the test's process, started on the phone and sent to a drawing board, with
// touches by device, screenshots read back as pixels and the board's entities at hand.
#include <filesystem>
#include <string>
#include <vector>

#include "core/global.h"
#include "engine/app/world.h"
#include "engine/gfx/png.h"
#include "engine/input/input.h"
#include "tests/support/live_game.h"

class BoardGame : public LiveGameTest {
 public:
  // Boots the phone (on a display of w x h pixels) and goes to `scene`; returns the board's first frame
  // as the records count it.
  long enter(const std::string& scene, int w = 576, int h = 1024) {
    boot_phone(1);
    global.current_mod = "en";
    if (w != 576 || h != 1024) engine->resize_display(w, h);
    frames(5);
    engine->world().go_to(scene);
    while (engine->world().scene_name() != scene && frame() < 100) engine->run_frame();
    EXPECT_EQ(engine->world().scene_name(), scene);
    return scenes.back()["frame"].get<long>();
  }
  // A straight drag: down at f, one move per frame of `step` px, up the frame after the last move.
  long drag(long f, double x0, double y0, double x1, double y1, int moves, int device = 0) {
    down(f, device, x0, y0);
    for (int i = 1; i <= moves; ++i)
      move(f + i, device, x0 + (x1 - x0) * i / moves, y0 + (y1 - y0) * i / moves);
    up(f + moves + 1, device);
    return f + moves + 1;
  }
  // The picture of frame f: the frames before it run, then f itself with the screenshot.
  eng::gfx::Pixels shot_at(long f) {
    run_before(f);
    const auto path = (root / ("shot_" + std::to_string(f) + ".png")).string();
    engine->screenshot(path);
    engine->run_frame();
    eng::gfx::Pixels px;
    std::string error;
    EXPECT_TRUE(eng::gfx::load_png(path, &px, &error)) << error;
    return px;
  }
  // The last of a list of frames, or -1 for none.
  static long last_of(const std::vector<long>& frames) { return frames.empty() ? -1 : frames.back(); }
  template <class T>
  T* first() {
    return engine->world().first<T>();
  }
};
