/*
 * Exercises the file layer on real folders: a writable save area laid over a read-only data tree,
 * and the settings, JSON and encrypted-map readers built on top of it. Tests place raw bytes on
 * disk directly, read them through the engine, and check both the value and the log line, since
 * damaged input should fall back to a default and say so. Writes go through the engine and are
 * then inspected on disk for content and leftovers. The log sink is global state, so whoever
 * installs one that refers to local data must remove it before that data goes away.
 */
#include "engine/io/files.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/io/durable.h"
#include "engine/io/ini.h"
#include "engine/io/json_in.h"
#include "engine/io/log.h"
#include "engine/io/protected_map.h"

namespace fs = std::filesystem;

namespace {

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the folder, so different tests do not share files. Clearing it
    // first removes what an aborted run left behind.
    root = fs::temp_directory_path() /
           ("dindolo_io_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(root);
    fs::create_directories(root / "save");
    fs::create_directories(root / "data" / "de");
    eng::set_log_to_stderr(false);
    eng::set_log_sink([this](std::string_view t) { log.emplace_back(t); });
  }
  void TearDown() override {
    // The sink holds a pointer to this fixture, so it has to go before the fixture is destroyed.
    eng::set_log_sink(nullptr);
    eng::set_log_to_stderr(true);
    fs::remove_all(root);
  }
  // Writes straight to disk past the engine's path checks and atomic replacement, so tests can
  // plant damaged files and files in the data tree.
  void put(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  bool logged(const std::string& part) const {
    for (const auto& l : log)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

  fs::path root;
  std::vector<std::string> log;
  eng::Files make() { return eng::Files((root / "save").string(), (root / "data").string()); }
};

TEST_F(FilesTest, ReadsLookInTheSaveAreaFirstThenTheDataTree) {
  auto f = make();
  put(root / "data/de/one.ogg", "from data");
  EXPECT_EQ(f.read_text("de/one.ogg"), "from data");
  // The same relative path now exists in both places; the save copy must win, so a downloaded file
  // replaces the shipped one.
  put(root / "save/de/one.ogg", "downloaded");
  EXPECT_EQ(f.read_text("de/one.ogg"), "downloaded");
  // The spelling with a dot and a doubled slash is cleaned to the same path before the lookup.
  EXPECT_EQ(f.read_text("./de//one.ogg"), "downloaded");
  EXPECT_FALSE(f.read_text("de/two.ogg"));
  EXPECT_FALSE(f.exists_in_save("de/missing"));
}

TEST_F(FilesTest, WritesGoToTheSaveAreaOnlyAndReplaceAtomically) {
  auto f = make();
  put(root / "data/gruns.dat", "41");
  ASSERT_TRUE(f.write_text("gruns.dat", "42"));
  EXPECT_EQ(f.read_text("gruns.dat"), "42");
  std::ifstream data(root / "data/gruns.dat");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(data), {}), "41") << "the data tree is never written";
  ASSERT_TRUE(f.write_text("saves/deep/cat.map", "x")) << "parent folders are made";
  // Counts leftovers by adding a bool per entry, 1 when the name contains the temporary marker.
  int stray = 0;
  for (auto& e : fs::recursive_directory_iterator(root / "save"))
    stray += e.path().filename().string().find(".tmp") != std::string::npos;
  EXPECT_EQ(stray, 0) << "no temporary file is left behind";
}

