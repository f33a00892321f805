// The program: read the options, open the display, make the engine, start scene "main" and run.
#include <cstdio>

#include "engine/app/engine.h"
#include "engine/app/runner.h"
#include "engine/io/log.h"

int main(int argc, char** argv) {
  auto parsed = eng::parse_options(argc, argv);
  if (parsed.help) {
    std::fputs(eng::options_usage(), stdout);
    return 0;
  }
  if (!parsed.options) {
    std::fprintf(stderr, "dindolo: %s\n%s", parsed.error.c_str(), eng::options_usage());
    return 2;
  }
  eng::Engine engine(*parsed.options);
  return eng::run(engine, "main");
}
