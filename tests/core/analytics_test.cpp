/*
 * Checks how a list of values becomes a named event with JSON parameters, and what is then sent.
 * The build cases call build_event directly, while the Reports cases catch sent events through a
 * sink on the Events channel and read them back from a list. The rest pins room names, mode names
 * and the exact debug log lines. Sinks and `global` are shared by the whole process, so cases that
 * change them put them back.
 */
#include "core/analytics.h"

#include <gtest/gtest.h>

#include "core/global.h"
#include "engine/io/records.h"

namespace {

struct EventCase {
  std::vector<EvVal> values;
  const char* name;
  std::optional<std::string> params;
};

TEST(BuildEvent, ParameterTextByValueCount) {
  // The first value is the name, the middle ones are nested keys and the last is the innermost
  // text. A lone parameter becomes a key with an empty text, so {"x", 5} gives {"5":""}.
  const EventCase cases[] = {
      {{"session"}, "session", std::nullopt},
      {{"x", 5}, "x", R"({"5":""})"},
      {{"10_counter", "room_main"}, "10_counter", R"({"room_main":""})"},
      {{"Received_remote", "random_mod", 2}, "Received_remote", R"({"random_mod":"2"})"},
      {{"10_counter", "quartet_ext", "song_1"}, "10_counter", R"({"quartet_ext":"song_1"})"},
      {{"funnel", "room_main", "enter", 1}, "funnel", R"({"room_main":{"enter":"1"}})"},
      {{"parent_corner", "pc", "language", "language_success", "de"},
       "parent_corner",
       R"({"pc":{"language":{"language_success":"de"}}})"},
  };
  for (auto& c : cases) {
    auto call = build_event(c.values);
    ASSERT_TRUE(call) << c.name;
    EXPECT_EQ(call->name, c.name);
    EXPECT_EQ(call->params, c.params);
  }
  EXPECT_FALSE(build_event({}));
  EXPECT_FALSE(build_event({"a", "b", "c", "d", "e", "f"}));
}

class Reports : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::records::set_sink(eng::records::Channel::Events,
                           [this](const nlohmann::json& r) { sent.push_back(r); });
  }
  void TearDown() override {
    // The sink holds `this`, so it must go before the fixture does.
    eng::records::clear_sinks();
    reset_global();
  }
  std::vector<nlohmann::json> sent;
};

TEST_F(Reports, SessionEventsTwiceOnlyInTheFirstRun) {
  global.fsq = true;
  send_session_event("melody_tap");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0]["name"], "1st_session");
  EXPECT_EQ(sent[1]["name"], "all_sessions");
  EXPECT_EQ(sent[0]["params"], R"({"melody_tap":""})");
  EXPECT_EQ(sent[1]["params"], R"({"melody_tap":""})");

  sent.clear();
  global.fsq = false;
  // The session name takes the event's name, which moves "main_menu" down to key and "enter" to
  // its text.
  send_session_event("main_menu", "enter");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["name"], "all_sessions");
  EXPECT_EQ(sent[0]["params"], R"({"main_menu":"enter"})");
}

TEST_F(Reports, TooManyValuesSendNothing) {
  send_event("a", "b", "c", "d", "e", "f");
  EXPECT_TRUE(sent.empty());
  send_telephone(R"({"Function":{"Contact":"exit"}})");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["name"], "Telephone");
  EXPECT_EQ(sent[0]["params"], R"({"Function":{"Contact":"exit"}})");
}

TEST(Names, RoomsAndModes) {
  EXPECT_EQ(room_name("main"), "room_main");
  EXPECT_EQ(room_name("hamster_gym"), "rm_hamster_gym");
  EXPECT_EQ(room_name("draw_bengal"), "rm_draw_bengal");
  EXPECT_EQ(room_name("humster_eat"), "room_humster_eat");
  const char* modes[] = {"notes", "animals", "numbers", "colors", "shapes", "sounds", "quartet"};
  for (int m = 0; m < 7; ++m) EXPECT_EQ(adapt_mode_num_to_str(m), modes[m]);
  // One past the last mode gives an empty text.
  EXPECT_EQ(adapt_mode_num_to_str(7), "");
}

TEST(DebugLog, HelpersWriteTheirLines) {
  std::vector<std::string> lines;
  eng::set_log_to_stderr(false);
  eng::set_log_sink([&](std::string_view t) { lines.emplace_back(t); });
  EXPECT_EQ(f_sd(3), 1);
  dlog("a", 2);
  log_map(nlohmann::json{{"k", "v"}, {"n", nullptr}});
  log_map(nlohmann::json::array());
  eng::set_log_sink(nullptr);
  eng::set_log_to_stderr(true);
  // dlog writes one line per argument; log_map writes the whole map, then a line per key, with
  // null shown as undefined.
  std::vector<std::string> want{
      "3", "a", "2", R"(LOG MAP {"k":"v","n":null} :)", "k: v", "n: undefined", "cant log. ITs not a map."};
  EXPECT_EQ(lines, want);
}

}  // namespace