TEST_F(FilesTest, PathsThatEscapeTheirRootAreRefused) {
  auto f = make();
  // The file sits beside both roots, so a single step up from either the save area or the data
  // tree would reach it.
  put(root / "secret.txt", "outside");
  // A path such as "a/.." would stay inside the root but is refused too: a parent step is rejected
  // wherever it stands, and so are backslashes, absolute paths and the empty path.
  for (const char* bad : {"../secret.txt", "de/../../secret.txt", "/etc/passwd", "", "..", "a/..", "de\\..\\x",
                          "./../secret.txt"}) {
    EXPECT_FALSE(eng::Files::clean(bad)) << bad;
    EXPECT_FALSE(f.read_text(bad)) << bad;
    EXPECT_FALSE(f.write_text(bad, "pwned")) << bad;
  }
  EXPECT_FALSE(fs::exists(root / "pwned"));
  std::ifstream s(root / "secret.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(s), {}), "outside");
  EXPECT_EQ(eng::Files::clean("./saves//a.map"), "saves/a.map");
  EXPECT_EQ(eng::Files::clean("a..b/c"), "a..b/c") << "dots inside a name are fine";
}

TEST_F(FilesTest, JsonListAndFind) {
  auto f = make();
  ASSERT_TRUE(f.write_json("config.bin", {{"skin", "ny"}}));
  EXPECT_EQ((*f.read_json("config.bin"))["skin"], "ny");
  put(root / "save/bad.json", "{not json");
  EXPECT_FALSE(f.read_json("bad.json"));
  EXPECT_TRUE(logged("bad.json"));

  put(root / "data/de/one.ogg", "");
  put(root / "data/de/two.ogg", "");
  put(root / "save/de/one.ogg", "");
  put(root / "save/de/three.wav", "");
  // The listing merges both trees, names one.ogg once although both have it, and comes back
  // sorted.
  EXPECT_EQ(f.list("de"), (std::vector<std::string>{"one.ogg", "three.wav", "two.ogg"}));
  // An empty start folder searches the whole tree, and results carry their path from the root, so
  // they can be passed back to the read calls.
  EXPECT_EQ(f.find("", "*.ogg"), (std::vector<std::string>{"de/one.ogg", "de/two.ogg"}));
  EXPECT_TRUE(f.list("../").empty());
}

TEST_F(FilesTest, IniReadsDefaultsAndWritesCreateFileSectionAndKey) {
  auto f = make();
  EXPECT_EQ(eng::ini_read_real(f, "setting.ini", "setting_session", "session_counter", 0), 0);
  EXPECT_EQ(eng::ini_read_text(f, "setting.ini", "s", "k", "dflt"), "dflt");
  // The file does not exist yet; the first write creates it, and the following ones must keep the
  // sections and keys already there.
  ASSERT_TRUE(eng::ini_write_real(f, "setting.ini", "setting_session", "session_counter", 3));
  ASSERT_TRUE(eng::ini_write_real(f, "setting.ini", "setting_session", "time_diff", 2.5));
  ASSERT_TRUE(eng::ini_write_text(f, "setting.ini", "other", "name", "a b"));
  EXPECT_EQ(eng::ini_read_real(f, "setting.ini", "setting_session", "session_counter", 0), 3);
  EXPECT_EQ(eng::ini_read_real(f, "setting.ini", "setting_session", "time_diff", 0), 2.5);
  EXPECT_EQ(eng::ini_read_text(f, "setting.ini", "other", "name", ""), "a b");
  EXPECT_EQ(eng::ini_read_real(f, "setting.ini", "other", "name", 7), 7) << "text is not a number";
  EXPECT_EQ(eng::ini_read_real(f, "setting.ini", "nope", "session_counter", 9), 9) << "keys belong to sections";
  EXPECT_TRUE(fs::exists(root / "save/setting.ini"));
}

TEST_F(FilesTest, IniParsesWhatPeopleWrite) {
  // Covers a comment line, spaces around the equals sign, a Windows line ending, a bare word for a
  // flag, and a quoted number. The flag reads as 1, and the quotes are dropped before the number
  // is parsed.
  auto ini = eng::Ini::parse("; comment\n[main]\nmode_shapes = 4\r\nflag=true\n[rate_us]\ncount_rateus=\"12\"\n");
  EXPECT_EQ(ini.get_real("main", "mode_shapes", 6), 4);
  EXPECT_EQ(ini.get_real("main", "flag", 0), 1);
  EXPECT_EQ(ini.get_real("rate_us", "count_rateus", 0), 12);
  // Dumping and parsing again must keep the value, since a write to a settings file has to
  // preserve entries it did not touch.
  auto again = eng::Ini::parse(ini.dump());
  EXPECT_EQ(again.get_real("rate_us", "count_rateus", 0), 12);
  EXPECT_EQ(eng::format_real(12), "12");
  EXPECT_EQ(eng::format_real(0.1), "0.1");
  EXPECT_EQ(eng::format_real(-3), "-3");
}

TEST_F(FilesTest, CorruptIniReadsAsDefaultsWithALogLineAndIsReplacedOnWrite) {
  auto f = make();
  // The explicit length keeps the zero bytes at the end; building the string from the literal
  // alone would stop at the first one.
  for (const std::string& junk : {std::string("\x89PNG\r\n\x1a\n\0\0", 10), std::string("[main\nx=1\n"),
                                  std::string("[main]\njust words\n"), std::string("[main]\nk=\xff\xfe\n")}) {
    // Emptied for each sample, so the log line found below must come from this file and not from
    // an earlier one.
    log.clear();
    put(root / "save/fix_mod_quartet.ini", junk);
    EXPECT_EQ(eng::ini_read_real(f, "fix_mod_quartet.ini", "main", "mode_shapes", 6), 6);
    EXPECT_TRUE(logged("fix_mod_quartet.ini"));
  }
  // The last damaged sample is still on disk here, so the write has to start afresh instead of
  // failing on it.
  ASSERT_TRUE(eng::ini_write_real(f, "fix_mod_quartet.ini", "main", "mode_shapes", 2));
  EXPECT_EQ(eng::ini_read_real(f, "fix_mod_quartet.ini", "main", "mode_shapes", 6), 2);
}

// A damaged device.ini must not cost the child the rooms found so far; an older installation's key
// in device.ini still opens its map.
TEST_F(FilesTest, TheStoreKeySurvivesADamagedSettingsFile) {
  for (const bool older_installation : {false, true}) {
    SCOPED_TRACE(older_installation);
    auto f = make();
    // Both passes share one folder, so the key files of the first must go or the second would find
    // its key already stored.
    f.remove("store.key");
    f.remove("device.ini");
    if (older_installation) {
      ASSERT_TRUE(f.write_text("device.ini", "[store]\nkey=\"" + std::string(64, 'a') + "\"\n"));
    }
    const nlohmann::json found{{"room_main", true}};
    // Fetching the key here gives the engine its chance to put it somewhere other than device.ini,
    // which the next line overwrites.
    ASSERT_TRUE(eng::ProtectedMap(f, eng::ProtectedMap::store_key(f)).save("secure_discover.map", found));
    ASSERT_TRUE(f.write_text("device.ini", std::string("\xff\xfe[[[garbage\0", 14)));
    // The key is fetched again from disk after the damage. A newly made key could not open the
    // map, so equality proves that the old one was kept.
    EXPECT_EQ(eng::ProtectedMap(f, eng::ProtectedMap::store_key(f)).load("secure_discover.map"), found);
  }
}

TEST_F(FilesTest, IniTakesRepeatedByteOrderMarksAndRefusesHugeFiles) {
  auto f = make();
  // The key stands before any section, so it is read with an empty section name. If a second mark
  // stayed attached to it, the lookup would miss.
  put(root / "save/a.ini", "\xEF\xBB\xBF\xEF\xBB\xBFlang=\"de\"\n[main]\nmode=\"2\"\n");
  EXPECT_EQ(eng::ini_read_text(f, "a.ini", "", "lang", "none"), "de");
  ASSERT_TRUE(eng::ini_write_real(f, "a.ini", "main", "mode", 3));
  EXPECT_EQ(eng::ini_read_text(f, "a.ini", "", "lang", "none"), "de") << "the first key keeps its name on reload";

  // The content is valid and the key is near the top; only the two million or so line breaks after
  // it make the file too large, so the default shows that size alone is enough to refuse it.
  put(root / "save/b.ini", "[main]\nlang=\"de\"\n" + std::string(2 << 20, '\n'));
  EXPECT_EQ(eng::ini_read_text(f, "b.ini", "main", "lang", "none"), "none");
  EXPECT_TRUE(logged("larger than a settings file"));
}

// Writes interrupted by a kill leave temporaries; the next start clears those of dead processes and
// puts back a folder that was moved aside for a replacement that never arrived.
TEST_F(FilesTest, StaleTemporariesOfDeadProcessesAreCleared) {
  // Makes a process number that belongs to nobody: the child leaves at once through _exit, without
  // running the test program's exit handlers, and waiting for it removes its entry so that it no
  // longer counts as running.
  pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ::waitpid(dead, nullptr, 0);
  const std::string d = std::to_string(dead), me = std::to_string(::getpid());
  const fs::path s = root / "save";
  put(s / ("lang_new.ini.tmp-" + d + "-0"), "x");
  put(s / ("de/.notifications.json.tmp-" + d + "-3"), "x");
  put(s / (".fr.zip.part-" + d + "-1"), "x");
  put(s / (".es.unzip-" + d + "-2/es/one.ogg"), "x");
  // Moved back under its plain name, the folder .it.old-… becomes "it", so its file ends up at
  // it/it/one.ogg.
  put(s / (".it.old-" + d + "-4/it/one.ogg"), "kept pack");  // "it" itself is missing
  put(s / "pt/one.ogg", "new");
  // Here the replacement did arrive, so the old copy is deleted and the new pt/one.ogg is left
  // alone.
  put(s / (".pt.old-" + d + "-5/pt/one.ogg"), "old");
  // This number is the running test's own, so the file may still be in use and has to stay.
  put(s / ("mine.ini.tmp-" + me + "-9"), "a live writer's");
  put(s / "settings.tmp-notes.txt", "not ours");
  // The six are the entries carrying the dead process number, counting the one put back as well as
  // those deleted; an unpacked folder counts once.
  EXPECT_EQ(eng::durable::remove_stale_temporaries(s), 6);
  std::vector<std::string> left;
  for (auto& e : fs::recursive_directory_iterator(s))
    if (e.is_regular_file()) left.push_back(fs::relative(e.path(), s).string());
  // Directory order is not defined, so the names are sorted before they are compared.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"it/it/one.ogg", "mine.ini.tmp-" + me + "-9", "pt/one.ogg",
                                            "settings.tmp-notes.txt"}));
}

