/*
 * Renders a looping song as separate stereo stems from a recipe of tempo, chords and melody.
 * read_plan checks the recipe and turns it into a Plan counted in beats; each arrangement function
 * walks that plan and adds notes from the instrument functions to its own mono buffer, which is
 * longer than the loop by a tail. finish_stem folds the tail back onto the start and pans, and
 * render_band sums the stems, measures the sum and scales them all by one gain. Noise seeds count
 * up from fixed numbers, so a recipe gives the same seeds on every run.
 */
#include "tools/sound/band.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>

#include "tools/sound/dsp.h"
#include "tools/sound/encode.h"
#include "tools/sound/song.h"

namespace snd {
namespace {

// A double, so that dividing a sample index by it gives fractional seconds.
constexpr double kRate = 48000;
constexpr double kTailSeconds = 4;  // what rings past the loop's end comes back in at its start

// Beats are quarter notes counted from the start of the loop, not of the bar.
struct ChordAt {
  double beat, beats;
  Chord chord;
};
struct NoteAt {
  double beat, beats;
  int midi;
};

struct Plan {
  int song = 0;
  // spb is seconds per beat, 60 / tempo; it turns every length in beats into seconds.
  double tempo = 100, spb = 0.6;
  int bars = 8;
  std::string style = "bouncy";  // bouncy | rock | calypso
  std::string lead = "sax";      // what key 8 plays: sax | guitar
  // Loop length in samples per channel, without the tail.
  size_t loop = 0;
  std::vector<ChordAt> chords;
  std::vector<NoteAt> melody;
  double beats() const { return bars * 4.0; }
  // Each position is rounded from the loop's start rather than added up step by step, so timing
  // does not drift. At 120 beats a minute, beat 1.5 is 0.75 s, which is sample 36000.
  size_t at(double beat) const { return static_cast<size_t>(std::llround(beat * spb * kRate)); }
  // A chord owns its start but not its end. The slack covers beats built from fractions such as
  // 4/3, which can land a hair before a boundary.
  const ChordAt& chord_at(double beat) const {
    for (const auto& c : chords)
      if (beat >= c.beat - 1e-9 && beat < c.beat + c.beats - 1e-9) return c;
    // Needs at least one chord; read_plan sees to it by refusing a bar whose chords do not fill 4
    // beats.
    return chords.back();
  }
};

std::vector<std::string> split(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

double beats_of(const std::string& token, double fallback, std::string* name) {
  // "G:1.5" gives the name "G" and 1.5 beats. Without a colon the whole token is the name and the
  // fallback is the length.
  auto colon = token.find(':');
  *name = token.substr(0, colon);
  if (colon == std::string::npos) return fallback;
  return std::stod(token.substr(colon + 1));
}

Plan read_plan(const nlohmann::json& r) {
  Plan p;
  p.song = r.at("song").get<int>();
  p.tempo = r.at("tempo").get<double>();
  p.bars = r.at("bars").get<int>();
  p.style = r.value("style", "bouncy");
  p.lead = r.value("lead", "sax");
  if (p.tempo < 40 || p.tempo > 220 || p.bars < 2 || p.bars > 64)
    throw std::runtime_error("tempo or bars out of range");
  p.spb = 60.0 / p.tempo;
  // A loop that ended between two samples would shift the beat a little on every pass. At tempo
  // 100, 8 bars are 32 * 0.6 * 48000 = 921600 samples; at tempo 110 they come to 837818.18 and are
  // refused.
  const double exact = p.bars * 4 * p.spb * kRate;
  if (std::abs(exact - std::round(exact)) > 1e-6)
    throw std::runtime_error("the loop is not a whole number of samples");
  p.loop = static_cast<size_t>(std::llround(exact));
  const auto& bars = r.at("chords");
  const auto& tune = r.at("melody");
  if (static_cast<int>(bars.size()) != p.bars || static_cast<int>(tune.size()) != p.bars)
    throw std::runtime_error("\"chords\" and \"melody\" need one entry per bar");
  for (int b = 0; b < p.bars; ++b) {
    auto tokens = split(bars[static_cast<size_t>(b)].get<std::string>());
    double beat = b * 4.0, left = 4;
    for (size_t i = 0; i < tokens.size(); ++i) {
      std::string name;
      // Chords without a length share the bar evenly by count: "C G" gives 2 beats each. In "C:3
      // G" the G still gets 2, so the bar adds up to 5 and is refused.
      double len = beats_of(tokens[i], 4.0 / static_cast<double>(tokens.size()), &name);
      p.chords.push_back({beat, len, parse_chord(name)});
      beat += len;
      left -= len;
    }
    if (std::abs(left) > 1e-9)
      throw std::runtime_error("bar " + std::to_string(b + 1) + ": chords do not fill 4 beats");
    // Chords and tune are laid over the same bar, so both counters start again.
    beat = b * 4.0;
    left = 4;
    for (const auto& t : split(tune[static_cast<size_t>(b)].get<std::string>())) {
      std::string name;
      double len = beats_of(t, 1.0, &name);
      // A rest "r" uses up its beats but leaves no note behind.
      if (name != "r") p.melody.push_back({beat, len, parse_note(name)});
      beat += len;
      left -= len;
    }
    if (std::abs(left) > 1e-9)
      throw std::runtime_error("bar " + std::to_string(b + 1) + ": melody does not fill 4 beats");
  }
  return p;
}

// The chord's tone nearest to `near` (MIDI), optionally only its root.
int nearest_tone(const Chord& c, int near, bool root_only = false) {
  int best = near, dist = 99;
  // An octave each way contains every pitch class. The search runs upwards and accepts only a
  // strictly smaller distance, so the lower note wins a tie: for C major near 62, both 60 and 64
  // are 2 away and 60 is returned.
  for (int m = near - 12; m <= near + 12; ++m) {
    // The second modulo keeps the pitch class in 0..11 even where m is negative.
    const int pc = ((m % 12) + 12) % 12;
    bool in = false;
    for (size_t i = 0; i < (root_only ? 1 : c.intervals.size()); ++i)
      if ((c.root + c.intervals[i]) % 12 == pc) in = true;
    if (in && std::abs(m - near) < dist) {
      dist = std::abs(m - near);
      best = m;
    }
  }
  return best;
}
int degree(const Chord& c, int index, int octave_base) {
  // index 0 root, 1 third, 2 fifth, 3 an octave root; placed from octave_base upwards
  const int iv =
      index == 3
          ? 12
          : c.intervals[static_cast<size_t>(std::min<int>(index, static_cast<int>(c.intervals.size()) - 1))];
  // octave_base has to be a C, a multiple of 12, for c.root to land on its own pitch. For C major
  // from 48, index 2 gives 55 and index 3 gives 60; an index past the chord's last tone falls back
  // to that tone.
  int root = octave_base + c.root;
  return root + iv;
}

void add(std::vector<float>& out, size_t i, double v) {
  // Samples past the end are dropped, so an instrument need not know how much room its note has.
  if (i < out.size()) out[i] += static_cast<float>(v);
}

// ---- the instruments, all mono ------------------------------------------------------------------

double envelope(double t, double len, double attack, double release) {
  // Straight ramps up and down around a level of 1. The fall begins at len, so a note sounds for
  // len + release, and the callers size their loops to match. With a len of 0.4 and a release of
  // 0.08, the level at 0.44 s is 0.5.
  if (t < attack) return t / attack;
  if (t > len) return std::max(0.0, 1.0 - (t - len) / release);
  return 1.0;
}

// Brass: a saw whose brightness follows the breath, with a late vibrato.
void trumpet(std::vector<float>& out, size_t start, int midi, double seconds, double vel) {
  Oscillator osc;
  Biquad lp;
  const double f = note_frequency(midi), rel = 0.08;
  const size_t n = static_cast<size_t>((seconds + rel) * kRate);
  for (size_t i = 0; i < n; ++i) {
    const double t = i / kRate, env = envelope(t, seconds, 0.03, rel);
    // The cutoff is refreshed every 32 samples, which saves work and is still far quicker than the
    // envelope moves. Index 0 is included, so the filter is set before its first sample. At full
    // level the cutoff is 3900 Hz up to 0.08 s and 3100 Hz after it, which gives the note its
    // bright start.
    if (i % 32 == 0) lp.set(Biquad::Kind::lowpass, 700 + 3200 * env * (t < 0.08 ? 1.0 : 0.75), 0.9, kRate);
    // Depth in semitones, hence the division by 12 in the exponent. Notes shorter than a quarter
    // of a second stay straight.
    const double vib = t > 0.25 ? 0.12 * std::sin(2 * kPi * 5.5 * t) : 0;
    const double x = osc.next(Wave::saw, f * std::pow(2.0, vib / 12), kRate);
    add(out, start + i, 0.22 * vel * env * lp.process(static_cast<float>(x)));
  }
}

// Bowed string: a soft attack, a singing vibrato, a warm top.
void violin(std::vector<float>& out, size_t start, int midi, double seconds, double vel) {
  Oscillator a, b;
  Biquad lp, body;
  lp.set(Biquad::Kind::lowpass, 3800, 0.7, kRate);
  body.set(Biquad::Kind::peak, 1100, 1.2, kRate, 5);
  const double f = note_frequency(midi), rel = 0.25;
  const size_t n = static_cast<size_t>((seconds + rel) * kRate);
  for (size_t i = 0; i < n; ++i) {
    const double t = i / kRate, env = envelope(t, seconds, 0.18, rel);
    // The vibrato fades in over 0.4 s, so the pitch starts steady.
    const double vib = 0.18 * std::sin(2 * kPi * 5.8 * t) * std::min(1.0, t / 0.4);
    const double ff = f * std::pow(2.0, vib / 12);
    // The second saw is 0.3 percent sharp, about 5 cents, and the slow beating between the two
    // thickens the tone.
    const double x = 0.6 * a.next(Wave::saw, ff, kRate) + 0.4 * b.next(Wave::saw, ff * 1.003, kRate);
    add(out, start + i, 0.16 * vel * env * body.process(lp.process(static_cast<float>(x))));
  }
}

// Reed: a breathy square through a horn-like band.
void sax(std::vector<float>& out, size_t start, int midi, double seconds, double vel, uint64_t seed) {
  Oscillator osc;
  // Each note gets its own seed, so the breath does not repeat from note to note.
  Noise noise(seed);
  Biquad lp, horn;
  horn.set(Biquad::Kind::peak, 1400, 1.0, kRate, 6);
  const double f = note_frequency(midi), rel = 0.06;
  const size_t n = static_cast<size_t>((seconds + rel) * kRate);
  for (size_t i = 0; i < n; ++i) {
    const double t = i / kRate, env = envelope(t, seconds, 0.025, rel);
    // The cutoff opens with the envelope from 900 to 3100 Hz, so loud moments are also brighter.
    if (i % 32 == 0) lp.set(Biquad::Kind::lowpass, 900 + 2200 * env, 0.8, kRate);
    const double vib = t > 0.2 ? 0.1 * std::sin(2 * kPi * 5 * t) : 0;
    const double x = osc.next(Wave::square, f * std::pow(2.0, vib / 12), kRate) * 0.8 + 0.08 * noise.white();
    add(out, start + i, 0.2 * vel * env * horn.process(lp.process(static_cast<float>(x))));
  }
}

// Musette accordion: two reeds a few cents apart, beating gently.
void accordion(std::vector<float>& out, size_t start, int midi, double seconds, double vel) {
  Oscillator a, b;
  Biquad lp;
  lp.set(Biquad::Kind::lowpass, 2600, 0.7, kRate);
  const double f = note_frequency(midi), rel = 0.05;
  const size_t n = static_cast<size_t>((seconds + rel) * kRate);
  for (size_t i = 0; i < n; ++i) {
    const double t = i / kRate, env = envelope(t, seconds, 0.02, rel);
    // One reed is a little flat and the other a little sharp. They differ by 0.4 percent, which at
    // 440 Hz beats about 1.8 times a second.
    const double x =
        0.5 * a.next(Wave::saw, f * 0.9985, kRate) + 0.5 * b.next(Wave::square, f * 1.0025, kRate);
    add(out, start + i, 0.13 * vel * env * lp.process(static_cast<float>(x)));
  }
}

// Electric piano: a bell-like tine over a round body, fading.
void piano(std::vector<float>& out, size_t start, int midi, double seconds, double vel) {
  const double f = note_frequency(midi);
  // The extra 0.6 s leaves room for the damping after the key is released: by the end it has
  // fallen to exp(-5.4), about 0.005, so the cut is not heard.
  const double len = std::max(seconds, 0.2) + 0.6;
  const size_t n = static_cast<size_t>(len * kRate);
  for (size_t i = 0; i < n; ++i) {
    const double t = i / kRate;
    const double off = t > seconds ? std::exp(-(t - seconds) * 9) : 1.0;
    const double body = std::sin(2 * kPi * f * t) * std::exp(-t * 1.6);
    // The tine sits an octave up, with its phase bent by the fundamental for a bell-like colour.
    // It fades over four times faster than the body, so the note starts bright and turns round.
    const double tine = std::sin(2 * kPi * f * 2 * t + 0.8 * std::sin(2 * kPi * f * t)) * std::exp(-t * 7);
    // A ramp of 4 ms avoids a click at the start.
    const double attack = std::min(1.0, t / 0.004);
    add(out, start + i, 0.2 * vel * attack * off * (body + 0.35 * tine));
  }
}

// A conga: a skin that drops in pitch, with a slap of noise for the sharp strokes.
void conga(std::vector<float>& out, size_t start, double freq, double vel, bool slap, uint64_t seed) {
  Noise noise(seed);
  Biquad bp;
  bp.set(Biquad::Kind::bandpass, 2500, 1.2, kRate);
  const size_t n = static_cast<size_t>(0.35 * kRate);
  double phase = 0;
  for (size_t i = 0; i < n; ++i) {
    const double t = i / kRate;
    // The pitch starts a quarter high and drops, so the phase is summed sample by sample;
    // multiplying a changing frequency by the time would bend the pitch wrongly.
    phase += 2 * kPi * freq * (1 + 0.25 * std::exp(-t * 40)) / kRate;
    const double tone = std::sin(phase) * std::exp(-t * (slap ? 22 : 11));
    // Open strokes keep just a short tick of noise, while a slap lets it ring longer and louder
    // and cuts the tone sooner.
    const double hit = bp.process(noise.white()) * std::exp(-t * (slap ? 60 : 140));
    add(out, start + i, 0.5 * vel * (tone + (slap ? 1.4 : 0.5) * hit));
  }
}

// A sung "la" or "doo": formants move from the consonant into the vowel.
void sing(std::vector<float>& out, size_t start, int midi, double seconds, double vel, bool la,
          uint64_t seed) {
  const double f0 = note_frequency(midi);
  // Formant frequencies of the vowel in Hz, the first set for "la" and the second for "doo".
  const double v1 = la ? 800 : 350, v2 = la ? 1250 : 900, v3 = la ? 2600 : 2300;
  // The first two frames shape the consonant and the vowel stands from 0.09 s. Loudness is 0 in
  // the first and last frame, so the note neither starts nor ends with a click. The max keeps the
  // frame times rising for short notes: with 0.1 seconds the fourth frame is at 0.12 instead of
  // 0.05, and the last at 0.22.
  std::vector<VoiceFrame> frames{{0, f0, 0, 300, la ? 1500.0 : 1000.0, 2700, 0.1},
                                 {0.04, f0, 0.8 * vel, la ? 400.0 : 300.0, la ? 1300.0 : 950.0, 2650, 0.05},
                                 {0.09, f0, vel, v1, v2, v3, 0.03},
                                 {std::max(0.12, seconds - 0.05), f0, 0.9 * vel, v1, v2, v3, 0.03},
                                 {seconds + 0.12, f0, 0, v1, v2, v3, 0.05}};
  render_voice(out, kRate, start, frames, 5.2, 0.25, 1.0, seed);
}

// ---- the arrangement -----------------------------------------------------------------------------

std::vector<float> drums(const Plan& p) {
  std::vector<float> out(p.loop + static_cast<size_t>(kTailSeconds * kRate));
  // Counting up gives each hit its own noise, so repeated hits do not sound like copies.
  uint64_t seed = 11;
  for (int b = 0; b < p.bars; ++b) {
    const double s = b * 4.0;
    // Every fourth bar ends in a fill. The hats leave out its last two eighths to make room for
    // the snare.
    const bool fill = b % 4 == 3;
    for (int e = 0; e < 8; ++e) {
      const double beat = s + e * 0.5;
      const bool on = e % 2 == 0;
      // Hats: eighths, the off-beats a little stronger in the calypso.
      if (!(fill && e >= 6))
        render_hat(out, kRate, p.at(beat), on ? 0.35 : (p.style == "calypso" ? 0.45 : 0.22), seed++);
    }
    // Kick positions in beats within the bar; a style other than "rock" or "calypso" gets the
    // bouncy pattern.
    std::vector<double> kicks = p.style == "rock"      ? std::vector<double>{0, 1.5, 2, 3.5}
                                : p.style == "calypso" ? std::vector<double>{0, 1.5, 2.5}
                                                       : std::vector<double>{0, 2, 2.5};
    for (double k : kicks) render_kick(out, kRate, p.at(s + k), 0.9);
    render_snare(out, kRate, p.at(s + 1), 0.7, seed++);
    if (fill) {
      // Four sixteenths on the last beat that grow from 0.35 to 0.71 and lead into the next bar.
      for (int f = 0; f < 4; ++f) render_snare(out, kRate, p.at(s + 3 + f * 0.25), 0.35 + 0.12 * f, seed++);
    } else {
      render_snare(out, kRate, p.at(s + 3), 0.7, seed++);
    }
    // A loud hat marks the start of each group of four bars, on top of the regular one.
    if (b % 4 == 0) render_hat(out, kRate, p.at(s), 0.8, seed++);
  }
  return out;
}

std::vector<float> hand_drum(const Plan& p) {
  std::vector<float> out(p.loop + static_cast<size_t>(kTailSeconds * kRate));
  uint64_t seed = 23;
  // A tumbao: soft heel on the beats, a slap on 2, open tones on 4 and its "and".
  struct Hit {
    double beat;
    double freq;
    double vel;
    bool slap;
  };
  const std::vector<Hit> pattern{{0, 180, 0.35, false}, {1, 320, 0.8, true},   {1.5, 300, 0.3, false},
                                 {2, 180, 0.35, false}, {3, 240, 0.85, false}, {3.5, 240, 0.7, false}};
  // The same bar repeats throughout, whatever the style or the chords.
  for (int b = 0; b < p.bars; ++b)
    for (const auto& h : pattern) conga(out, p.at(b * 4.0 + h.beat), h.freq, h.vel, h.slap, seed++);
  return out;
}

std::vector<float> keyboard(const Plan& p) {
  std::vector<float> out(p.loop + static_cast<size_t>(kTailSeconds * kRate));
  for (const auto& c : p.chords) {
    // Left hand: the bass, root and fifth; right hand: chords on the off-beats.
    const int root = 36 + c.chord.root;
    piano(out, p.at(c.beat), root, p.spb * std::min(1.5, c.beats), 1.0);
    // The fifth is taken below the root if it would leave that octave: for G, 43 + 7 = 50 is too
    // high, so 43 - 5 = 38 is played, the same D an octave lower.
    if (c.beats >= 4)
      piano(out, p.at(c.beat + 2), root + 7 > 47 ? root - 5 : root + 7, p.spb * 1.5, 0.85);
    else
      piano(out, p.at(c.beat + 1.5), root + 7 > 47 ? root - 5 : root + 7, p.spb * 0.45, 0.7);
    for (double off = 0.5; off < c.beats; off += 1.0) {
      // Under a chord of a full bar the off-beats 0.5 and 2.5 are skipped, leaving 1.5 and 3.5
      // between the bass notes. Shorter chords use every off-beat.
      if (c.beats >= 4 && static_cast<int>(off) % 2 == 0) continue;
      // At most three tones, each looked up near 60, 64 and 68, so the hand stays in one place as
      // chords change. C major gives 60, 64 and 67.
      for (size_t i = 0; i < c.chord.intervals.size() && i < 3; ++i)
        piano(out, p.at(c.beat + off), nearest_tone(c.chord, 60 + 2 * static_cast<int>(i) * 2), p.spb * 0.4,
              0.45);
    }
  }
  return out;
}

std::vector<float> guitar(const Plan& p) {
  std::vector<float> out(p.loop + static_cast<size_t>(kTailSeconds * kRate));
  uint64_t seed = 41;
  // Down, down-up, up-down-up: the campfire strum.
  const std::vector<std::pair<double, bool>> strokes{{0, true},    {1, true}, {1.5, false},
                                                     {2.5, false}, {3, true}, {3.5, false}};
  for (int b = 0; b < p.bars; ++b) {
    for (const auto& [beat, down] : strokes) {
      // Looked up for every stroke, so a chord change inside the bar is followed.
      const auto& c = p.chord_at(b * 4.0 + beat).chord;
      // Low to high: C major gives 48, 55, 60, 64 and 67. An upstroke runs through them backwards.
      std::vector<int> strings{degree(c, 0, 48), degree(c, 2, 48), degree(c, 3, 48), degree(c, 1, 60),
                               degree(c, 2, 60)};
      if (!down) std::reverse(strings.begin(), strings.end());
      // Each string starts 11 ms after the one before, so five strings spread over 44 ms and sound
      // strummed rather than struck together.
      for (size_t i = 0; i < strings.size(); ++i)
        render_pluck(out, kRate, p.at(b * 4.0 + beat) + static_cast<size_t>(i * 0.011 * kRate),
                     note_frequency(strings[i]), down ? 0.32 : 0.22, p.spb * 1.2, seed++);
    }
  }
  return out;
}

std::vector<float> trumpet_part(const Plan& p) {
  std::vector<float> out(p.loop + static_cast<size_t>(kTailSeconds * kRate));
  // Odd indices, so the second bar of each pair.
  for (int b = 1; b < p.bars; b += 2) {
    // The answer to each sung line: a little fanfare up the chord in the singer's rest.
    const auto& c = p.chord_at(b * 4.0 + 2).chord;
    // The root closest to 72, which falls between 66 and 77 whatever the chord. The chord is read
    // once, at the bar's third beat, and serves the whole figure.
    const int top = nearest_tone(c, 72, true);
    const int fifth = nearest_tone(c, top - 5), third = nearest_tone(c, top - 3);
    const double s = b * 4.0 + 2;
    trumpet(out, p.at(s), fifth, p.spb * 0.4, 0.8);
    trumpet(out, p.at(s + 0.5), third, p.spb * 0.4, 0.85);
    trumpet(out, p.at(s + 1), top, p.spb * (b == p.bars - 1 ? 0.9 : 0.8), 1.0);
    // Every fourth bar adds a short repeat of the top note on the last half beat.
    if (b % 4 == 3) trumpet(out, p.at(s + 1.5), top, p.spb * 0.4, 0.9);
  }
  return out;
}

std::vector<float> violin_part(const Plan& p) {
  std::vector<float> out(p.loop + static_cast<size_t>(kTailSeconds * kRate));
  // No note comes before the first chord, so this one steers where the line begins.
  int prev = 76;
  for (const auto& c : p.chords) {
    // Long notes above the singer, moving to the nearest tone of each chord.
    int n = nearest_tone(c.chord, prev);
    // Folds the line back into 72..84: 71 becomes 83 and 85 becomes 73. One octave is enough,
    // because the search starts from a note already in that range.
    if (n < 72) n += 12;
    if (n > 84) n -= 12;
    // The bow lifts 0.05 s early, but the release of 0.25 s still carries over into the next note.
    violin(out, p.at(c.beat), n, p.spb * c.beats - 0.05, 0.9);
    prev = n;
  }
  return out;
}

std::vector<float> vocals(const Plan& p) {
  std::vector<float> out(p.loop + static_cast<size_t>(kTailSeconds * kRate));
  uint64_t seed = 71;
  bool la = true;
  for (const auto& n : p.melody) {
    // Notes are held for 92 percent of their length, which keeps repeated pitches apart.
    sing(out, p.at(n.beat), n.midi, p.spb * n.beats * 0.92, 0.8, la, seed++);
    // The syllable alternates from note to note. Rests are not in the melody, so they do not
    // disturb the alternation.
    la = !la;
  }
  return out;
}

std::vector<float> lead(const Plan& p) {
  std::vector<float> out(p.loop + static_cast<size_t>(kTailSeconds * kRate));
  uint64_t seed = 97;
  for (int b = 0; b < p.bars; ++b) {
    // Any lead other than "sax" plays the guitar figure.
    if (p.lead == "sax") {
      // A lazy riff in the low-middle, off the beat, under the singer.
      const std::vector<std::pair<double, int>> riff{{0.5, 0}, {1, 1}, {1.5, 2}, {2.5, 3}, {3, 2}};
      for (const auto& [beat, d] : riff) {
        const auto& c = p.chord_at(b * 4.0 + beat).chord;
        // Roots above 7 drop an octave, so the riff's root stays within 56..67 and does not leap
        // with the chords.
        sax(out, p.at(b * 4.0 + beat), degree(c, d, 48 + (c.root > 7 ? -12 : 0) + 12),
            p.spb * (beat == 3 ? 0.9 : 0.42), 0.9, seed++);
      }
    } else {
      // The lead guitar's ringing eighths: root, fifth, octave, third above.
      const std::vector<int> order{0, 2, 3, 2, 1, 2, 3, 2};
      for (int e = 0; e < 8; ++e) {
        const auto& c = p.chord_at(b * 4.0 + e * 0.5).chord;
        // Together with the 12 added below, the sounding root stays within 66..77.
        const int note = degree(c, order[static_cast<size_t>(e)], 60 + (c.root > 5 ? -12 : 0));
        render_pluck(out, kRate, p.at(b * 4.0 + e * 0.5), note_frequency(note + 12), e % 2 == 0 ? 0.5 : 0.38,
                     p.spb * 0.9, seed++);
      }
    }
  }
  return out;
}

std::vector<float> accordion_part(const Plan& p) {
  std::vector<float> out(p.loop + static_cast<size_t>(kTailSeconds * kRate));
  for (int b = 0; b < p.bars; ++b) {
    for (int beat = 0; beat < 4; ++beat) {
      const auto& c = p.chord_at(b * 4.0 + beat).chord;
      if (beat % 2 == 0) {
        // Oom: the bass button, root then fifth.
        const int bass = 48 + c.root + (beat == 2 ? 7 : 0);
        accordion(out, p.at(b * 4.0 + beat), bass > 59 ? bass - 12 : bass, p.spb * 0.55, 1.0);
      } else {
        // Pah: the chord button.
        for (size_t i = 0; i < c.intervals.size() && i < 3; ++i)
          accordion(out, p.at(b * 4.0 + beat), degree(c, static_cast<int>(i), 60 + (c.root > 6 ? -12 : 0)),
                    p.spb * 0.4, 0.55);
      }
    }
  }
  return out;
}

// Folds what rang past the end into the start, so the loop has no seam, and pans into stereo.
Rendered finish_stem(std::vector<float> mono, size_t loop, double pan) {
  // At tempo 100 and 8 bars, sample 921700 is added to sample 100, as if the previous pass were
  // still ringing.
  for (size_t i = loop; i < mono.size(); ++i) mono[i - loop] += mono[i];
  // Must follow the folding, since it cuts the tail off.
  mono.resize(loop);
  Rendered r;
  r.channels = 2;
  r.rate = static_cast<int>(kRate);
  r.samples.resize(loop * 2);
  // Equal-power panning: cosine and sine keep the summed power of both sides constant. With the
  // factor of the square root of 2, a centred stem passes at 1.0 on each side, and a pan of 0.5
  // gives about 0.54 left and 1.31 right.
  const double a = (pan + 1) * kPi / 4, l = std::cos(a), rr = std::sin(a);
  for (size_t i = 0; i < loop; ++i) {
    r.samples[2 * i] = static_cast<float>(mono[i] * l * std::sqrt(2.0));
    r.samples[2 * i + 1] = static_cast<float>(mono[i] * rr * std::sqrt(2.0));
  }
  return r;
}

}  // namespace

double band_seconds(const nlohmann::json& recipe) {
  // Runs the full check of the recipe without rendering, so it throws on the same mistakes as
  // render_band.
  Plan p = read_plan(recipe);
  return static_cast<double>(p.loop) / kRate;
}

std::vector<BandStem> render_band(const nlohmann::json& recipe, double target_lufs, double ceiling_db) {
  Plan p = read_plan(recipe);
  // Each layer's place in the mix: the rhythm and the bass under the singer, the answers beside her.
  struct Layer {
    // Goes into the stem's name together with the song number.
    int key;
    double pan, level;
    // The arrangement functions share this signature, so a new layer needs just a function and a
    // row in the table.
    std::vector<float> (*make)(const Plan&);
  };
  const double lead_level = p.lead == "sax" ? 1.0 : 2.2;
  const std::vector<Layer> layers{
      {1, 0.0, 1.0, drums},     {2, 0.35, 2.0, hand_drum},   {3, -0.3, 2.0, keyboard},
      {4, -0.45, 1.25, guitar}, {5, 0.4, 1.4, trumpet_part}, {6, 0.25, 1.4, violin_part},
      {7, 0.0, 0.4, vocals},    {8, -0.2, lead_level, lead}, {9, 0.5, 3.0, accordion_part}};
  std::vector<BandStem> stems;
  for (const auto& l : layers) {
    auto mono = l.make(p);
    // The level is applied before the stems are summed, so the loudness measured below already
    // reflects the balance.
    for (auto& v : mono) v = static_cast<float>(v * l.level);
    stems.push_back({"quartet_" + std::to_string(l.key) + "_" + std::to_string(p.song),
                     finish_stem(std::move(mono), p.loop, l.pan)});
  }
  // One gain for the whole band, so each layer keeps its place in the mix and all ten together
  // measure the music's loudness with their peaks under the ceiling.
  Rendered mix;
  mix.channels = 2;
  mix.rate = static_cast<int>(kRate);
  mix.samples.assign(p.loop * 2, 0.0f);
  for (const auto& s : stems)
    for (size_t i = 0; i < mix.samples.size(); ++i) mix.samples[i] += s.pcm.samples[i];
  const Loudness l = measure(mix);
  // Decibels to a linear factor: a mix measured at -20 with a target of -14 gets 10^(6/20), about
  // 2.
  double gain = std::pow(10.0, (target_lufs - l.lufs) / 20.0);
  float peak = 0;
  // The peak is taken from the sum, because stems that stay low alone can add up to more.
  for (float v : mix.samples) peak = std::max(peak, std::abs(v));
  // Half a decibel is kept in reserve: a ceiling of -1 dB becomes 10^(-1.5/20), about 0.84.
  const double ceiling = std::pow(10.0, (ceiling_db - 0.5) / 20.0);
  // The ceiling wins over the loudness target, so a mix with sharp peaks comes out quieter than
  // asked. A peak of 0 does not enter the branch, which keeps the division valid.
  if (peak * gain > ceiling) gain = ceiling / peak;
  for (auto& s : stems)
    for (auto& v : s.pcm.samples) v = static_cast<float>(v * gain);
  return stems;
}

}  // namespace snd
