// Keeps SDL video and the GL driver loaded for the whole test run: each test makes its own display, and
// without this the driver is unloaded between tests, so leak reports from inside it lose their library
// names (and the suppressions that go by them).
#include <SDL.h>
#include <gtest/gtest.h>

namespace {

class GlDriverEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) SDL_GL_LoadLibrary(nullptr);
  }
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new GlDriverEnvironment);

}  // namespace
