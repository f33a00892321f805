/*
 * Parses the line-based song notation and arranges the result as a stereo mix. parse_song builds
 * and checks a Song, choose_passes settles how often the tune is played, and song_seconds gives
 * the length that sizes the buffers. render_song then places notes by beat position on five mono
 * tracks, through count-in, passes and ending, and pans them into two channels. One running state,
 * hstate, feeds both the loudness variation and the instrument seeds, so adding, removing or
 * reordering render calls alters the notes that come after.
 */
#include "tools/sound/song.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <stdexcept>

#include "tools/sound/dsp.h"

namespace snd {

namespace {

const double kSongRate = 48000.0;
// Used by both song_seconds and render_song, which must agree or the ending would not fit the
// buffers.
const double kIntroBars = 1;
const double kTailSeconds = 2.0;

std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

double parse_beats(const std::string& token, const std::string& whole) {
  try {
    size_t used = 0;
    double b = std::stod(token, &used);
    // Writing !(b > 0) also rejects NaN, and the upper limit rejects infinity. The `used` test
    // refuses trailing text such as "2x".
    if (used != token.size() || !(b > 0) || b > 64) throw std::runtime_error("");
    return b;
  } catch (...) {
    throw std::runtime_error("bad length in '" + whole + "'");
  }
}

// "NAME:BEATS" or "NAME" (which keeps the default length).
std::string split_length(const std::string& token, double& beats) {
  auto colon = token.find(':');
  // `beats` is left alone here, so a Note keeps its 1 and a Chord its 4. "G:2" returns "G" and
  // sets 2, while "G:" fails in parse_beats.
  if (colon == std::string::npos) return token;
  beats = parse_beats(token.substr(colon + 1), token);
  return token.substr(0, colon);
}

Note parse_note_token(const std::string& token) {
  Note n;
  std::string pitch = split_length(token, n.beats);
  // A rest can have a length as well: "r:2" is two beats of silence.
  n.midi = (pitch == "r" || pitch == "R") ? -1 : parse_note(pitch);
  return n;
}

}  // namespace

// Reads a root, at most one accidental, then a suffix that must match the table exactly. "F#m7:2"
// gives root 5 + 1 = 6, intervals 0, 3, 7, 10 and 2 beats. Unlike in parse_note, the root must be
// upper case.
Chord parse_chord(const std::string& token) {
  static const std::map<std::string, std::vector<int>> qualities = {
      {"", {0, 4, 7}},         {"m", {0, 3, 7}},   {"7", {0, 4, 7, 10}}, {"m7", {0, 3, 7, 10}},
      {"maj7", {0, 4, 7, 11}}, {"dim", {0, 3, 6}}, {"sus4", {0, 5, 7}},  {"6", {0, 4, 7, 9}},
  };
  static const std::map<char, int> steps = {{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5},
                                            {'G', 7}, {'A', 9}, {'B', 11}};
  Chord c;
  std::string name = split_length(token, c.beats);
  if (name.empty() || !steps.count(name[0])) throw std::runtime_error("bad chord '" + token + "'");
  c.root = steps.at(name[0]);
  size_t i = 1;
  if (i < name.size() && (name[i] == '#' || name[i] == 'b')) c.root += name[i++] == '#' ? 1 : -1;
  // Brings both ends back into 0..11: Cb goes from -1 to 11, B# from 12 to 0.
  c.root = (c.root + 12) % 12;
  auto q = qualities.find(name.substr(i));
  if (q == qualities.end()) throw std::runtime_error("bad chord '" + token + "'");
  c.intervals = q->second;
  return c;
}

Song parse_song(const std::string& text) {
  Song s;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    auto hash = line.find('#');
    // '#' after a note letter is a sharp; a comment starts with "# " or at the line start.
    if (hash == 0) continue;
    auto comment = line.find(" # ");
    if (comment != std::string::npos) line = line.substr(0, comment);
    auto w = words(line);
    if (w.empty()) continue;
    const std::string key = w[0];
    // Joins the words with single spaces, so runs of blanks in a title collapse.
    auto rest = [&]() {
      std::string r;
      for (size_t i = 1; i < w.size(); ++i) r += (i > 1 ? " " : "") + w[i];
      return r;
    };
    try {
      // n counts the values after the keyword, which is why "loop" asks for 0.
      auto need = [&](size_t n) {
        if (w.size() != n + 1) throw std::runtime_error("expects " + std::to_string(n) + " value(s)");
      };
      if (key == "title") {
        s.title = rest();
      } else if (key == "out") {
        need(1);
        s.outputs.push_back(w[1]);
      } else if (key == "tempo") {
        need(1);
        s.tempo = std::stod(w[1]);
        if (s.tempo < 40 || s.tempo > 240) throw std::runtime_error("tempo out of range");
      } else if (key == "meter") {
        need(1);
        s.meter = std::stoi(w[1]);
        if (s.meter < 2 || s.meter > 6) throw std::runtime_error("meter out of range");
      } else if (key == "transpose") {
        need(1);
        s.transpose = std::stoi(w[1]);
      } else if (key == "lead") {
        need(1);
        if (w[1] != "mallet" && w[1] != "bell" && w[1] != "pluck") throw std::runtime_error("unknown lead");
        s.lead = w[1];
      } else if (key == "style") {
        need(1);
        if (w[1] != "bouncy" && w[1] != "gentle" && w[1] != "march")
          throw std::runtime_error("unknown style");
        s.style = w[1];
      } else if (key == "passes") {
        need(1);
        // Zero stands for "auto" and leaves the choice to choose_passes.
        s.passes = w[1] == "auto" ? 0 : std::stoi(w[1]);
        if (s.passes < 0 || s.passes > 16) throw std::runtime_error("passes out of range");
      } else if (key == "length") {
        need(1);
        s.target_seconds = std::stod(w[1]);
      } else if (key == "loop") {
        need(0);
        s.loop = true;
      } else if (key == "melody") {
        // Bar marks are only for the reader: they are dropped and not checked against the meter.
        // Several melody lines join in order, as do chord lines.
        for (size_t i = 1; i < w.size(); ++i)
          if (w[i] != "|") s.melody.push_back(parse_note_token(w[i]));
      } else if (key == "chords") {
        for (size_t i = 1; i < w.size(); ++i)
          if (w[i] != "|") s.chords.push_back(parse_chord(w[i]));
      } else {
        throw std::runtime_error("unknown keyword '" + key + "'");
      }
    } catch (const std::exception& e) {
      // Adds the line number to errors from the token parsers and from stoi and stod alike.
      throw std::runtime_error("line " + std::to_string(number) + ": " + e.what());
    }
  }
  if (s.melody.empty()) throw std::runtime_error("the song has no melody");
  if (s.chords.empty()) throw std::runtime_error("the song has no chords");
  double mb = 0, cb = 0;
  for (const auto& n : s.melody) mb += n.beats;
  for (const auto& c : s.chords) cb += c.beats;
  // The tolerance allows for lengths such as 0.333 that don't add up exactly. The totals must
  // match because render_song moves both parts on by tune_beats, which counts the melody alone;
  // longer chords would run into the next pass.
  if (std::fabs(mb - cb) > 1e-6)
    throw std::runtime_error("melody lasts " + std::to_string(mb) + " beats but the chords " +
                             std::to_string(cb));
  return s;
}

