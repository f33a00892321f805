/*
 * Checks which file the sound manager picks for a name, when it refuses to play it twice, and what
 * its stops and a scene change leave behind. Each test writes its files, starts "main" and then
 * works on global.sound_manager, reading the results from the list of plays, the log and the
 * manager's own stream maps.
 */
#include "audio/sound_manager.h"

#include "core/global.h"
#include "tests/audio/sound_game.h"

namespace {

using SoundManagerTest = SoundGame;

TEST_F(SoundManagerTest, UnforcedPlayWaitsForTheFirstToEndForcedOverlaps) {
  data_file("game_sounds/snd_ding.ogg", ogg(0.5));
  start("main");
  auto& sm = *global.sound_manager;
  EXPECT_TRUE(sm.play_file_snd("snd_ding"));
  EXPECT_FALSE(sm.play_file_snd("snd_ding"));
  // The fourth argument forces a second play over the first, which is why the count is 2 after
  // three calls.
  auto second = sm.play_file_snd("snd_ding", false, false, true);
  EXPECT_TRUE(second);
  EXPECT_EQ(plays_of("game_sounds/snd_ding.ogg"), 2);
  frames(40);  // the half second is over
  EXPECT_FALSE(sm._is_playing("snd_ding"));
  EXPECT_TRUE(sm.play_file_snd("snd_ding"));
  EXPECT_EQ(plays_of("game_sounds/snd_ding.ogg"), 3);
}

TEST_F(SoundManagerTest, TheLanguageFolderWinsOverSharedSounds) {
  data_file("game_sounds/snd_hello.ogg", ogg());
  data_file("game_sounds/dialer_btns/pt_1.ogg", ogg());
  save_file("de/snd_hello.ogg", ogg());
  start("main");
  global.current_mod = "de";
  auto& sm = *global.sound_manager;
  sm.play_file_snd("snd_hello", true);
  sm.play_file_snd("pt_1");
  EXPECT_EQ(played(), (std::vector<std::string>{"de/snd_hello.ogg", "game_sounds/dialer_btns/pt_1.ogg"}));
  // The log shows the search order: the language folder first, then the shared ones, stopping at
  // the first that has the file, so later folders are not tried.
  EXPECT_TRUE(logged("sound manager tries de/pt_1.ogg"));
  EXPECT_TRUE(logged("sound manager tries game_sounds/dialer_btns/pt_1.ogg"));
  EXPECT_FALSE(logged("sound manager tries game_sounds/language_download_error/pt_1.ogg"));
}

TEST_F(SoundManagerTest, MissingAndBrokenFilesPlayNothing) {
  // It starts with the Ogg page tag, so the file is found but cannot be opened as a stream;
  // nothing may stay cached.
  data_file("game_sounds/snd_bad.ogg", "OggS but not really");
  start("main");
  auto& sm = *global.sound_manager;
  EXPECT_FALSE(sm.play_file_snd("snd_none"));
  EXPECT_TRUE(logged("CANT FIND FILE snd_none"));
  EXPECT_FALSE(sm.play_file_snd("snd_bad"));
  EXPECT_TRUE(logged("CANT CREATE STREAM snd_bad game_sounds/snd_bad.ogg"));
  EXPECT_TRUE(played().empty());
  EXPECT_TRUE(sm.streams_sounds.empty());
}

TEST_F(SoundManagerTest, PersistentNamesSurviveUnforcedStops) {
  data_file("game_sounds/snd_click.ogg", ogg(2));
  data_file("game_sounds/snd_loop.ogg", ogg(2));
  start("main");
  auto& sm = *global.sound_manager;
  sm.play_file_snd("snd_click");
  sm.play_file_snd("snd_loop", false, true);
  // An unforced stop passes over the click, which is persistent, and both stops and forgets the
  // other; the forced one below drops the click too.
  sm._stop({"snd_click", "snd_loop"});
  EXPECT_TRUE(sm._is_playing("snd_click"));
  EXPECT_FALSE(sm._is_playing("snd_loop"));
  EXPECT_EQ(sm.streams_sounds.count("snd_loop"), 0u);
  sm._stop({"snd_click"}, true);
  EXPECT_EQ(sm.streams_sounds.count("snd_click"), 0u);
  EXPECT_FALSE(sm._is_playing("snd_click"));

  // Persistent only in the scenes listed.
  sm.persistent_sound_map["snd_loop"] = {false, {"other"}};
  sm.play_file_snd("snd_loop");
  sm._stop({"snd_loop"});
  EXPECT_EQ(sm.streams_sounds.count("snd_loop"), 0u);  // this is main
}

TEST_F(SoundManagerTest, ASceneChangeStopsAndForgetsAllButTheClick) {
  data_file("game_sounds/snd_click.ogg", ogg(2));
  data_file("game_sounds/g4_red.ogg", ogg(2));
  data_file("game_sounds/snd_fx.ogg", ogg(2));
  start("main");
  auto& sm = *global.sound_manager;
  sm.play_file_snd("g4_red", true);
  sm.play_file_snd("snd_fx");
  sm.play_file_snd("snd_click");
  // Played with true as second argument, g4_red is a voice, so this ends it and leaves the effects
  // running.
  sm._stop_voice();
  EXPECT_FALSE(sm._is_playing("g4_red"));
  EXPECT_TRUE(sm._is_playing("snd_fx"));
  engine->world().go_to("other");
  frames(1);
  EXPECT_FALSE(sm._is_playing("snd_fx"));
  EXPECT_TRUE(sm.streams_voices.empty());
  EXPECT_EQ(sm.streams_sounds.size(), 1u);  // the click stays cached
  // An empty map alone would not prove it: the effect must also have been stopped, not merely
  // forgotten.
  std::vector<std::string> stopped;
  for (auto& s : sounds)
    if (s["op"] == "stop") stopped.push_back(s["name"]);
  EXPECT_NE(std::find(stopped.begin(), stopped.end(), "game_sounds/snd_fx.ogg"), stopped.end());
}

}  // namespace
