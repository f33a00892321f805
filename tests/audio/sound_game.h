/*
 * Boots a test game with two scenes and gives the sound tests their file contents and a count of
 * plays.
 */
#pragma once
// The game in-process with sound fixtures: short Ogg and WAV files written into the test's trees.
#include <string>

#include "tests/engine/audio/fixtures.h"
#include "tests/support/live_game.h"

class SoundGame : public LiveGameTest {
 protected:
  void SetUp() override {
    LiveGameTest::SetUp();
    boot();
    define("main", {{{"kind", "music_new"}}});
    // This scene is empty and serves as the target of scene changes.
    define("other", nlohmann::json::array());
  }
  static std::string ogg(double seconds = 0.2) {
    auto b =
        eng::audio::test::ogg_bytes(1, 22050, eng::audio::test::sine(int(seconds * 22050), 440, 22050, 0.3f));
    return {reinterpret_cast<const char*>(b.data()), b.size()};
  }
  // `declared` lets a test claim a data size that differs from the samples written.
  static std::string wav(double seconds = 0.2, long declared = -1) {
    auto pcm = eng::audio::test::sine(int(seconds * 16000), 440, 16000, 0.3f);
    std::vector<int16_t> s;
    for (float v : pcm) s.push_back(static_cast<int16_t>(v * 32767));
    auto b = eng::audio::test::wav_bytes(1, 16, 16000, s, declared);
    return {reinterpret_cast<const char*>(b.data()), b.size()};
  }
  int plays_of(const std::string& name) const {
    int n = 0;
    for (auto& p : played()) n += p == name;
    return n;
  }
};
