// The animal band's songs: one recipe (data/sound/bands/*.json) gives a tempo, a chord per bar or
// half bar and a sung melody; the arranger writes nine instrument layers from it, each a seamless loop
// of exactly the same length, levelled together so that the full band measures the music loudness.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/sound/patch.h"

namespace snd {

// Bump when the arranger or its instruments change, so cached songs are made again.
inline constexpr const char* kBandArrangerVersion = "band 2";

struct BandStem {
  std::string name;  // built-in sound name, quartet_<k>_<m>
  Rendered pcm;      // stereo 48 kHz, already levelled
};

// The nine layers of a song (layer k = what key k shows: drum kit, hand drum, keyboard, guitar,
// trumpet, violin, vocals, sax or lead guitar, accordion) and, with `shared_silence`, the silent
// shared track quartet_0 of the same length. Throws std::runtime_error naming the recipe's fault.
std::vector<BandStem> render_band(const nlohmann::json& recipe, double target_lufs, double ceiling_db);

// Seconds of one loop of the recipe.
double band_seconds(const nlohmann::json& recipe);

}  // namespace snd
