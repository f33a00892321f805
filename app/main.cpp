// The program: read the options, open the display, make the engine, start scene "main" and run.
#include <cstdio>
#include <memory>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "app/game.h"
#include "engine/app/engine.h"
#include "engine/app/gfx_screen.h"
#include "engine/app/runner.h"
#include "engine/gfx/display.h"
#include "engine/gfx/png.h"
#include "engine/io/log.h"

int main(int argc, char** argv) {
#if defined(__GLIBC__)
  // Pictures, sounds and the software GPU's textures come and go in blocks of megabytes. Left alone,
  // glibc raises its threshold for mapping blocks of their own after the first one is freed, so the
  // next ones land in the heap, whose freed room mostly stays with the process: a scene change would
  // leave the last scene's pictures counted against the next one.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
  eng::hold_log_until_sink();
  auto parsed = eng::parse_options(argc, argv);
  if (parsed.help) {
    std::fputs(eng::options_usage(), stdout);
    return 0;
  }
  if (!parsed.options) {
    std::fprintf(stderr, "dindolo: %s\n%s", parsed.error.c_str(), eng::options_usage());
    return 2;
  }
  std::string error;
  auto screen = eng::GfxScreen::open(*parsed.options, &error);
  if (!screen) {
    std::fprintf(stderr, "dindolo: cannot open the display: %s\n", error.c_str());
    return 1;
  }
  if (auto* display = screen->display()) {
    const std::string data = parsed.options->data_dir.empty() ? DINDOLO_DATA_DIR : parsed.options->data_dir;
    eng::gfx::Pixels icon;
    if (eng::gfx::load_png(data + "/sprites/spr_app_icon.png", &icon, &error)) display->set_icon(icon);
  }
  // On the heap: in the browser the run outlives this function, whose stack the page's frame loop
  // takes over (eng::run never returns there).
  auto engine = std::make_unique<eng::Engine>(*parsed.options);
  engine->attach_screen(std::move(screen));
  auto game = std::make_unique<Game>(*engine);
  return eng::run(*engine, "main");
}
