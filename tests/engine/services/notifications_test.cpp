/*
 * Checks calendar arithmetic on local times and the reminder schedule that rests on it. Reminders
 * are kept in notifications.json in the save directory, and poll(now) moves those that are due
 * into the event queue; time is a parameter, so the tests advance the clock without waiting. A new
 * instance loads the stored schedule, and its first poll drops what fell due before it instead of
 * delivering it. Damaged, mistyped or oversized schedule files must still allow a start.
 */
#include "engine/services/notifications.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/io/log.h"
#include "engine/io/records.h"
#include "tests/engine/services/support.h"

namespace eng::services {
namespace {
using namespace svc_test;

// Meant for valid literals: the result of parse is dereferenced without a check, and bad text
// gives an empty one.
LocalTime at(const char* text) {
  return *LocalTime::parse(text);
}

TEST(LocalTimeTest, ParseFormatAndCalendarArithmetic) {
  EXPECT_EQ(at("2026-12-30T09:40:12").text(), "2026-12-30T09:40:12");
  struct Case {
    const char* from;
    int days;
    const char* to;
  };
  // These cross a year end, reach 29 February in a leap year, skip it in an ordinary one and step
  // backwards over a month start.
  for (const Case& c : {Case{"2026-12-30T09:40:12", 2, "2027-01-01T09:40:12"},
                        Case{"2028-02-28T15:00:00", 1, "2028-02-29T15:00:00"},
                        Case{"2027-02-28T15:00:00", 1, "2027-03-01T15:00:00"},
                        Case{"2026-03-01T00:00:00", -1, "2026-02-28T00:00:00"}})
    EXPECT_EQ(at(c.from).plus_days(c.days).text(), c.to) << c.from;
  EXPECT_EQ(at("2026-12-31T23:59:59").plus_seconds(1).text(), "2027-01-01T00:00:00");
  // The parser checks ranges and shape: month 13, 30 February and hour 24 fail, and so do a
  // one-digit month and a letter in the seconds.
  for (const char* bad : {"", "2026-13-01T00:00:00", "2026-02-30T00:00:00", "2026-01-01T24:00:00",
                          "2026-1-01T00:00:00", "2026-01-01T00:00:0x"})
    EXPECT_FALSE(LocalTime::parse(bad)) << bad;
  EXPECT_LT(at("2026-12-30T09:40:12"), at("2026-12-30T09:40:13"));
}

class NotificationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_log_to_stderr(false);
    records::set_sink(records::Channel::Notifications,
                      [this](const nlohmann::json& r) { recorded.push_back(r); });
  }
  void TearDown() override {
    records::clear_sinks();
    set_log_to_stderr(true);
  }
  // Empties the queue, so a second call shows only what has arrived since the first. The tests use
  // this to prove that a reminder is not delivered twice.
  std::vector<nlohmann::json> delivered() {
    std::vector<nlohmann::json> out;
    for (auto& e : events.drain()) {
      EXPECT_EQ(e.kind, AsyncKind::Notification);
      out.push_back(e.map);
    }
    return out;
  }
  TempDir save;
  EventQueue events;
  std::vector<nlohmann::json> recorded;
};

TEST_F(NotificationsTest, DueRemindersAreDeliveredOnceInTimeOrder) {
  DesktopNotifications n(save.path(), events, false);
  const LocalTime start = at("2026-12-30T09:40:12");
  // Uses up the first poll, the one that drops overdue reminders, so that the polls below act as
  // in a running game.
  n.poll(start);
  // The later reminder is scheduled first, so the delivery order checked below has to come from
  // the times, not from the order of the calls.
  n.schedule(start.plus_seconds(20), "Dindolo", "Cat is calling you!", "19");
  n.schedule(start.plus_seconds(10), "Dindolo", "Monkey is calling you!", "7");
  n.schedule(start.plus_days(1), "Dindolo", "Dog is calling you!", "15");
  // Records are written when a reminder is scheduled; nothing has been delivered yet.
  ASSERT_EQ(recorded.size(), 3u);
  EXPECT_EQ(recorded[1], (nlohmann::json{{"frame", records::frame()},
                                         {"time", "2026-12-30T09:40:22"},
                                         {"title", "Dindolo"},
                                         {"body", "Monkey is calling you!"},
                                         {"data", "7"}}));

  n.poll(start.plus_seconds(9));
  EXPECT_TRUE(delivered().empty());
  // This jump passes both the 10 and the 20 second reminder, so one poll has to deliver the two,
  // earliest first.
  n.poll(start.plus_seconds(30));
  auto got = delivered();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0]["type"], "get_notification");
  EXPECT_EQ(got[0]["status"], 1);
  EXPECT_EQ(got[0]["data"], "7");
  EXPECT_EQ(got[1]["data"], "19");
  n.poll(start.plus_seconds(40));
  EXPECT_TRUE(delivered().empty());
  ASSERT_EQ(n.pending().size(), 1u);
  EXPECT_EQ(n.pending()[0].data, "15");
}

