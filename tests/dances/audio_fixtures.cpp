// The audio engine's own sound fixtures (WAV by hand, Ogg through vorbisenc), shared with these tests.
#include "tests/engine/audio/fixtures.cpp"  // NOLINT(bugprone-suspicious-include)
