// The keypad's notes as a child's ear meets them: mixed offline by the game's own mixer, with and
// without the master loudness guard, and measured with the test's own meters.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "tests/tools/sound/sound_check.h"

namespace {

using eng::audio::Audio;
using eng::audio::kRate;
using sound_check::Pcm;

struct Mix {
  explicit Mix(bool guard) : audio(config(guard)) {
    for (int d = 0; d < 10; ++d) {
      std::string path =
          std::string(DINDOLO_DATA_DIR) + "/game_sounds/dialer_btns/pt_" + std::to_string(d) + ".ogg";
      notes.push_back(audio.load_file(path, "pt"));
    }
    audio.set_capture(true);
  }
  static eng::audio::Config config(bool guard) {
    eng::audio::Config c;
    c.master_guard = guard;
    c.stream_threshold_seconds = 100;
    return c;
  }
  void play(int digit) { audio.play(notes[static_cast<size_t>(digit)]); }
  void advance(int64_t frames) { audio.advance_frames(frames); }
  // What came out so far, without the guard's look-ahead delay at the front.
  Pcm take() {
    Pcm pcm;
    pcm.channels = 2;
    pcm.rate = kRate;
    pcm.samples = audio.take_capture();
    size_t skip = 2 * static_cast<size_t>(audio.output_latency_frames());
    pcm.samples.erase(pcm.samples.begin(),
                      pcm.samples.begin() + static_cast<long>(std::min(skip, pcm.samples.size())));
    return pcm;
  }
  Audio audio;
  std::vector<eng::audio::Sound> notes;
};

Pcm one_note(bool guard, int digit) {
  Mix m(guard);
  for (auto s : m.notes) EXPECT_TRUE(m.audio.valid(s));
  m.play(digit);
  m.advance(m.audio.length_frames(m.notes[static_cast<size_t>(digit)]) + m.audio.output_latency_frames());
  return m.take();
}

// Two fingers drumming on the keypad, `per_second` notes a second for `seconds`.
Pcm burst(bool guard, int per_second, double seconds) {
  Mix m(guard);
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> key(0, 9);
  int taps = static_cast<int>(per_second * seconds);
  for (int t = 0; t < taps; ++t) {
    m.play(key(rng));
    m.advance(kRate / per_second);
  }
  return m.take();
}

TEST(MixLoudness, OneNotePassesTheGuardUnchanged) {
  for (int digit : {1, 5, 0}) {
    Pcm plain = one_note(false, digit), guarded = one_note(true, digit);
    ASSERT_GT(plain.seconds(), 1.0);
    double lufs = sound_check::integrated_lufs(plain);
    EXPECT_NEAR(sound_check::integrated_lufs(guarded), lufs, 0.5) << digit;
    EXPECT_NEAR(sound_check::sample_peak_db(guarded), sound_check::sample_peak_db(plain), 0.5) << digit;
    EXPECT_LE(sound_check::true_peak_db(guarded), -1.0) << digit;
  }
}

TEST(MixLoudness, TwelveNotesASecondStayWithinSixLuOfOneAndUnderTheCeiling) {
  double one = sound_check::integrated_lufs(one_note(true, 5));
  Pcm plain = burst(false, 12, 6), guarded = burst(true, 12, 6);
  double dense = sound_check::integrated_lufs(guarded);
  // Without the guard the same taps are far louder, so this mix is a real test of it.
  EXPECT_GT(sound_check::integrated_lufs(plain), one + 6);
  EXPECT_LE(dense, one + 6);
  EXPECT_GT(dense, one);  // turned down, not silenced
  EXPECT_LE(sound_check::true_peak_db(guarded), -1.0);
  // Four a second, the everyday pace, stays close to one note as well.
  EXPECT_LE(sound_check::integrated_lufs(burst(true, 4, 6)), one + 6);
}

}  // namespace