TEST_F(NotificationsTest, TheScheduleSurvivesARestartAndMissedOnesAreDropped) {
  const LocalTime start = at("2026-12-30T09:40:12");
  {
    DesktopNotifications n(save.path(), events, false);
    n.schedule(start.plus_seconds(60), "Dindolo", "missed", "1");
    n.schedule(start.plus_days(2), "Dindolo", "later", "2");
  }
  DesktopNotifications next(save.path(), events, false);
  // Both are still listed after loading, because the instance learns the current time only from
  // its first poll.
  ASSERT_EQ(next.pending().size(), 2u);
  next.poll(start.plus_days(1));  // the first reminder fell due while the game was closed
  EXPECT_TRUE(delivered().empty());
  // The reminder was due on day 2 and is polled on day 3. It is delivered late, not dropped,
  // because this instance had already been polled while it was pending.
  next.poll(start.plus_days(3));
  auto got = delivered();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0]["data"], "2");

  // A further instance shows that delivered and dropped reminders have left the file as well as
  // memory.
  DesktopNotifications third(save.path(), events, false);
  EXPECT_TRUE(third.pending().empty());
  third.schedule(start, "t", "b", "3");
  third.cancel_all();
  third.poll(start.plus_days(9));
  EXPECT_TRUE(delivered().empty());
  // Cancelling must clear the stored schedule too, or the reminder would return at the next start.
  EXPECT_TRUE(DesktopNotifications(save.path(), events, false).pending().empty());
}

TEST_F(NotificationsTest, ScriptDeliveriesAndBrokenScheduleFiles) {
  // One entry has an unreadable time and one is not an object, so both are skipped. The third has
  // nothing but a valid time, and that is enough.
  write_text(save.path() / "notifications.json",
             R"({"pending":[{"time":"bad"}, 5, {"time":"2026-01-01T00:00:00"}]})");
  DesktopNotifications n(save.path(), events, false);
  EXPECT_EQ(n.pending().size(), 1u);
  // deliver() puts a ready-made map into the queue at once, without a schedule entry or a poll.
  n.deliver({{"type", "get_notification"}, {"status", 1}, {"data", "7"}});
  auto got = delivered();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0]["data"], "7");

  write_text(save.path() / "notifications.json", "garbage");
  EXPECT_TRUE(DesktopNotifications(save.path(), events, false).pending().empty());
}

// A field of the wrong type is a missing value: the reminder around it still counts, the start goes on.
TEST_F(NotificationsTest, WrongTypesInTheScheduleAreMissingValues) {
  std::vector<std::string> log;
  set_log_sink([&](std::string_view t) { log.emplace_back(t); });
  // The first entry has a good time, so it stays and its mistyped texts become empty. The second
  // has no usable time and is dropped.
  write_text(save.path() / "notifications.json",
             R"({"pending":[{"time":"2026-12-31T11:00:00","title":5,"body":null,"data":["x"]},
                            {"time":{"at":1},"title":"t"}]})");
  DesktopNotifications n(save.path(), events, false);
  // The sink refers to the local log, so it has to be removed before that goes out of scope.
  set_log_sink(nullptr);
  ASSERT_EQ(n.pending().size(), 1u);
  EXPECT_EQ(n.pending()[0].title, "");
  EXPECT_EQ(n.pending()[0].data, "");
  // The log has to name both the field and the type that was found there.
  EXPECT_NE(std::find_if(log.begin(), log.end(), [](auto& l) { return l.find("\"title\" is number") != l.npos; }),
            log.end());
}

// However often a caller schedules, the file stays small enough to be read at the next start; one
// that is too big anyway is reported, not dropped in silence.
TEST_F(NotificationsTest, TheScheduleIsBoundedAndAnOversizedOneIsLogged) {
  {
    DesktopNotifications n(save.path(), events, false);
    // The times are one second apart, so keeping the latest 64 of 500 leaves those numbered 436 to
    // 499.
    for (int i = 0; i < 500; ++i) n.schedule(at("2027-01-01T10:00:00").plus_seconds(i), "t", "b", std::to_string(i));
    ASSERT_EQ(n.pending().size(), 64u);
    EXPECT_EQ(n.pending().back().data, "499") << "the latest are kept";
  }
  EXPECT_EQ(DesktopNotifications(save.path(), events, false).pending().size(), 64u);

  std::vector<std::string> log;
  set_log_sink([&](std::string_view t) { log.emplace_back(t); });
  // One byte more than 1 MiB (1048576). Blanks alone are no valid JSON either, so the log text
  // below is what shows that size was the reason.
  write_text(save.path() / "notifications.json", std::string((1 << 20) + 1, ' '));
  EXPECT_TRUE(DesktopNotifications(save.path(), events, false).pending().empty());
  set_log_sink(nullptr);
  EXPECT_NE(std::find_if(log.begin(), log.end(), [](auto& l) { return l.find("under 1 MiB") != l.npos; }), log.end());
}

TEST_F(NotificationsTest, FindsProgramsOnThePathOnly) {
  EXPECT_FALSE(find_on_path("sh").empty());
  // This file normally exists, yet a name containing a slash is refused: the lookup takes plain
  // program names.
  EXPECT_EQ(find_on_path("/bin/sh"), "");
  EXPECT_EQ(find_on_path("../sh"), "");
  EXPECT_EQ(find_on_path("no-such-program-dindolo"), "");
}

}  // namespace
}  // namespace eng::services