TEST_F(FilesTest, DurableWritesLeaveNoTemporaryBehind) {
  const fs::path target = root / "save/deep/er/a.png";
  ASSERT_TRUE(eng::durable::write_file(target, std::string_view("first")));
  ASSERT_TRUE(eng::durable::write_file(target, std::string_view("second")));
  std::ifstream in(target);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "second");
  // The folder must hold one entry, the target itself, after two writes to the same name.
  EXPECT_EQ(std::distance(fs::directory_iterator(target.parent_path()), fs::directory_iterator()), 1);
  // The parent here is a regular file, so no folder can be made; the write must report this as
  // false and not throw.
  EXPECT_FALSE(eng::durable::write_file(root / "save/deep/er/a.png/inside", std::string_view("x")));
}

TEST(JsonIn, DepthTypesAndBadText) {
  std::vector<std::string> log;
  eng::set_log_to_stderr(false);
  eng::set_log_sink([&](std::string_view t) { log.emplace_back(t); });
  // Builds n opening brackets followed by n closing ones, so nest(2) is "[[]]", a valid document
  // exactly n levels deep.
  const auto nest = [](int n) { return std::string(size_t(n), '[') + std::string(size_t(n), ']'); };
  EXPECT_TRUE(eng::json_in::parse(nest(256), "doc"));
  EXPECT_FALSE(eng::json_in::parse(nest(257), "doc"));
  // Far past the limit, where a parser that recursed per level could run out of stack; it must
  // come back as a plain refusal.
  EXPECT_FALSE(eng::json_in::parse(nest(200000), "doc"));
  EXPECT_TRUE(eng::json_in::parse("\"" + std::string(1000, '[') + "\"", "doc")) << "brackets in text do not nest";
  EXPECT_TRUE(eng::json_in::parse(R"(["a\"[[[", 1])", "doc")) << "an escaped quote does not end the text";
  EXPECT_FALSE(eng::json_in::parse("{", "doc"));

  const auto obj = nlohmann::json::parse(R"({"t":"x","n":2.5,"b":true,"o":{},"a":[],"wrong":5})");
  EXPECT_EQ(eng::json_in::text(obj, "t", "doc"), "x");
  // A value of the wrong type gives the fallback just as a missing one does, and the log line
  // checked at the end names the key and both types.
  EXPECT_EQ(eng::json_in::text(obj, "wrong", "doc", "fb"), "fb");
  EXPECT_EQ(eng::json_in::text(obj, "absent", "doc", "fb"), "fb");
  EXPECT_EQ(eng::json_in::number(obj, "t", "doc", 7), 7);
  EXPECT_EQ(eng::json_in::number(obj, "n", "doc", 7), 2.5);
  EXPECT_EQ(eng::json_in::flag(obj, "n", "doc", false), false);
  EXPECT_TRUE(eng::json_in::object(obj, "o", "doc").is_object());
  EXPECT_TRUE(eng::json_in::array(obj, "o", "doc").is_null());
  EXPECT_EQ(eng::json_in::text(nlohmann::json(5), "t", "doc", "fb"), "fb") << "not an object at all";
  // This test has no fixture to tidy up, and the sink refers to the local log, so it is removed
  // before the function ends.
  eng::set_log_sink(nullptr);
  eng::set_log_to_stderr(true);
  EXPECT_NE(std::find(log.begin(), log.end(), "doc: \"wrong\" is number, not text; ignored"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "doc: nested deeper than 256 levels; ignored"), log.end());
}

