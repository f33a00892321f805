#pragma once
// The band table: which animal plays which key, on which of its animation tracks and with which body
// part. A part is the prefix of its animations: part + "idle" rests, part + key plays that key's layer.
#include <map>
#include <string>
#include <vector>

struct band_track {
  int track;
  std::string part;
  bool operator==(const band_track&) const = default;
};

struct band_animal {
  std::string name;                             // raccoon, cat, ape, frog
  std::vector<std::string> body_parts;          // prefixes in track order
  std::map<int, std::vector<band_track>> keys;  // key number -> what it moves
};

inline constexpr int kBandSongs = 3;
inline constexpr int kBandLayers = 9;

// The four animals in stage order (each in front of the one before) for song 0, 1 or 2.
std::vector<band_animal> get_anim_animal(int song);

// The built-in sound of a track: index 0 is the silent shared track, index k the layer of key k.
std::string band_track_sound(int song, int index);
