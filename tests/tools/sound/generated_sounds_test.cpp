// Checks the generated sound tree the way the game and a listener meet it: every file decodes, is as
// loud as its kind should be, never peaks, and phrases hold real speech.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/sound/sound_check.h"

namespace fs = std::filesystem;
using sound_check::Pcm;

namespace {

struct Row {
  double lufs, peak, speech, target, length;
};

// Keyed by the path relative to the data directory, the form generated_files returns. A table that
// can't be opened gives an empty map, and a path listed twice keeps its last row.
std::map<std::string, Row> loudness_table() {
  std::map<std::string, Row> rows;
  std::ifstream in(std::string(DINDOLO_DATA_DIR) + "/loudness.tsv");
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    std::istringstream f(line);
    std::string path;
    Row r{};
    std::getline(f, path, '\t');
    // Read by position, so this order must follow the file's columns. A column that doesn't parse
    // becomes 0 and stops the reads after it, which keep the zeros from Row r{}.
    f >> r.lufs >> r.peak >> r.speech >> r.target >> r.length;
    rows[path] = r;
  }
  return rows;
}

// Returns paths with forward slashes on every platform, so they match the table's keys and the
// prefixes the tests look for. A missing directory adds no files instead of throwing.
std::vector<std::string> generated_files() {
  std::vector<std::string> files;
  for (const char* dir : {"sounds", "game_sounds"}) {
    fs::path root = fs::path(DINDOLO_DATA_DIR) / dir;
    if (!fs::exists(root)) continue;
    for (const auto& e : fs::recursive_directory_iterator(root))
      if (e.is_regular_file() && e.path().extension() == ".ogg")
        files.push_back(fs::relative(e.path(), DINDOLO_DATA_DIR).generic_string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

Pcm load(const std::string& rel) {
  return sound_check::decode(sound_check::read_file(std::string(DINDOLO_DATA_DIR) + "/" + rel));
}

}  // namespace

TEST(GeneratedSounds, LoudnessTableCoversEveryFileAndOnlyExistingOnes) {
  auto rows = loudness_table();
  auto files = generated_files();
  // With no files the loop below would pass without checking anything.
  ASSERT_FALSE(files.empty()) << "no generated sounds under " << DINDOLO_DATA_DIR;
  for (const auto& f : files) EXPECT_TRUE(rows.count(f)) << f << " has no loudness row";
  for (const auto& [path, row] : rows) {
    if (path.rfind("packs/", 0) == 0) continue;
    EXPECT_TRUE(fs::exists(fs::path(DINDOLO_DATA_DIR) / path)) << "row for a missing file: " << path;
  }
}

TEST(GeneratedSounds, EveryFileDecodesAtItsLoudnessTargetBelowTheCeiling) {
  auto rows = loudness_table();
  for (const auto& f : generated_files()) {
    Pcm pcm = load(f);
    ASSERT_GT(pcm.channels, 0) << f << " does not decode";
    // Must come before rows[f], which would insert a zero row for an unknown path.
    ASSERT_TRUE(rows.count(f)) << f;
    const Row& row = rows[f];
    EXPECT_TRUE(row.target == -16 || row.target == -18) << f;
    // The meter here is the test's own; it must agree with the target and with the table. The band's
    // layers reach the music level only all together (band_test.cpp).
    double lufs = sound_check::integrated_lufs(pcm);
    // Layers skip only the loudness comparisons. The prefix also takes in quartet_0, the silent
    // track, which the meter puts at its floor of -70.
    if (f.rfind("sounds/quartet_", 0) != 0) {
      EXPECT_NEAR(lufs, row.target, 1.0) << f;
      EXPECT_NEAR(lufs, row.lufs, 0.5) << f;
    }
    EXPECT_LT(sound_check::sample_peak_db(pcm), -1.0) << f;
    EXPECT_LT(row.peak, -1.0) << f;
    EXPECT_NEAR(pcm.seconds(), row.length, 0.02) << f;
  }
}

TEST(GeneratedSounds, KeypadPhoneAnimalAndAssortedSoundsExistWithSensibleLengths) {
  struct Case {
    std::string path;
    double min_s, max_s;
  };
  std::vector<Case> cases = {
      {"sounds/snd_click.ogg", 0.03, 0.3},  {"game_sounds/snd_click.ogg", 0.03, 0.3},
      {"sounds/snd_pick.ogg", 0.05, 0.6},   {"sounds/snd_hang.ogg", 0.3, 2.0},
      {"sounds/snd_beep.ogg", 0.2, 1.0},    {"sounds/snd_incoming.ogg", 1.5, 5.0},
      {"sounds/snd_calling.ogg", 1.5, 5.0}, {"sounds/snd_sms.ogg", 0.4, 3.0},
  };
  for (int d = 0; d <= 9; ++d)
    cases.push_back({"game_sounds/dialer_btns/pt_" + std::to_string(d) + ".ogg", 0.8, 3.0});
  for (const auto& c : cases) {
    // A missing file loads as an empty string and decodes to zero channels, so the next check
    // catches absent and broken files alike.
    Pcm pcm = load(c.path);
    ASSERT_GT(pcm.channels, 0) << c.path << " missing or broken";
    EXPECT_GE(pcm.seconds(), c.min_s) << c.path;
    EXPECT_LE(pcm.seconds(), c.max_s) << c.path;
  }
}

// Estimates each key's frequency from its zero crossings and compares neighbours in semitones, so
// the scale may start on any note. The first seven steps add up to 12, which puts key 8 an octave
// above key 1.
TEST(GeneratedSounds, KeypadNotesClimbAMajorScale) {
  // Keys 1..9 then 0, each a whole or half step above the last: the major scale's pattern.
  const int expected_steps[] = {2, 2, 1, 2, 2, 2, 1, 2, 2};
  std::vector<double> pitches;
  for (int d : {1, 2, 3, 4, 5, 6, 7, 8, 9, 0}) {
    Pcm pcm = load("game_sounds/dialer_btns/pt_" + std::to_string(d) + ".ogg");
    ASSERT_GT(pcm.channels, 0);
    // Count upward zero crossings over the first 0.3 s, after the attack.
    size_t from = pcm.rate / 50, to = from + static_cast<size_t>(0.3 * pcm.rate);
    int crossings = 0;
    // At 48 kHz this covers frames 960 to 15360, so a note must last at least 0.32 s. Only the
    // first channel is read, and a sample of exactly 0 counts as below, so a rise through it
    // counts once.
    for (size_t i = from + 1; i < to; ++i)
      if (pcm.samples[(i - 1) * pcm.channels] <= 0 && pcm.samples[i * pcm.channels] > 0) ++crossings;
    pitches.push_back(crossings / 0.3);
  }
  for (size_t i = 1; i < pitches.size(); ++i) {
    // Counts are whole, so pitches move in steps of about 3.3 Hz, which the tolerance has to
    // absorb. Counts of 79 and 89 give about 2.06 semitones, a whole step.
    double semis = 12 * std::log2(pitches[i] / pitches[i - 1]);
    EXPECT_NEAR(semis, expected_steps[i - 1], 0.35) << "between key " << i << " and the next";
  }
}

TEST(GeneratedSounds, SongsLastThirtyToSixtySecondsInStereo) {
  std::vector<std::string> songs;
  for (int i = 1; i <= 12; ++i) songs.push_back("game_sounds/songs/snd_song" + std::to_string(i) + ".ogg");
  songs.push_back("sounds/hw_song.ogg");
  for (const auto& s : songs) {
    Pcm pcm = load(s);
    ASSERT_GT(pcm.channels, 0) << s << " missing or broken";
    EXPECT_EQ(pcm.channels, 2) << s;
    EXPECT_EQ(pcm.rate, 48000) << s;
    EXPECT_GE(pcm.seconds(), 30.0) << s;
    EXPECT_LE(pcm.seconds(), 60.0) << s;
    // Ends cleanly: the last 50 ms are near silence, not a cut-off chord.
    size_t tail = static_cast<size_t>(0.05 * pcm.rate) * 2;
    float last = 0;
    for (size_t i = pcm.samples.size() - tail; i < pcm.samples.size(); ++i)
      last = std::max(last, std::fabs(pcm.samples[i]));
    EXPECT_LT(last, 0.05f) << s;
  }
}

TEST(GeneratedSounds, EnglishPhrasesHoldSpeech) {
  auto rows = loudness_table();
  int phrases = 0;
  for (const auto& f : generated_files()) {
    if (f.rfind("sounds/en_", 0) != 0) continue;
    ++phrases;
    Pcm pcm = load(f);
    ASSERT_GT(pcm.channels, 0) << f;
    EXPECT_GE(sound_check::active_seconds(pcm, -35), 0.25) << f << " holds no speech";
    // A file with no row gets a zero row here and fails.
    EXPECT_GE(rows[f].speech, 0.25) << f;
  }
  // Without this, a tree with no English phrases would pass.
  EXPECT_GT(phrases, 0);
}
