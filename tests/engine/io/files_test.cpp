#include "engine/io/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/io/ini.h"
#include "engine/io/log.h"
#include "engine/io/protected_map.h"

namespace fs = std::filesystem;

namespace {

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() /
           ("dindolo_io_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(root);
    fs::create_directories(root / "save");
    fs::create_directories(root / "data" / "de");
    eng::set_log_to_stderr(false);
    eng::set_log_sink([this](std::string_view t) { log.emplace_back(t); });
  }
  void TearDown() override {
    eng::set_log_sink(nullptr);
    eng::set_log_to_stderr(true);
    fs::remove_all(root);
  }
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
  put(root / "save/de/one.ogg", "downloaded");
  EXPECT_EQ(f.read_text("de/one.ogg"), "downloaded");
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
  int stray = 0;
  for (auto& e : fs::recursive_directory_iterator(root / "save"))
    stray += e.path().filename().string().find(".tmp") != std::string::npos;
  EXPECT_EQ(stray, 0) << "no temporary file is left behind";
}

TEST_F(FilesTest, PathsThatEscapeTheirRootAreRefused) {
  auto f = make();
  put(root / "secret.txt", "outside");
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
  EXPECT_EQ(f.list("de"), (std::vector<std::string>{"one.ogg", "three.wav", "two.ogg"}));
  EXPECT_EQ(f.find("", "*.ogg"), (std::vector<std::string>{"de/one.ogg", "de/two.ogg"}));
  EXPECT_TRUE(f.list("../").empty());
}

TEST_F(FilesTest, IniReadsDefaultsAndWritesCreateFileSectionAndKey) {
  auto f = make();
  EXPECT_EQ(eng::ini_read_real(f, "setting.ini", "setting_session", "session_counter", 0), 0);
  EXPECT_EQ(eng::ini_read_text(f, "setting.ini", "s", "k", "dflt"), "dflt");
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
  auto ini = eng::Ini::parse("; comment\n[main]\nmode_shapes = 4\r\nflag=true\n[rate_us]\ncount_rateus=\"12\"\n");
  EXPECT_EQ(ini.get_real("main", "mode_shapes", 6), 4);
  EXPECT_EQ(ini.get_real("main", "flag", 0), 1);
  EXPECT_EQ(ini.get_real("rate_us", "count_rateus", 0), 12);
  auto again = eng::Ini::parse(ini.dump());
  EXPECT_EQ(again.get_real("rate_us", "count_rateus", 0), 12);
  EXPECT_EQ(eng::format_real(12), "12");
  EXPECT_EQ(eng::format_real(0.1), "0.1");
  EXPECT_EQ(eng::format_real(-3), "-3");
}

TEST_F(FilesTest, CorruptIniReadsAsDefaultsWithALogLineAndIsReplacedOnWrite) {
  auto f = make();
  for (const std::string& junk : {std::string("\x89PNG\r\n\x1a\n\0\0", 10), std::string("[main\nx=1\n"),
                                  std::string("[main]\njust words\n"), std::string("[main]\nk=\xff\xfe\n")}) {
    log.clear();
    put(root / "save/fix_mod_quartet.ini", junk);
    EXPECT_EQ(eng::ini_read_real(f, "fix_mod_quartet.ini", "main", "mode_shapes", 6), 6);
    EXPECT_TRUE(logged("fix_mod_quartet.ini"));
  }
  ASSERT_TRUE(eng::ini_write_real(f, "fix_mod_quartet.ini", "main", "mode_shapes", 2));
  EXPECT_EQ(eng::ini_read_real(f, "fix_mod_quartet.ini", "main", "mode_shapes", 6), 2);
}

TEST_F(FilesTest, IniRefusesKeysAndValuesThatWouldBreakTheFile) {
  eng::Ini ini;
  ini.set_text("main", "a\nb", "1");
  ini.set_text("main", "k", "line\n[evil]\nx=1");
  auto back = eng::Ini::parse(ini.dump());
  EXPECT_FALSE(back.has("main", "a\nb"));
  EXPECT_FALSE(back.has("evil", "x"));
  EXPECT_TRUE(back.has("main", "k"));
}

TEST_F(FilesTest, ProtectedMapRoundTripsAndDetectsTampering) {
  auto f = make();
  const auto key = eng::ProtectedMap::store_key(f);
  EXPECT_EQ(eng::ProtectedMap::store_key(f), key) << "the key is kept in the settings";
  eng::ProtectedMap store(f, key);
  const nlohmann::json set{{"room_main", true}, {"rm_pop_it", true}};
  ASSERT_TRUE(store.save("secure_discover.map", set));
  EXPECT_EQ(store.load("secure_discover.map"), set);

  auto bytes = *f.read_bytes("secure_discover.map");
  const std::string raw(bytes.begin(), bytes.end());
  EXPECT_EQ(raw.find("room_main"), std::string::npos) << "not readable in the open";

  for (size_t at : {size_t(0), size_t(5), size_t(20), bytes.size() - 1}) {
    auto bad = bytes;
    bad[at] ^= 0x01;
    EXPECT_FALSE(store.open(bad)) << "flipped byte " << at;
  }
  EXPECT_FALSE(store.open({bytes.begin(), bytes.end() - 1})) << "cut short";
  auto other_key = key;
  other_key[0] ^= 1;
  EXPECT_FALSE(eng::ProtectedMap(f, other_key).load("secure_discover.map"));

  log.clear();
  auto bad = bytes;
  bad[bytes.size() / 2] ^= 0x40;
  ASSERT_TRUE(f.write_bytes("secure_discover.map", bad));
  EXPECT_FALSE(store.load("secure_discover.map"));
  EXPECT_TRUE(logged("secure_discover.map"));
  EXPECT_FALSE(store.load("never_written.map"));
}

}  // namespace
