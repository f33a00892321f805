// The program: read the options, open the display, make the engine, start scene "main" and run.
#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#endif

#include "app/game.h"
#include "engine/app/engine.h"
#include "engine/app/gfx_screen.h"
#include "engine/app/runner.h"

namespace {
// Sanitizer builds only: SDL unloads the GL driver at exit, so its one-off allocations would be
// reported from an unknown module that tests/lsan.supp cannot name. Keeping the libraries mapped
// lets the leak report name them.
void pin_gl_driver() {
#if defined(__SANITIZE_ADDRESS__)
  for (const char* lib : {"libEGL.so.1", "libEGL_mesa.so.0", "libGLESv2.so.2", "libglapi.so.0",
                          "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
    dlopen(lib, RTLD_LAZY | RTLD_NODELETE);
#endif
}
}  // namespace

int main(int argc, char** argv) {
  pin_gl_driver();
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
  eng::Engine engine(*parsed.options);
  engine.attach_screen(std::move(screen));
  Game game(engine);
  return eng::run(engine, "main");
}