double tune_beats(const Song& song) {
  double b = 0;
  for (const auto& n : song.melody) b += n.beats;
  return b;
}

// Outside a loop the tune is framed by a count-in, a closing bar and the tail. At tempo 120 in
// 4/4, two passes of 32 beats last 32 s as a loop, and 2 + 32 + 2 + 2 = 38 s otherwise.
double song_seconds(const Song& song, int passes) {
  double beat = 60.0 / song.tempo;
  double body = passes * tune_beats(song) * beat;
  if (song.loop) return body;
  return kIntroBars * song.meter * beat + body + song.meter * beat + kTailSeconds;
}

// An explicit count wins. Otherwise the length from 30 to 60 s that is nearest the target is
// taken, and a tie keeps fewer passes. The 38 s song above would last 22, 38, 54 or 70 s with one
// to four passes; for a target of 45 the errors are 7 and 9, so it gets two. If no count fits, the
// tune is played once.
int choose_passes(const Song& song) {
  if (song.passes > 0) return song.passes;
  int best = 1;
  double best_err = 1e9;
  for (int p = 1; p <= 16; ++p) {
    double len = song_seconds(song, p);
    // Length grows with p, so no later count can fit either.
    if (len > 60) break;
    double err = std::fabs(len - song.target_seconds);
    if (len >= 30 && err < best_err) best = p, best_err = err;
  }
  return best;
}

namespace {

struct Track {
  std::vector<float> buf;
  double pan = 0;  // -1 left .. 1 right
  double level = 1;
};

// Small, stable per-note variation so a repeated note does not sound like a machine gun.
double humanise(uint64_t& state) {
  state = state * 6364136223846793005ull + 1442695040888963407ull;
  // The shift leaves the top 31 bits, which the division maps to 0 up to just under 1, so the
  // factor lies between 0.92 and 1.
  return 0.92 + 0.08 * ((state >> 33) / double(1ull << 31));
}

}  // namespace

