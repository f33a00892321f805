// A headless run is a pure function of its seed, clock and script: a voice pack fetched and unpacked
// behind the language screen reaches the game on the same frames in every run, however fast the
// machine, the disk or the workers are.
#include <gtest/gtest.h>

#include "tests/support/game_test.h"

namespace {

class Replay : public FreshInstallTest {};

std::string dump(const std::vector<nlohmann::json>& records) {
  std::string out;
  for (auto& r : records) out += r.dump() + "\n";
  return out;
}

TEST_F(Replay, ThreeRunsOfADownloadGiveTheSameScenesEventsAndSounds) {
  std::string scenes, events, sounds;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    reset_save();
    GameInput in;
    in.device_language = "de";  // the first start fetches the German pack
    in.script = {key(260, 1), key(280, 2)};
    in.save_files = in_mode(2);  // numbers, spoken in German once the pack is in
    in.frames = 320;
    auto r = run(in);
    ASSERT_EQ(r.rc, 0) << r.err;
    ASSERT_EQ(r.scene_names(), (std::vector<std::string>{"main", "lang", "main"}));
    ASSERT_EQ(r.current_mod(), "de");
    if (i == 0) {
      scenes = dump(r.scenes), events = dump(r.events), sounds = dump(r.sounds);
      continue;
    }
    EXPECT_EQ(dump(r.scenes), scenes);
    EXPECT_EQ(dump(r.events), events);
    EXPECT_EQ(dump(r.sounds), sounds);
  }
}

}  // namespace
