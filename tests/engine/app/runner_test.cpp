// The program itself, run headless as the end-to-end tests run it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

// The exit code is -1 when the program could not be started or did not exit normally, for instance
// when a signal ended it. The output holds stdout and stderr together.
struct Result {
  int exit_code;
  std::string output;
};

class RunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Named after the test, so two tests never share files.
    dir = fs::temp_directory_path() /
          ("dindolo_run_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // An aborted earlier run may have left its directory behind.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  Result run(const std::string& args) {
    // The cd makes relative file names in args land in the test's directory. args is not quoted,
    // so the shell splits it into separate options.
    const std::string cmd = std::string("cd '") + dir.string() + "' && '" + DINDOLO_GAME_BINARY +
                            "' --headless --save-dir save " + args + " 2>&1";
    Result r{-1, ""};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
    const int status = pclose(p);
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
  }
  // A file that does not exist reads as an empty string, so a test can check that nothing was
  // written.
  std::string read(const std::string& name) {
    std::ifstream in(dir / name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // program starts.
  void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }

  fs::path dir;
};

TEST_F(RunnerTest, SixtyFramesRecordTheFirstSceneTakeAScreenshotAndDumpTheState) {
  const auto r = run("--frames 60 --scenes s.jsonl --screenshot 30:shot.png --state state.json --log log.jsonl");
  ASSERT_EQ(r.exit_code, 0) << r.output;
  std::istringstream scenes(read("s.jsonl"));
  std::string first;
  std::getline(scenes, first);
  EXPECT_EQ(nlohmann::json::parse(first), (nlohmann::json{{"frame", 0}, {"scene", "main"}}));
  const std::string png = read("shot.png");
  ASSERT_GE(png.size(), 8u) << r.output;
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  const auto state = nlohmann::json::parse(read("state.json"));
  EXPECT_EQ(state["frame"], 60);
  EXPECT_EQ(state["scene"], "main");
}

TEST_F(RunnerTest, ScriptScreenshotAndDisplayLinesApply) {
  write("s.jsonl", "{\"frame\":1,\"display\":[300,200]}\n{\"frame\":2,\"screenshot\":\"wide.png\"}\n");
  const auto r = run("--frames 4 --script s.jsonl");
  ASSERT_EQ(r.exit_code, 0) << r.output;
  const std::string png = read("wide.png");
  ASSERT_GE(png.size(), 24u);
  // Reads a big-endian number. Going through uint8_t matters where char is signed: a byte above
  // 127 would otherwise fill the upper bits with ones.
  auto be32 = [&](size_t at) {
    return (unsigned(uint8_t(png[at])) << 24) | (unsigned(uint8_t(png[at + 1])) << 16) |
           (unsigned(uint8_t(png[at + 2])) << 8) | unsigned(uint8_t(png[at + 3]));
  };
  // A PNG has 8 bytes of signature, then 4 of length and 4 of chunk type, so the width starts at
  // byte 16 and the height at 20.
  EXPECT_EQ(be32(16), 300u);
  EXPECT_EQ(be32(20), 200u);
}

TEST_F(RunnerTest, AMalformedScriptStopsBeforeFrameZeroWithItsLineNumber) {
  // The first line is valid and only the second lacks its y: the whole script is parsed before
  // anything runs.
  write("bad.jsonl", "{\"frame\":1,\"tap\":{\"x\":1,\"y\":2}}\n{\"frame\":2,\"tap\":{\"x\":1}}\n");
  const auto r = run("--frames 10 --script bad.jsonl --scenes s.jsonl");
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.output.find("line 2"), std::string::npos) << r.output;
  EXPECT_EQ(read("s.jsonl"), "") << "no frame ran";
}

TEST_F(RunnerTest, BadOptionsAreRefused) {
  // The last, empty entry leaves a headless run without a frame count, which is refused too.
  for (const char* args : {"--frames ten", "--frames 5 --platform windows", "--frames 5 --display 10",
                           "--bogus", "--frames 5 --screenshot shot.png", "--frames 5 --backdrop pink",
                           "--frames 5 --backdrop FF00F", ""}) {
    const auto r = run(args);
    EXPECT_EQ(r.exit_code, 2) << args << "\n" << r.output;
  }
}

}  // namespace
