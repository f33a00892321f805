/*
 * Checks playback in a running game: the tests write sound files into the game's trees, start the
 * "main" scene, call the playback functions and compare played(), the names in the order they were
 * started. Files are written before start(), and the state looked at afterwards, such as
 * global.cur_music, belongs to the game under test. The last test needs no game.
 */
#include "audio/playback.h"

#include <set>

#include "audio/file_player.h"
#include "audio/songs.h"
#include "core/game.h"
#include "core/global.h"
#include "tests/audio/sound_game.h"

namespace {

using Playback_ = SoundGame;

TEST_F(Playback_, PlayFileByEnding) {
  save_file("de/a.mp3", ogg());
  save_file("de/b.ogg", ogg());
  save_file("de/c.wav", wav());
  // Forty bytes are fewer than the 44 of a plain WAV header, so there is nothing to play.
  save_file("de/short.wav", std::string(40, 'R'));
  start("main");
  // The bytes of a.mp3 are a valid Ogg, so it is the ending that keeps it silent.
  play_file("de/a.mp3");
  play_file("de/short.wav");
  play_file("de/missing.ogg");
  EXPECT_TRUE(played().empty());
  play_file("de/b.ogg");
  play_file("de/c.wav");
  EXPECT_EQ(played(), (std::vector<std::string>{"de/b.ogg", "de/c.wav"}));
  EXPECT_TRUE(cur_music_playing());
  EXPECT_EQ(get_ext("de/c.wav"), "wav");
  EXPECT_EQ(get_ext("ab"), "ab");
}

TEST_F(Playback_, AWavThatClaimsMoreDataThanItHoldsPlaysWhatIsThere) {
  // The header claims 16,777,215 bytes of data, while 0.1 s at 16,000 samples of two bytes is
  // 3,200; the length must follow the real data.
  save_file("de/long.wav", wav(0.1, 0x00FFFFFF));
  start("main");
  play_file("de/long.wav");
  EXPECT_EQ(played(), (std::vector<std::string>{"de/long.wav"}));
  EXPECT_TRUE(logged("but ends earlier"));
  auto& audio = game::audio();
  EXPECT_NEAR(audio.length(audio.sound_of(global.cur_music.playback)), 0.1, 0.01);
}

TEST_F(Playback_, SpokenPhrasesFollowTheLanguage) {
  data_file("sounds/en_gc_blue.ogg", ogg());
  data_file("sounds/snd_bat1.ogg", ogg());
  // German has both endings and the WAV is expected to win; French has just the Ogg.
  save_file("de/gc_blue.wav", wav());
  save_file("de/gc_blue.ogg", ogg());
  save_file("fr/gc_blue.ogg", ogg());
  // The blank before the ending is part of the file's name, and the request without it must still
  // find the file.
  save_file("fr/tablet_sport_hamster_fitball .wav", wav());
  start("main");
  global.current_mod = "de";
  audio_play_soun("en_gc_blue", 1, false);
  global.current_mod = "fr";
  audio_play_soun("en_gc_blue", 1, false);
  audio_play_soun("en_tablet_sport_hamster_fitball", 1, false);
  global.current_mod = "en";
  audio_play_soun("en_gc_blue", 1, false);
  EXPECT_EQ(global.cur_music.builtin, "en_gc_blue");
  EXPECT_TRUE(cur_music_playing());
  cur_music_stop();
  EXPECT_FALSE(cur_music_playing());
  audio_play_soun("snd_bat1", 5, true);
  EXPECT_EQ(played(),
            (std::vector<std::string>{"de/gc_blue.wav", "fr/gc_blue.ogg",
                                      "fr/tablet_sport_hamster_fitball .wav", "en_gc_blue", "snd_bat1"}));
  EXPECT_EQ(sounds.back()["loop"], true);
  EXPECT_TRUE(cur_music_playing());
}

TEST_F(Playback_, NamedStreamsPlayOnceAtATime) {
  data_file("game_sounds/songs/snd_x.ogg", ogg(0.5));
  data_file("game_sounds/other/snd_x.ogg", ogg(0.5));
  start("main");
  EXPECT_FALSE(play_sound("snd_x"));
  EXPECT_TRUE(n_stack_sound("snd_x"));
  // Refused while the first is still playing; after stop_snd() the same call works again.
  EXPECT_FALSE(n_stack_sound("snd_x"));
  EXPECT_EQ(played(), (std::vector<std::string>{"game_sounds/other/snd_x.ogg"}));
  stop_snd("snd_x");
  EXPECT_FALSE(named_sound_playing("snd_x"));
  EXPECT_TRUE(n_stack_sound("snd_x"));
  EXPECT_FALSE(n_stack_sound("snd_missing"));
}

TEST_F(Playback_, ElevenSongPressesPlayElevenDifferentSongsThenANewCycle) {
  // Twelve files exist, but song 6 is not in the pool, hence eleven different ones. The twelfth
  // press draws from a refilled pool and so repeats one already heard.
  for (int i = 1; i <= 12; ++i)
    data_file("game_sounds/songs/snd_song" + std::to_string(i) + ".ogg", ogg(0.05));
  start("main");
  std::vector<int> pool = kSongPool;
  std::set<std::string> heard;
  for (int press = 0; press < 11; ++press) {
    EXPECT_TRUE(audio_play_song(pool));
    EXPECT_TRUE(song_is_playing());
    audio_stop_song();
    EXPECT_FALSE(song_is_playing());
  }
  for (auto& p : played()) heard.insert(p);
  EXPECT_EQ(heard.size(), 11u);
  EXPECT_FALSE(heard.count("game_sounds/songs/snd_song6.ogg"));
  audio_play_song(pool);
  EXPECT_EQ(played().size(), 12u);
  EXPECT_TRUE(heard.count(played().back()));
}

TEST_F(Playback_, TheSkinSongStandsInForTheSongs) {
  data_file("sounds/hw_song.ogg", ogg(0.5));
  start("main");
  global.skin = "hw_";
  std::vector<int> pool = kSongPool;
  audio_play_song(pool);
  EXPECT_EQ(played(), (std::vector<std::string>{"hw_song"}));
  EXPECT_TRUE(song_is_playing());
  audio_stop_song();
  EXPECT_FALSE(song_is_playing());
  // The skin song draws nothing from the pool, so all eleven entries remain.
  EXPECT_EQ(pool.size(), 11u);
}

TEST_F(Playback_, FilePlayersLoopOrLeave) {
  save_file("1.dat", ogg(0.1));
  save_file("loop.ogg", ogg(0.1));
  start("main");
  EXPECT_FALSE(audio_play_file("nothing.ogg", false));
  auto once = audio_play_file("1.dat", false);
  EXPECT_TRUE(once);
  const auto once_sound = game::audio().sound_of(once);
  audio_play_file("loop.ogg", true, false, 0.5);
  EXPECT_EQ(engine->world().count<file_player>(), 2);
  frames(30);
  EXPECT_EQ(engine->world().count<file_player>(), 1);
  EXPECT_FALSE(game::audio().valid(once_sound)) << "a player's sound goes with it";
  EXPECT_GE(plays_of("loop.ogg"), 2);
  auto again = audio_play_file("loop.ogg", true, true);
  EXPECT_EQ(engine->world().count<file_player>(), 1);
  EXPECT_FLOAT_EQ(game::audio().gain(again), 1.0f);  // a restart plays at full gain until the next loop
  const auto loop_sound = game::audio().sound_of(again);
  audio_stop_all2();
  EXPECT_EQ(engine->world().count<file_player>(), 0);
  EXPECT_FALSE(game::audio().is_playing(again));
  // The stop shows at once; the release of the sound is looked for one frame later.
  frames(1);
  EXPECT_FALSE(game::audio().valid(loop_sound));
}

TEST(PlaybackNames, HamsterGymActions) {
  EXPECT_EQ(get_name_action_snd(0), "skipping_rope");
  EXPECT_EQ(get_name_action_snd(14), "fitball");
  EXPECT_EQ(get_name_action_snd(15), "expander");
  // 0 to 15 are the valid numbers; outside them, on both sides, the name is empty.
  EXPECT_EQ(get_name_action_snd(16), "");
  EXPECT_EQ(get_name_action_snd(-1), "");
}

}  // namespace
