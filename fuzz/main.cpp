// The libFuzzer program: DINDOLO_FUZZ_HARNESS names the harness to run; "-harnesses" lists them.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz/harness.h"

namespace {
// Set before the first input and not changed afterwards; LLVMFuzzerTestOneInput calls it without a
// null check.
fuzz::Harness g_run = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  for (int i = 1; i < *argc; ++i) {
    if (std::strcmp((*argv)[i], "-harnesses") == 0) {
      // Listing exits before the environment is read, so it works with no harness chosen.
      for (const auto& e : fuzz::harnesses())
        std::printf("%.*s\n", static_cast<int>(e.name.size()), e.name.data());
      std::exit(0);
    }
  }
  const char* name = std::getenv("DINDOLO_FUZZ_HARNESS");
  // An unset variable and an unknown name both give null, which ends the program with status 2.
  g_run = name ? fuzz::find(name) : nullptr;
  if (!g_run) {
    std::fprintf(stderr, "dindolo-fuzz: set DINDOLO_FUZZ_HARNESS to one of the names -harnesses lists\n");
    std::exit(2);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  g_run({data, size});
  return 0;
}
