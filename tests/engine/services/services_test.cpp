/*
 * Runs two service bundles end to end and checks that their results come out of one event queue.
 * The desktop bundle reads its pack and its remote settings from scratch folders, and repeated
 * polls carry the download, the reminder and the settings fetch to the queue. The recording bundle
 * has its events injected by the test, which then drains them in one go.
 */
#include "engine/services/services.h"

#include <gtest/gtest.h>

#include "engine/io/log.h"
#include "tests/engine/services/support.h"

namespace eng::services {
namespace {
using namespace svc_test;

TEST(ServicesTest, DesktopBundleRunsAPackDownloadAndAReminderThroughOnePoll) {
  set_log_to_stderr(false);
  TempDir save, packs;
  make_zip(packs.path() / "uk.zip", {{"uk/one.ogg", noise(5000)}});
  write_text(save.path() / "remote.json", R"({"random_mod": 2})");
  ServiceOptions options;
  options.save_root = save.path();
  options.pack_source = "file://" + packs.path().string();
  options.remote_config = (save.path() / "remote.json").string();
  options.desktop_popups = false;
  auto services = make_desktop_services(options);

  const LocalTime now = *LocalTime::parse("2026-12-30T09:40:12");
  services->poll(now);
  // The 0 passed here differs from the 2 in remote.json, so the later check for 2.0 passes on the
  // fetched value alone.
  services->remote_config->init("random_mod;0");
  // Due at now + 1 s, while the loop below polls with now + 2 s, so the reminder fires without
  // waiting on a real clock.
  services->notifications->schedule(now.plus_seconds(1), "Dindolo", "Dog is calling you!", "15");
  EXPECT_EQ(nlohmann::json::parse(services->voice_packs->download("uk"))["r"], "start");

  std::vector<std::string> seen;
  pump(
      [&] {
        services->poll(now.plus_seconds(2));
        for (auto& e : services->events.drain()) {
          std::string what = to_string(e.kind);
          if (e.map.contains("status") && e.map["status"].is_string())
            what += ":" + e.map["status"].get<std::string>();
          if (e.map.contains("fetch")) what += ":fetch";
          if (e.map.contains("type")) what += ":" + e.map["type"].get<std::string>();
          // Adjacent repeats collapse, so many progress events leave a single "extension:download"
          // entry. A numeric status is skipped above, which keeps the notification's label at its
          // type.
          if (seen.empty() || seen.back() != what) seen.push_back(what);
        }
      },
      [&] { return std::find(seen.begin(), seen.end(), "extension:complete") != seen.end(); });
  EXPECT_NE(std::find(seen.begin(), seen.end(), "extension:fetch"), seen.end());
  EXPECT_NE(std::find(seen.begin(), seen.end(), "notification:get_notification"), seen.end());
  EXPECT_NE(std::find(seen.begin(), seen.end(), "extension:download"), seen.end());
  EXPECT_EQ(services->remote_config->number("random_mod"), 2.0);
  EXPECT_EQ(services->voice_packs->check("uk"), R"({"r":"ready"})");

  services->set_network(false);
  EXPECT_FALSE(services->voice_packs->network_available());
  // The folder holds no "vi" pack, yet the reply is "error" and not "not_found": being offline
  // decides first, even for a file source.
  EXPECT_EQ(services->voice_packs->download("vi"), R"({"r":"error"})");
  set_log_to_stderr(true);
}

TEST(ServicesTest, RecordingBundleHandsEventsToTheGame) {
  auto services = make_recording_services();
  services->recording_packs().installed = {"de"};
  EXPECT_EQ(services->voice_packs->check("de"), R"({"r":"ready"})");
  services->recording_packs().emit("download", 100, 40);
  services->notifications->deliver({{"type", "get_notification"}, {"status", 1}, {"data", "7"}});
  services->recording_config().complete_fetch({{"random_mod", 2}});
  // One drain must return the three events in the order they were raised.
  auto events = services->events.drain();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(
      events[0].map,
      (nlohmann::json{
          {"id", "remote_assets"}, {"status", "download"}, {"total_size", 100}, {"downloaded_size", 40}}));
  EXPECT_EQ(events[1].kind, AsyncKind::Notification);
  EXPECT_EQ(events[2].map["id"], "remote_config");
  EXPECT_EQ(services->remote_config->number("random_mod"), 2.0);
  services->device->set_power_saving(false);
  EXPECT_EQ(services->recording_device().calls.back()["op"], "power_saving");
}

}  // namespace
}  // namespace eng::services
