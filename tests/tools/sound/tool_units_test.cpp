// The generator's building blocks: notation, recipes, phrase tables and the language list.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "tools/sound/dsp.h"
#include "tools/sound/languages.h"
#include "tools/sound/patch.h"
#include "tools/sound/song.h"

using namespace snd;

// The cases fix the numbering at 12 * (octave + 1) + semitone: C4 is 60, Bb3 is 12 * 4 + 10 = 58
// and C-1 is 0. B9 gives 131, above MIDI's top note of 127, so the parser must not clamp to that
// range.
TEST(SoundTool, NoteNames) {
  struct Case {
    const char* name;
    int midi;
  } cases[] = {{"C4", 60}, {"A4", 69}, {"F#5", 78}, {"Bb3", 58}, {"C-1", 0}, {"B9", 131}};
  for (const auto& c : cases) EXPECT_EQ(parse_note(c.name), c.midi) << c.name;
  // An octave is required and nothing may follow it, so both "C" and "C4x" are refused.
  for (const char* bad : {"", "H4", "C", "C#", "C4x", "4"})
    EXPECT_THROW(parse_note(bad), std::runtime_error) << bad;
}

TEST(SoundTool, SongNotationRejectsMistakesWithTheLine) {
  struct Case {
    const char* text;
    const char* message_part;
  } cases[] = {
      {"melody C5 D5\nchords C:4\n", "beats"},             // melody and chords disagree
      {"tempo 100\nmelody C5:x\nchords C:1\n", "line 2"},  // bad length
      {"melody C5\nchords Q:1\n", "chord"},                // bad chord
      {"melody C5\nchords C:1\nwobble 3\n", "line 3"},     // unknown keyword
      {"chords C:1\n", "melody"},                          // nothing to play
      {"tempo 900\nmelody C5\nchords C:1\n", "tempo"},
  };
  for (const auto& c : cases) {
    try {
      parse_song(c.text);
      // Reached only when the parser accepted the bad text; the failure is recorded and the
      // remaining cases still run.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message_part), std::string::npos) << e.what();
    }
  }
}

// The tune is 12 beats long, about 12 s a pass at tempo 60 but 4 s at 180, so the number of passes
// has to grow with the tempo.
TEST(SoundTool, AutoPassesKeepSongsBetweenThirtyAndSixtySeconds) {
  for (double tempo : {60.0, 90.0, 120.0, 180.0}) {
    Song s = parse_song("tempo " + std::to_string(tempo) +
                        "\nmelody C5 D5 E5 F5 | G5:4 | E5 D5 C5:2\nchords C:4 | G:4 | C:4\n");
    int passes = choose_passes(s);
    double len = song_seconds(s, passes);
    EXPECT_GE(len, 30) << tempo;
    EXPECT_LE(len, 60) << tempo;
  }
}

TEST(SoundTool, RenderedSongMatchesItsPlannedLengthAndIsStereo) {
  Song s = parse_song("tempo 150\npasses 1\nmelody C5 E5 G5 C6\nchords C:2 G7:2\n");
  Rendered r = render_song(s);
  EXPECT_EQ(r.channels, 2);
  // Samples are interleaved, so half their count is the number of stereo frames; divided by the
  // rate that gives seconds.
  EXPECT_NEAR(r.samples.size() / 2.0 / r.rate, song_seconds(s, 1), 0.01);
  float peak = 0;
  for (float v : r.samples) peak = std::max(peak, std::fabs(v));
  EXPECT_GT(peak, 0.05f);
}

TEST(SoundTool, PatchLayersAreRenderedAndBadOnesNamed) {
  auto recipe = nlohmann::json::parse(R"({"name": "t", "length": 0.5, "layers": [
      {"src": "sine", "note": "A4", "len": 0.2}, {"src": "noise", "len": 0.1, "at": 0.3}]})");
  Rendered r = render_patch(recipe);
  // Half a second at 48000 samples a second in one channel; the energy windows below rely on both
  // numbers.
  ASSERT_EQ(r.samples.size(), 24000u);
  // Sum of squares between two times in seconds. The windows stay 10 to 20 ms inside the layers,
  // which cover 0 to 0.2 s and 0.3 to 0.4 s, so fades at their edges do not decide the result.
  auto energy = [&](double a, double b) {
    double e = 0;
    for (size_t i = size_t(a * 48000); i < size_t(b * 48000); ++i) e += r.samples[i] * r.samples[i];
    return e;
  };
  EXPECT_GT(energy(0.02, 0.18), 100);
  EXPECT_LT(energy(0.21, 0.29), 1e-3);  // the gap between the layers stays silent
  EXPECT_GT(energy(0.31, 0.39), 10);
  auto bad =
      nlohmann::json::parse(R"({"name": "broken", "length": 0.5, "layers": [{"src": "kazoo", "len": 1}]})");
  try {
    render_patch(bad);
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("broken"), std::string::npos);
  }
}

TEST(SoundTool, PhraseTablesRejectNamesThatCouldLeaveTheirFolder) {
  // The comment row is dropped and the optional third column names a folder ending in a slash,
  // which leaves two phrases.
  EXPECT_EQ(parse_phrases("# c\none\tOne!\nqt_welcome\tHi\tquartet_vfx/\n").size(), 2u);
  for (const char* bad : {"../x\tHi\n", "a/b\tHi\n", "one\t\n", "one\tOne\none\tAgain\n", "noTab\n",
                          "Upper\tHi\n", "x\tHi\t../up/\n", "x\tHi\t/abs/\n"})
    EXPECT_THROW(parse_phrases(bad), std::runtime_error) << bad;
}

TEST(SoundTool, OnlyKnownLanguageCodesAreAccepted) {
  // Matching is exact and case-sensitive: "EN" and "en/" fail although "en" is known.
  EXPECT_EQ(languages().size(), 20u);
  for (const char* code : {"en", "in", "zh", "he", "ro"}) EXPECT_NE(find_language(code), nullptr) << code;
  for (const char* code : {"", "xx", "../en", "en/", "EN", "id", "hi", "ja"})
    EXPECT_EQ(find_language(code), nullptr) << code;
}

TEST(SoundTool, LimiterKeepsPeaksUnderTheCeiling) {
  std::vector<float> s(48000);
  // A sine of amplitude 1.8 against a ceiling of 0.8 needs a gain of about 0.44, so the limiter
  // works all the way through.
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<float>(1.8 * std::sin(i * 0.05));
  limit(s, 1, 48000, 0.8f);
  float peak = 0;
  for (float v : s) peak = std::max(peak, std::fabs(v));
  // The small margin allows for float rounding.
  EXPECT_LE(peak, 0.8f + 1e-6f);
  EXPECT_GT(peak, 0.7f);  // limited, not crushed
}
