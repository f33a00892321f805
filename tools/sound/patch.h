// Sound-effect recipes: a named sound built from layers (oscillators, noise, mallets, voices, drums),
// read from the JSON files of data/sound/.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace snd {

struct Rendered {
  std::vector<float> samples;  // interleaved
  int channels = 1;
  int rate = 48000;
};

// Parses "C4", "F#5", "Bb3" into a MIDI note number; throws std::runtime_error on anything else.
int parse_note(const std::string& name);

// Renders one effect recipe ({"name", "length", "layers": [...]}) as mono 48 kHz.
// Throws std::runtime_error with the recipe's name on a malformed layer.
Rendered render_patch(const nlohmann::json& recipe);

}  // namespace snd
