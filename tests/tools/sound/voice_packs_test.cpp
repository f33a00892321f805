// The nineteen voice packs: every phrase of the English table in every pack, as Ogg that decodes and
// holds speech, and never the download-failure message, which must play when the pack is missing.
#include <gtest/gtest.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/sound/sound_check.h"

namespace fs = std::filesystem;

namespace {

// Each code is both the zip's file name and the folder inside it, so "de" stands for de.zip with
// entries such as de/one.ogg. English is left out because its table is the reference the packs are
// compared with.
const std::vector<std::string> kPackCodes = {"es", "ru", "fr", "de", "pt", "it", "zh", "nl", "he", "in",
                                             "ar", "ko", "pl", "th", "tr", "vi", "uk", "fa", "ro"};

// Takes the first tab-separated column of the English table, skipping blank lines and # comments.
// A table that cannot be opened gives an empty list, which the caller's check for more than 100
// phrases turns into a failure.
std::vector<std::string> english_phrases() {
  std::vector<std::string> names;
  std::ifstream in(std::string(DINDOLO_SOURCE_DIR) + "/data/phrases/en.tsv");
  std::string line;
  while (std::getline(in, line))
    if (!line.empty() && line[0] != '#') names.push_back(line.substr(0, line.find('\t')));
  return names;
}

// Owns a read-only zip handle for the length of a test. When the file is missing or fails the
// consistency check, za stays null, so tests assert on it before calling names() or read(). Do not
// copy a Pack: the destructor releases the handle.
struct Pack {
  zip_t* za = nullptr;
  explicit Pack(const std::string& code) {
    int err = 0;
    za = zip_open((std::string(DINDOLO_PACKS_DIR) + "/" + code + ".zip").c_str(), ZIP_RDONLY | ZIP_CHECKCONS,
                  &err);
  }
  ~Pack() {
    // Discarding frees the archive without writing anything back, which suits a pack that is only
    // read.
    if (za) zip_discard(za);
  }
  std::set<std::string> names() const {
    std::set<std::string> out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) out.insert(zip_get_name(za, i, 0));
    return out;
  }
  // Returns the whole entry, or an empty string when it is missing, cannot be opened or comes up
  // short. Callers need no error path of their own: empty bytes decode to zero channels, and their
  // next assertion fails.
  std::string read(const std::string& name) const {
    zip_stat_t st;
    if (zip_stat(za, name.c_str(), 0, &st) != 0) return "";
    zip_file_t* f = zip_fopen(za, name.c_str(), 0);
    if (!f) return "";
    std::string bytes(st.size, '\0');
    zip_int64_t n = zip_fread(f, bytes.data(), st.size);
    zip_fclose(f);
    return n == static_cast<zip_int64_t>(st.size) ? bytes : "";
  }
};

}  // namespace

TEST(VoicePacks, EveryPackHoldsEveryEnglishPhraseAndNoDownloadMessage) {
  auto phrases = english_phrases();
  // Guards against an empty or truncated table, with which the loops below would check next to
  // nothing and pass.
  ASSERT_GT(phrases.size(), 100u);
  for (const auto& code : kPackCodes) {
    Pack pack(code);
    ASSERT_NE(pack.za, nullptr) << code << ".zip missing or damaged";
    auto names = pack.names();
    for (const auto& p : phrases) {
      // This phrase is in the English table but must not be in a pack; the last check in the loop
      // below enforces its absence.
      if (p == "language_download") continue;
      EXPECT_TRUE(names.count(code + "/" + p + ".ogg")) << code << " lacks " << p;
    }
    // The hamster gym asks for this one with a trailing blank outside English.
    EXPECT_TRUE(names.count(code + "/tablet_sport_hamster_fitball .ogg")) << code;
    for (const auto& n : names) {
      // rfind with start position 0 can match only at the beginning, so this is a prefix test.
      EXPECT_EQ(n.rfind(code + "/", 0), 0u) << code << ": entry outside its folder: " << n;
      EXPECT_EQ(n.find(".."), std::string::npos) << n;
      EXPECT_EQ(n.substr(n.size() - 4), ".ogg") << n;
      EXPECT_EQ(n.find("language_download"), std::string::npos) << code << " holds " << n;
    }
  }
}

