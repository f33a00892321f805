/*
 * Pins the small helpers for numbers, text, lists, random draws, save files, entity events and
 * messages. Plain cases call functions that need no engine. Those that draw random numbers, touch
 * files or create entities run on GameFixture, which attaches a headless engine over an empty save
 * area. The aliases of that fixture give each group its own suite name, which also goes into the
 * name of its temporary folder.
 */
#include "core/helpers.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "core/array1.h"
#include "core/files.h"
#include "engine/app/engine.h"
#include "engine/io/log.h"
#include "tests/core/fixture.h"

namespace {

struct RealCase {
  const char* text;
  double value;
};

// Spaces and letters are skipped and the digits around them joined, so "x4y2" is 42. A comma
// counts as the decimal point, and a second point ends the number: "2.5.1" is 2.5. Text without
// digits, or no text at all, is 0.
TEST(FReal, ReadsWhatTheTextShows) {
  const RealCase cases[] = {{"3.7", 3.7}, {"1 000", 1000}, {"", 0},  {"12 ", 12},  {"1,5", 1.5},
                            {"-7", 7},    {"abc", 0},      {".", 0}, {"x4y2", 42}, {"2.5.1", 2.5}};
  for (auto& c : cases) EXPECT_DOUBLE_EQ(f_real(c.text), c.value) << '"' << c.text << '"';
  EXPECT_EQ(f_real(std::nullopt), 0);
}

TEST(NumText, ShortestDecimalForm) {
  EXPECT_EQ(num_text(5), "5");
  EXPECT_EQ(num_text(-3), "-3");
  EXPECT_EQ(num_text(1.5), "1.5");
  EXPECT_EQ(num_text(0.1), "0.1");
}

TEST(StrSplit, PiecesBetweenDelimiters) {
  using V = std::vector<std::string>;
  EXPECT_EQ(str_split("a_b_c", '_'), (V{"a", "b", "c"}));
  // A trailing delimiter adds no empty piece, so "a_b_" and "a_b" split alike.
  EXPECT_EQ(str_split("a_b_", '_'), (V{"a", "b"}));
  EXPECT_EQ(str_split("abc", '_'), (V{"abc"}));
  EXPECT_EQ(str_split("slot12_left", '_'), (V{"slot12", "left"}));
  EXPECT_EQ(str_split("", '_'), V{});
}

TEST(SmallHelpers, MembershipIndexAndWrap) {
  EXPECT_FALSE(equals_to_oneof(3, 0, 1));
  EXPECT_TRUE(equals_to_oneof(1, 3, 0, 1));
  // The first argument is the value looked for; with no candidates after it the answer is false.
  EXPECT_FALSE(equals_to_oneof(1));
  EXPECT_TRUE(equals_to_oneof(std::string("main"), "dance", "main"));

  std::vector<int> a{4, 7, 7, 9};
  // With duplicates the first position counts.
  EXPECT_EQ(array_index_of(a, 7), 1);
  EXPECT_EQ(array_index_of(a, 5), -1);

  // Despite the name this wraps: a step past one end lands on the other, so 4 in 0..3 becomes 0
  // and -1 becomes 3.
  EXPECT_EQ(round_clamp(4, 0, 3), 0);
  EXPECT_EQ(round_clamp(-1, 0, 3), 3);
  EXPECT_EQ(round_clamp(2, 0, 3), 2);
}

using RandomHelpers = GameFixture;

TEST_F(RandomHelpers, ShuffleKeepsElementsAndDrawsAreDistinct) {
  std::vector<int> a{1, 2, 3, 4, 5, 6, 7, 8};
  auto s = array_shuffle(a);
  EXPECT_TRUE(std::is_permutation(a.begin(), a.end(), s.begin(), s.end()));
  bool moved = false;
  // A fair shuffle of eight returns the same order once in 40320 times, so one unchanged result
  // proves nothing; the loop stops at the first change.
  for (int i = 0; i < 5 && !moved; ++i) moved = array_shuffle(a) != a;
  EXPECT_TRUE(moved) << "five shuffles never changed the order";

  for (int round = 0; round < 50; ++round) {
    auto r = irandom_arr(0, 19, 3);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(std::set<int>(r.begin(), r.end()).size(), 3u);
    for (int v : r) EXPECT_TRUE(v >= 0 && v <= 19);
  }
  // Ten distinct values cannot come from 5..7, so the call must end with the three there are.
  // Comparing sets leaves the length of the result open.
  auto all = irandom_arr(5, 7, 10);
  EXPECT_EQ(std::set<int>(all.begin(), all.end()), (std::set<int>{5, 6, 7}));
}

TEST(Array1, ByReferenceSharesTheCallersList) {
  auto list = Array1<int>::list({1, 2, 2, 3});
  auto shared = Array1<int>::make(list, true);
  ASSERT_TRUE(shared);
  // Removes every equal element, not just the first, and here the caller's own list shrinks with
  // it.
  shared->del_val(2);
  EXPECT_EQ(*list, (std::vector<int>{1, 3}));

  auto list2 = Array1<int>::list({1, 2, 2, 3});
  auto copy = Array1<int>::make(list2, false);
  copy->del_val(2);
  EXPECT_EQ(*list2, (std::vector<int>{1, 2, 2, 3}));
  EXPECT_EQ(copy->len(), 2u);
}

TEST(Array1, OperationsAndPushOfALists) {
  auto a = Array1<int>::copy_of({5, 6, 7});
  a.del_idx(1);
  EXPECT_EQ(*a.array, (std::vector<int>{5, 7}));
  // An index past the end is ignored when deleting and reads as 0 in get_value, so a 0 may also
  // mean there is no such element.
  a.del_idx(9);
  EXPECT_EQ(a.len(), 2u);
  EXPECT_EQ(a.get_value(1), 7);
  EXPECT_EQ(a.get_value(5), 0);
  EXPECT_TRUE(a.some([](int v) { return v > 6; }));
  EXPECT_FALSE(a.every([](int v) { return v > 6; }));

  auto empty = Array1<int>::copy_of({});
  EXPECT_FALSE(empty.some([](int) { return true; }));
  EXPECT_TRUE(empty.every([](int) { return false; }));

  // A copy lays a pushed list over its own elements; a shared record appends it.
  auto c = Array1<int>::copy_of({1, 2, 3});
  c.push(std::vector<int>{8, 9});
  // Elements past the pushed length stay, hence the 3; a longer list, as in the next push, makes
  // the array grow.
  EXPECT_EQ(*c.array, (std::vector<int>{8, 9, 3}));
  c.push(std::vector<int>{4, 4, 4, 4});
  EXPECT_EQ(*c.array, (std::vector<int>{4, 4, 4, 4}));
  // Copying the record out of its pointer keeps its shared mode, so pushes still append.
  auto r = *Array1<int>::make(Array1<int>::list({1}), true);
  r.push(std::vector<int>{8, 9});
  r.push(5);
  EXPECT_EQ(*r.array, (std::vector<int>{1, 8, 9, 5}));

  // A null list gives no record, so the result has to be tested before use.
  EXPECT_FALSE(Array1<int>::make(nullptr));
}

using TextFiles = GameFixture;

TEST_F(TextFiles, ReadWriteAndDefaults) {
  EXPECT_EQ(f_read_file("missing.txt", 7), "7");
  EXPECT_EQ(f_read_file("missing.txt"), "");
  f_write_file("a.txt", "12\nsecond line");
  // Only the first line comes back; read_text gives the whole file.
  EXPECT_EQ(f_read_file("a.txt"), "12");
  f_write_file("b.txt");
  EXPECT_TRUE(game::files::exists("b.txt"));
  // The default stands in for a missing file only: an empty one reads as empty text.
  EXPECT_EQ(f_read_file("b.txt", 3), "");
  f_write_file("c.txt", 2.5);
  EXPECT_EQ(*game::files::read_text("c.txt"), "2.5");
}

TEST_F(TextFiles, PathsNeverLeaveTheSaveArea) {
  EXPECT_FALSE(game::files::write_text("../escape.txt", "x"));
  EXPECT_FALSE(game::files::write_text("/tmp/abs.txt", "x"));
  EXPECT_FALSE(std::filesystem::exists(root / "escape.txt"));
  save_file("a.txt", "x");
  // This path leads back to the file just saved, yet it is refused because it steps out of the
  // save area on the way.
  EXPECT_FALSE(game::files::exists("../save/a.txt"));
  EXPECT_TRUE(game::files::exists("a.txt"));
}

}  // namespace

