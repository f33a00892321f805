/*
 * Checks how choose_song() draws from the caller's pool, without playing anything.
 */
#include "audio/songs.h"

#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "core/settings.h"
#include "tests/core/fixture.h"

namespace {

using SongChoice = GameFixture;

TEST_F(SongChoice, ElevenDifferentSongsThenANewCycle) {
  std::vector<int> pool = kSongPool;
  std::set<int> first;
  // The eleventh draw empties the pool; it is refilled by the next call, which takes one again: 11
  // - 1 = 10.
  for (int i = 0; i < 11; ++i) first.insert(choose_song(pool));
  EXPECT_EQ(first, std::set<int>(kSongPool.begin(), kSongPool.end()));
  EXPECT_FALSE(first.count(6));
  EXPECT_TRUE(pool.empty());
  int twelfth = choose_song(pool);
  EXPECT_TRUE(first.count(twelfth));
  EXPECT_EQ(pool.size(), 10u);
}

TEST_F(SongChoice, NewestSongsPlayInOrderWhileTheFlagHolds) {
  game::ini::write_real("new_flag.ini", "main", "new_song_flag_ny", 1);
  global.new_song_flag = true;
  std::vector<int> pool = kSongPool;
  EXPECT_EQ(choose_song(pool), 10);
  EXPECT_EQ(pool.size(), 10u);  // the eleventh entry went
  // Songs 11 and 12 come from the flag's order and leave the pool at 10; 12 ends the flag in
  // memory and in the file.
  EXPECT_EQ(choose_song(pool), 11);
  EXPECT_EQ(choose_song(pool), 12);
  EXPECT_FALSE(global.new_song_flag);
  EXPECT_EQ(game::ini::read_real("new_flag.ini", "main", "new_song_flag_ny", 9), 0);
  EXPECT_EQ(pool.size(), 10u);
  int next = choose_song(pool);
  EXPECT_NE(next, 6);
  EXPECT_EQ(pool.size(), 9u);
}

}  // namespace
