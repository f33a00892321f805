// Songs as readable note recipes (data/sound/songs/*.song) and the arranger that turns a tune and
// its chords into a bouncy band: mallet melody, bell double, round bass, strummed chords and drums.
#pragma once

#include <string>
#include <vector>

#include "tools/sound/patch.h"

namespace snd {

struct Note {
  int midi = -1;  // -1 is a rest
  double beats = 1;
};

struct Chord {
  int root = 0;                // pitch class 0..11
  std::vector<int> intervals;  // semitones above the root
  double beats = 4;
};

struct Song {
  std::string title;
  std::vector<std::string> outputs;  // paths under the data tree
  double tempo = 100;                // beats per minute
  int meter = 4;                     // beats per bar
  int transpose = 0;
  std::string lead = "mallet";
  std::string style = "bouncy";  // bouncy | gentle | march
  int passes = 0;                // 0 = choose so the song lasts 30 to 60 seconds
  double target_seconds = 45;    // what "auto" passes aims at
  bool loop = false;             // a seamless loop (no intro, no ending, no tail)
  std::vector<Note> melody;
  std::vector<Chord> chords;
};

// Parses the notation; throws std::runtime_error with the line number on a bad line.
Song parse_song(const std::string& text);
Chord parse_chord(const std::string& token);
double tune_beats(const Song& song);
// How many times the tune is played, and the total length in seconds it gives.
int choose_passes(const Song& song);
double song_seconds(const Song& song, int passes);
// Stereo 48 kHz.
Rendered render_song(const Song& song);

}  // namespace snd
