// The band of mode 6 through the real binary, as a child on a fresh phone meets it: the first press is
// heard at once, a stage whose art is broken still plays, and what the screen shows.
#include <gtest/gtest.h>

#include "engine/gfx/png.h"
#include "tests/support/game_test.h"

namespace {
using nlohmann::json;
using Quartet = GameTest;

json fireworks(long frame) {
  return tap(frame, 96, kSongY);
}
json next_song(long frame) {
  return tap(frame, kSongX, kSongY);
}

bool stopped_at(const GameRecord& out, const std::string& name, long frame) {
  for (const auto& s : out.sounds)
    if (s["op"] == "stop" && s["name"] == name && s["frame"] == frame) return true;
  return false;
}

TEST_F(Quartet, OnAFreshPhoneTheBandWelcomesAndTheFirstPressIsHeardInItsFrame) {
  // Nothing saved but the language: the phone starts in mode 6; the child presses as the curtain opens.
  GameInput in;
  in.frames = 200;
  in.script = {key(40, 2), key(92, 2)};
  auto out = run(in);
  EXPECT_EQ(out.global()["snd_mode"], 6);
  EXPECT_EQ(out.plays_of("game_sounds/quartet_vfx/qt_welcome.ogg"), std::vector<long>{0});
  for (const char* track : {"quartet_0", "quartet_1_0", "quartet_2_0", "quartet_9_0"})
    EXPECT_EQ(out.plays_of(track), std::vector<long>{92}) << track << ": nothing while the curtain moves";
  EXPECT_TRUE(stopped_at(out, "game_sounds/quartet_vfx/qt_welcome.ogg", 92))
      << "the band takes over from the welcome";
  EXPECT_TRUE(out.global()["is_entry_qurtet"].get<bool>());
}

TEST_F(Quartet, AStageWhoseSkeletonsAreBrokenStillPlays) {
  // Broken skeletons in the save area shadow the shipped ones: the curtain ends at once.
  GameInput in;
  in.wait_for = kPanelsAtRest;
  in.frames = 300;
  for (const char* f : {"asets/quartet/curtains.json", "asets/quartet/fireworks/blue.json",
                        "asets/quartet/animals_0/frog.json"})
    in.save_files[f] = "{ not a skeleton";
  in.script = {key(20, 4), next_song(40), key(60, 5), fireworks(80), fireworks(100)};
  auto out = run(in);
  EXPECT_EQ(out.plays_of("quartet_4_0"), std::vector<long>{20}) << "the keypad is alive";
  EXPECT_EQ(out.global()["mode_index"], 1);
  EXPECT_EQ(out.plays_of("quartet_5_1"), std::vector<long>{60}) << "the next song came without a curtain";
  EXPECT_EQ(out.plays_of("game_sounds/quartet_vfx/snd_quartet_fireworks.ogg"), std::vector<long>{80});
  bool logged = false;
  for (const auto& l : out.log)
    if (l["text"].get<std::string>().find("animation: quartet_curtain has no skeleton") != std::string::npos)
      logged = true;
  EXPECT_TRUE(logged);
}

TEST_F(Quartet, TheStageShowsTheBandAtRestPlayingAndUnderFireworks) {
  GameInput in;
  in.wait_for = kPanelsAtRest;
  in.frames = 140;
  for (int d = 1; d <= 9; ++d) in.script.push_back(key(10 + 4 * d, d));
  in.script.push_back(fireworks(100));
  const auto dir = std::filesystem::temp_directory_path() / "dindolo_quartet_shots";
  std::filesystem::create_directories(dir);
  in.screenshots = {{5, (dir / "rest.png").string()},
                    {95, (dir / "all.png").string()},
                    {135, (dir / "fireworks.png").string()}};
  run(in);
  std::map<std::string, long> lit;
  for (const char* name : {"rest.png", "all.png", "fireworks.png"}) {
    eng::gfx::Pixels px;
    std::string error;
    ASSERT_TRUE(eng::gfx::load_png((dir / name).string(), &px, &error)) << name << ": " << error;
    // Colourful pixels on the stage (y 88..236): the animals and, in the show, the bursts.
    long colourful = 0, dark = 0;
    for (int y = 95; y < 230; ++y)
      for (int x = 75; x < 500; ++x) {
        const uint8_t* p = px.at(x, y);
        if (std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) > 80) ++colourful;
        if (p[0] + p[1] + p[2] < 200) ++dark;
      }
    EXPECT_GT(colourful, 4000) << name;
    lit[name] = dark;
  }
  EXPECT_GT(lit["fireworks.png"], 5 * lit["rest.png"] + 1000) << "the sky turns dark for the show";
  if (const char* keep = std::getenv("DINDOLO_KEEP_SHOTS"))
    for (const char* name : {"rest.png", "all.png", "fireworks.png"})
      std::filesystem::copy_file(dir / name, std::filesystem::path(keep) / (std::string("quartet_") + name),
                                 std::filesystem::copy_options::overwrite_existing);
}

}  // namespace
