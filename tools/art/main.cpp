// dindolo_art: draws every picture of the game from the recipes in data/art.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include <fontconfig/fontconfig.h>

#include "tools/art/emoji_svg.h"
#include "tools/art/generator.h"
#include "tools/art/recipe.h"

namespace {

// The result doubles as the exit code: 2 for a bad command line, while main returns 1 when drawing
// fails.
int usage() {
  std::fprintf(
      stderr,
      "usage: dindolo_art --recipes DIR --out DIR --emoji-svg DIR [--cache DIR] [--sheets DIR] [--jobs N]\n"
      "                   [--stamp FILE]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  art::Options opt;
  std::string stamp;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Options come in pairs of name and value, so a name left at the end without a value ends in
    // the usage text.
    if (i + 1 >= argc) return usage();
    const std::string v = argv[++i];
    if (a == "--recipes") {
      opt.recipes = v;
    } else if (a == "--out") {
      opt.out = v;
    } else if (a == "--cache") {
      opt.cache = v;
    } else if (a == "--sheets") {
      opt.sheets = v;
    } else if (a == "--jobs") {
      opt.jobs = std::atoi(v.c_str());
    } else if (a == "--emoji-svg") {
      // This folder goes into a setting of the emoji code instead of opt, so it has to be set
      // before generate() runs.
      art::set_emoji_svg_dir(v);
    } else if (a == "--stamp") {
      stamp = v;
    } else {
      return usage();
    }
  }
  if (opt.recipes.empty() || opt.out.empty()) return usage();
  FcInit();  // once, before the worker threads look fonts up
  const auto t0 = std::chrono::steady_clock::now();
  try {
    art::Report r = art::generate(opt);
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("dindolo_art: %d drawn, %d from cache, %d files written, %d stale removed, %.1f KB, %.2f s\n",
                r.drawn, r.cached, r.files_written, r.files_removed, r.bytes / 1024.0, secs);
  } catch (const art::RecipeError& e) {
    // This handler stands before the general one so that a mistake in a recipe is reported apart
    // from other failures.
    std::fprintf(stderr, "dindolo_art: bad recipe: %s\n", e.what());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "dindolo_art: %s\n", e.what());
    return 1;
  }
  // Failed runs have returned by now, so the stamp is written just after a run that succeeded.
  if (!stamp.empty()) {
    if (FILE* f = std::fopen(stamp.c_str(), "w")) {
      std::fputs("ok\n", f);
      std::fclose(f);
    }
  }
  return 0;
}