namespace {

// Keeps the number of each user event it receives, in order, so a dropped call shows as a gap.
struct counts_events : eng::Entity {
  std::vector<int> raised;
  void on_user_event(int n) override { raised.push_back(n); }
};

using EntityHelpers = GameFixture;

TEST_F(EntityHelpers, EventRunsTheEntitysOwnUserEvent) {
  auto& e = engine->world().create<counts_events>(0, 0);
  event(e, kUserEventCallback, 3);
  event(e, kUserEventCallback, 16);
  event(e, 5, 1);
  // Only the first call arrives: 16 is outside the accepted event numbers, and 5 is not the user
  // event type.
  EXPECT_EQ(e.raised, (std::vector<int>{3}));
}

TEST_F(EntityHelpers, MessagesReachTheDebugLogHeadless) {
  std::vector<std::string> lines;
  eng::set_log_to_stderr(false);
  eng::set_log_sink([&](std::string_view t) { lines.emplace_back(t); });
  // Without a display the message goes to the log as a single line, its non-ASCII text unchanged.
  show_messag("Ошибка сети! -1");
  eng::set_log_sink(nullptr);
  eng::set_log_to_stderr(true);
  EXPECT_EQ(lines, (std::vector<std::string>{"Ошибка сети! -1"}));
}

}  // namespace