Rendered render_song(const Song& song) {
  const int passes = choose_passes(song);
  const double beat = 60.0 / song.tempo;
  const double total = song_seconds(song, passes);
  const size_t frames = static_cast<size_t>(total * kSongRate);
  Track lead{std::vector<float>(frames), -0.12, 0.9};
  Track bell{std::vector<float>(frames), 0.35, 0.22};
  Track bass{std::vector<float>(frames), 0.0, 0.55};
  Track strum{std::vector<float>(frames), 0.3, 0.28};
  Track drums{std::vector<float>(frames), 0.1, 0.5};
  // Starting from the title makes a song render the same way each time.
  uint64_t hstate = fnv1a(song.title);
  // Converts a position in beats to a frame index: at tempo 120, beat 3 is 1.5 s, or frame 72000.
  auto at = [&](double beats) { return static_cast<size_t>(beats * beat * kSongRate); };
  const bool gentle = song.style == "gentle";

  auto play_lead = [&](Track& t, int midi, double when, double beats, double vel,
                       const std::string& instrument) {
    double f = note_frequency(midi + song.transpose);
    // A note of 0.6 s gets decay 1. The clamp keeps short notes from sounding clipped and long
    // ones from ringing on.
    double decay = std::clamp(beats * beat / 0.6, 0.8, 2.0);
    if (instrument == "bell")
      render_bell(t.buf, kSongRate, at(when), f, vel);
    else if (instrument == "pluck")
      render_pluck(t.buf, kSongRate, at(when), f, vel, beats * beat * 0.9, hstate++);
    else
      render_mallet(t.buf, kSongRate, at(when), f, vel, decay);
  };

  auto bass_note = [&](const Chord& c, int interval) {
    // The remainder of a negative transpose can reach -11; adding 24 keeps the sum positive, so %
    // gives a true pitch class. For a C chord the root lands on 48 and the fifth on 43, below it.
    int pc = (c.root + interval + song.transpose % 12 + 24) % 12;
    int midi = 40 + ((pc - 4 + 12) % 12);  // between E2 and D#3
    return midi;
  };

  // Covers the whole chord, one step per beat, however many bars that is.
  auto accompany_bar = [&](const Chord& c, double start, double beats, bool with_snare) {
    // The small margin stops a rounding error in `beats` from adding an extra beat.
    for (double b = 0; b + 1e-9 < beats; b += 1) {
      double when = start + b;
      // The place in the bar comes from the song position, not the chord's start, so a chord that
      // enters on beat 2 of a 4/4 bar gets mid-bar treatment. This relies on the count-in being a
      // whole number of bars.
      int in_bar = static_cast<int>(std::lround(std::fmod(when, song.meter)));
      bool downbeat = in_bar == 0;
      bool mid = song.meter == 4 ? in_bar == 2 : (song.meter == 6 ? in_bar == 3 : false);
      // One factor serves bass, strum and drums, so the band varies together on each beat.
      double v = humanise(hstate);
      // Bass: root on the downbeat, fifth in the middle of the bar; waltzes and 6/8 bounce on one.
      if (downbeat)
        render_bass(bass.buf, kSongRate, at(when), note_frequency(bass_note(c, 0)), v, beat * 0.8);
      else if (mid)
        render_bass(bass.buf, kSongRate, at(when), note_frequency(bass_note(c, 7)), 0.85 * v, beat * 0.8);
      // Chords strummed off the downbeat: the "chuck" that makes it bounce.
      bool strum_here =
          song.meter == 3 ? !downbeat : (song.meter == 6 ? (in_bar == 2 || in_bar == 5) : (in_bar % 2 == 1));
      if (strum_here || (gentle && downbeat)) {
        for (size_t k = 0; k < c.intervals.size(); ++k) {
          // Folds each chord note into one octave from G3, so chords stay close together whatever
          // their root: C major becomes 60, 64 and 55.
          int pc = (c.root + c.intervals[k] + song.transpose % 12 + 24) % 12;
          int midi = 55 + ((pc - 7 + 12) % 12);  // G3..F#4
          // Each string starts 12 ms after the one before, which makes it a strum and not a block
          // chord.
          render_pluck(strum.buf, kSongRate, at(when) + k * static_cast<size_t>(0.012 * kSongRate),
                       note_frequency(midi), 0.5 * v, beat * (gentle ? 1.6 : 0.45), hstate++);
        }
      }
      if (gentle) {
        if (downbeat) render_shaker(drums.buf, kSongRate, at(when), 0.25 * v, hstate++);
        // The gentle style stops here, without kick, snare or hats.
        continue;
      }
      // Drums: kick on the strong beats, a soft snare on the backbeat, hats or shaker in eighths.
      if (downbeat || (mid && song.style == "march"))
        render_kick(drums.buf, kSongRate, at(when), 0.9 * v);
      else if (mid)
        render_kick(drums.buf, kSongRate, at(when), 0.6 * v);
      bool backbeat = song.meter == 4 ? (in_bar % 2 == 1)
                                      : (song.meter == 2 ? in_bar == 1 : (song.meter == 6 && in_bar == 3));
      if (with_snare && backbeat) render_snare(drums.buf, kSongRate, at(when), 0.45 * v, hstate++);
      if (song.meter == 6) {
        // In 6 a beat is already an eighth, so one hat is enough; other meters fill the half beat
        // with the shaker.
        render_hat(drums.buf, kSongRate, at(when), 0.22 * v, hstate++);
      } else {
        render_hat(drums.buf, kSongRate, at(when), 0.25 * v, hstate++);
        render_shaker(drums.buf, kSongRate, at(when + 0.5), 0.3 * v, hstate++);
      }
    }
  };

  double pos = 0;
  if (!song.loop) {
    // Count-in: one bar of the first chord with hats only.
    accompany_bar(song.chords.front(), 0, song.meter * kIntroBars, false);
    // pos counts beats from the start of the song, including the count-in.
    pos = song.meter * kIntroBars;
  }
  for (int p = 0; p < passes; ++p) {
    double t = pos;
    for (const auto& n : song.melody) {
      if (n.midi >= 0) {
        // Notes that open a bar are played louder, 0.95 against 0.82.
        double v = humanise(hstate) * (std::fmod(t, song.meter) < 1e-6 ? 0.95 : 0.82);
        play_lead(lead, n.midi, t, n.beats, v, song.lead);
        // Every second pass doubles the melody on the bell, an octave higher.
        if (p % 2 == 1) play_lead(bell, n.midi + 12, t, n.beats, 0.6 * v, "bell");
      }
      // Rests move the time on too.
      t += n.beats;
    }
    double c0 = pos;
    for (const auto& c : song.chords) {
      // Unless the song loops, the snare waits for the second pass, so the arrangement builds up.
      accompany_bar(c, c0, c.beats, song.loop || p > 0);
      c0 += c.beats;
    }
    pos += tune_beats(song);
  }
  if (!song.loop) {
    // A clean ending: the tonic in every voice on the downbeat, then let it ring.
    const Chord& last = song.chords.back();
    render_kick(drums.buf, kSongRate, at(pos), 0.8);
    render_bass(bass.buf, kSongRate, at(pos), note_frequency(bass_note(last, 0)), 1.0, beat * song.meter);
    // The double remainder handles a negative transpose. The result is 72..83, and anything above
    // 79 drops an octave: G stays at 79, A goes from 81 to 69.
    int tonic = 72 + ((last.root + song.transpose) % 12 + 12) % 12;
    if (tonic > 79) tonic -= 12;
    render_mallet(lead.buf, kSongRate, at(pos), note_frequency(tonic), 0.9, 2.0);
    render_bell(bell.buf, kSongRate, at(pos), note_frequency(tonic + 12), 0.5);
    for (size_t k = 0; k < last.intervals.size(); ++k) {
      int pc = (last.root + last.intervals[k] + song.transpose % 12 + 24) % 12;
      render_pluck(strum.buf, kSongRate, at(pos) + k * static_cast<size_t>(0.02 * kSongRate),
                   note_frequency(55 + ((pc - 7 + 12) % 12)), 0.5, beat * song.meter, hstate++);
    }
  }

  Rendered r;
  r.channels = 2;
  r.rate = static_cast<int>(kSongRate);
  r.samples.assign(frames * 2, 0.0f);
  for (const Track* t : {&lead, &bell, &bass, &strum, &drums}) {
    // Equal-power panning: the angle runs from 0 (left only) to a quarter turn (right only), and
    // the squares of both gains always add up to level squared. A centred track gets about 0.707
    // of its level on each side.
    double angle = (t->pan + 1) * kPi / 4;
    float gl = static_cast<float>(t->level * std::cos(angle)),
          gr = static_cast<float>(t->level * std::sin(angle));
    for (size_t i = 0; i < frames; ++i) {
      r.samples[2 * i] += gl * t->buf[i];
      r.samples[2 * i + 1] += gr * t->buf[i];
    }
  }
  if (song.loop) {
    // Fold what rings past the loop point back to its start, so the loop wraps without a gap.
    // (Rendering already stopped at the loop length; the tail was cut, so just soften the seam.)
    fade_edges(r.samples, 2, kSongRate, 0.0005, 0.0005);
  } else {
    fade_edges(r.samples, 2, kSongRate, 0.002, 0.8);
  }
  return r;
}

}  // namespace snd
