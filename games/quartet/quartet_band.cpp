/*
 * Builds the band table in code for one song and names the sounds of its tracks. The track number
 * in a key's list must be the index of that part in body_parts, because the animals rest their
 * parts by index and play keys by the listed track.
 */
#include "games/quartet/quartet_band.h"

std::vector<band_animal> get_anim_animal(int song) {
  const bool later = song == 1 || song == 2;
  band_animal raccoon{"raccoon",
                      {"raccoon_hbt_", "raccoon_leg_", "raccoon_left_hand_", "raccoon_right_hand_"},
                      {{1, {{0, "raccoon_hbt_"}, {2, "raccoon_left_hand_"}}},
                       {2, {{0, "raccoon_hbt_"}, {1, "raccoon_leg_"}}},
                       {3, {{0, "raccoon_hbt_"}, {3, "raccoon_right_hand_"}}}}};
  band_animal cat =
      later ? band_animal{"cat", {"cat_bgh_", "cat_head_"}, {{4, {{0, "cat_bgh_"}}}, {7, {{1, "cat_head_"}}}}}
            : band_animal{
                  "cat",
                  {"cat_body_", "cat_guitar_", "cat_hands_", "cat_head_"},
                  {{4, {{1, "cat_guitar_"}, {2, "cat_hands_"}}}, {7, {{0, "cat_body_"}, {3, "cat_head_"}}}}};
  // The same prefix goes into the parts and the key map, so both follow the song: ape_right_hand_
  // for song 0, ape_hands_ for 1 and 2.
  const std::string ape_hand = later ? "ape_hands_" : "ape_right_hand_";
  band_animal ape{"ape",
                  {"ape_body_", "ape_head_", ape_hand, "ape_tail_"},
                  {{8, {{0, "ape_body_"}, {1, "ape_head_"}, {2, ape_hand}, {3, "ape_tail_"}}}}};
  band_animal frog{"frog",
                   {"frog_body_", "frog_head_", "frog_left_hand_", "frog_right_hand_"},
                   {{5, {{0, "frog_body_"}, {1, "frog_head_"}, {2, "frog_left_hand_"}}},
                    {9, {{0, "frog_body_"}, {1, "frog_head_"}, {3, "frog_right_hand_"}}},
                    {6, {{0, "frog_body_"}, {1, "frog_head_"}}}}};
  return {raccoon, cat, ape, frog};
}

// Song 2, index 4 gives quartet_4_2.
std::string band_track_sound(int song, int index) {
  if (index == 0) return "quartet_0";
  return "quartet_" + std::to_string(index) + "_" + std::to_string(song);
}