TEST_F(FilesTest, IniRefusesKeysAndValuesThatWouldBreakTheFile) {
  eng::Ini ini;
  ini.set_text("main", "a\nb", "1");
  // Written out as it is, this value would open a section of its own and add a key to it. The key
  // k must survive, but nothing may appear under "evil".
  ini.set_text("main", "k", "line\n[evil]\nx=1");
  auto back = eng::Ini::parse(ini.dump());
  EXPECT_FALSE(back.has("main", "a\nb"));
  EXPECT_FALSE(back.has("evil", "x"));
  EXPECT_TRUE(back.has("main", "k"));
}

TEST_F(FilesTest, ProtectedMapRoundTripsAndDetectsTampering) {
  auto f = make();
  const auto key = eng::ProtectedMap::store_key(f);
  EXPECT_EQ(eng::ProtectedMap::store_key(f), key) << "the key is kept in the save area";
  eng::ProtectedMap store(f, key);
  const nlohmann::json set{{"room_main", true}, {"rm_pop_it", true}};
  ASSERT_TRUE(store.save("secure_discover.map", set));
  EXPECT_EQ(store.load("secure_discover.map"), set);

  auto bytes = *f.read_bytes("secure_discover.map");
  const std::string raw(bytes.begin(), bytes.end());
  EXPECT_EQ(raw.find("room_main"), std::string::npos) << "not readable in the open";

  // Flips one bit at the start, near the front, further in and in the last byte; the whole file
  // has to be covered by the check, not just the text inside.
  for (size_t at : {size_t(0), size_t(5), size_t(20), bytes.size() - 1}) {
    auto bad = bytes;
    bad[at] ^= 0x01;
    EXPECT_FALSE(store.open(bad)) << "flipped byte " << at;
  }
  EXPECT_FALSE(store.open({bytes.begin(), bytes.end() - 1})) << "cut short";
  // A single changed bit in the key must be enough to make the map unreadable.
  auto other_key = key;
  other_key[0] ^= 1;
  EXPECT_FALSE(eng::ProtectedMap(f, other_key).load("secure_discover.map"));

  log.clear();
  auto bad = bytes;
  // The same damage is now written to disk, since load, unlike open, must also log the file's
  // name.
  bad[bytes.size() / 2] ^= 0x40;
  ASSERT_TRUE(f.write_bytes("secure_discover.map", bad));
  EXPECT_FALSE(store.load("secure_discover.map"));
  EXPECT_TRUE(logged("secure_discover.map"));
  EXPECT_FALSE(store.load("never_written.map"));
}

}  // namespace