TEST(VoicePacks, DownloadFailureMessageExistsForEveryLanguageOutsideThePacks) {
  std::vector<std::string> codes = kPackCodes;
  codes.push_back("en");
  for (const auto& code : codes) {
    // These are loose files under the data folder, one for each pack code plus English.
    std::string path = std::string(DINDOLO_DATA_DIR) + "/game_sounds/language_download_error/" + code +
                       "/language_download.ogg";
    auto pcm = sound_check::decode(sound_check::read_file(path));
    ASSERT_GT(pcm.channels, 0) << path;
    // Half a second is fifty 10 ms windows louder than -35 dB, so a file of silence fails even
    // though it decodes.
    EXPECT_GE(sound_check::active_seconds(pcm, -35), 0.5) << path;
  }
}

TEST(VoicePacks, PackPhrasesDecodeHoldSpeechAndAreNormalised) {
  // A few phrases of every pack, the shortest kinds included: single words fail first.
  const std::vector<std::string> sample = {"one",    "seven",  "gc_red",     "shapes_heart",
                                           "g9_tea", "call_1", "qt_welcome", "g4_white"};
  for (const auto& code : kPackCodes) {
    Pack pack(code);
    ASSERT_NE(pack.za, nullptr) << code;
    for (const auto& p : sample) {
      auto pcm = sound_check::decode(pack.read(code + "/" + p + ".ogg"));
      ASSERT_GT(pcm.channels, 0) << code << "/" << p;
      // Single words are short, so 25 windows of 10 ms are enough here, half of what the download
      // message needs.
      EXPECT_GE(sound_check::active_seconds(pcm, -35), 0.25) << code << "/" << p << " holds no speech";
      // Accepts -17 to -15 LUFS. The peak check that follows is separate, because a phrase can
      // have the right average loudness and still peak too high.
      EXPECT_NEAR(sound_check::integrated_lufs(pcm), -16, 1.0) << code << "/" << p;
      EXPECT_LT(sound_check::sample_peak_db(pcm), -1.0) << code << "/" << p;
    }
  }
}

// Rows are keyed by archive and entry, for example "packs/de.zip:de/one.ogg". Only the presence of
// a row is checked, not its loudness value, and rows without a matching entry go unnoticed.
TEST(VoicePacks, LoudnessTableListsEveryPackEntry) {
  std::set<std::string> rows;
  std::ifstream in(std::string(DINDOLO_DATA_DIR) + "/loudness.tsv");
  std::string line;
  while (std::getline(in, line)) rows.insert(line.substr(0, line.find('\t')));
  for (const auto& code : kPackCodes) {
    Pack pack(code);
    ASSERT_NE(pack.za, nullptr) << code;
    for (const auto& n : pack.names()) EXPECT_TRUE(rows.count("packs/" + code + ".zip:" + n)) << n;
  }
}

TEST(VoicePacks, GenerationIsDeterministic) {
  fs::path tool = fs::path(DINDOLO_BINARY_DIR) / "tools/sound/dindolo_sound";
  if (!fs::exists(tool))
    GTEST_SKIP() << "this build tree has no sound generator (assets come from another tree)";
  // The process id keeps test processes running at the same time out of each other's folders; the
  // removal that follows clears leftovers from an earlier process with the same id.
  fs::path base = fs::temp_directory_path() / ("dindolo_sound_det_" + std::to_string(::getpid()));
  fs::remove_all(base);
  // Two clean runs of a small subset (a song, an effect, the German pack's phrases of "one"),
  // each with its own empty cache, must give the same bytes.
  std::vector<std::string> outputs;
  for (int run = 0; run < 2; ++run) {
    fs::path dir = base / std::to_string(run);
    // The four calls of one run share its data, packs and cache folders, while the two runs share
    // nothing.
    for (const char* only : {"03_frere", "snd_pick", "de/one", "snd_l11"}) {
      std::string cmd = tool.string() + " --source " + DINDOLO_SOURCE_DIR + " --data " +
                        (dir / "data").string() + " --packs " + (dir / "packs").string() + " --cache " +
                        (dir / "cache").string() + " --jobs 2 --only " + only + " > /dev/null";
      // A failed command ends the test here, so the final clean-up is not reached and the
      // temporary folder stays.
      ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    // The files are joined in a fixed order, so one comparison at the end covers them all.
    std::string all;
    for (const char* f : {"data/game_sounds/songs/snd_song3.ogg", "data/sounds/snd_pick.ogg",
                          "data/sounds/snd_l11.ogg", "packs/de.zip"}) {
      std::string bytes = sound_check::read_file((dir / f).string());
      ASSERT_FALSE(bytes.empty()) << f;
      all += bytes;
    }
    outputs.push_back(all);
  }
  EXPECT_EQ(outputs[0], outputs[1]);
  fs::remove_all(base);
}
