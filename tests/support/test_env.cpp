// Every test program starts with the drivers a machine without a screen or a sound card needs, and with
// scratch files under its own build tree, whatever the environment of the caller (ctest, a shell, CI).
#include <cstdlib>
#include <filesystem>

namespace {
struct TestEnvironment {
  TestEnvironment() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("DINDOLO_TEST", "1", 0);
    std::error_code ignored;
    std::filesystem::create_directories(DINDOLO_TEST_TMP, ignored);
    setenv("TMPDIR", DINDOLO_TEST_TMP, 1);
  }
} const environment;
}  // namespace
