#include <SDL.h>

#include "engine/app/engine.h"
#include "engine/app/runner.h"

// The frame loop's platform half on SDL: events polled at the start of each frame, and a loop paced to
// 60 frames a second in a window (as fast as possible headless).
namespace eng {

void Engine::poll_platform() {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    if (ev.type == SDL_QUIT) {
      quit_ = true;
    } else if (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
      resize_display(ev.window.data1, ev.window.data2);
    } else {
      input_.handle(ev, world_.window_width(), world_.window_height());
    }
  }
}

void attach_platform_outputs() {}  // the desktop's records go to the files the options name

void run_frames(Engine& engine) {
  const Options& o = engine.options();
  const Uint64 ticks_per_frame = SDL_GetPerformanceFrequency() / kFps;
  Uint64 next = SDL_GetPerformanceCounter();
  while (!engine.quit_requested()) {
    if (o.frames && engine.frames_run() >= *o.frames) break;
    engine.run_frame();
    if (!o.headless) {
      next += ticks_per_frame;
      const Uint64 now = SDL_GetPerformanceCounter();
      if (now < next) {
        SDL_Delay(static_cast<Uint32>((next - now) * 1000 / SDL_GetPerformanceFrequency()));
      } else if (now - next > ticks_per_frame * 10) {
        next = now;  // far behind (a debugger, a suspended laptop): do not race to catch up
      }
    }
  }
}

}  // namespace eng
