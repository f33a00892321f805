/*
 * Renders a JSON recipe to mono samples by mixing its layers into one buffer of fixed length.
 * render_patch owns that buffer and the random seed, and calls render_layer once for each repeat
 * of a layer. Values that may change over time go through read_curve, which turns a number, a note
 * name or a list of points into the same Curve type. The helpers throw without saying which recipe
 * failed; render_patch catches that and adds the name.
 */
#include "tools/sound/patch.h"

#include <array>
#include <cmath>
#include <map>
#include <stdexcept>

#include "tools/sound/dsp.h"

namespace snd {

using nlohmann::json;

// The letter may be in either case, and accidentals may be stacked. C4 gives 12 * (4 + 1) + 0 =
// 60, Bb3 gives 48 + 11 - 1 = 58, and Cb4 crosses the octave to 59.
int parse_note(const std::string& name) {
  static const std::map<char, int> steps = {{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5},
                                            {'G', 7}, {'A', 9}, {'B', 11}};
  if (name.size() < 2) throw std::runtime_error("bad note '" + name + "'");
  auto it = steps.find(static_cast<char>(std::toupper(static_cast<unsigned char>(name[0]))));
  if (it == steps.end()) throw std::runtime_error("bad note '" + name + "'");
  int semis = it->second;
  size_t i = 1;
  while (i < name.size() && (name[i] == '#' || name[i] == 'b')) semis += name[i++] == '#' ? 1 : -1;
  if (i >= name.size()) throw std::runtime_error("bad note '" + name + "'");
  int octave = 0;
  try {
    size_t used = 0;
    octave = std::stoi(name.substr(i), &used);
    // stoi stops at the first character it can't use, so without this check "C4x" would pass as
    // C4. The empty message is never seen: the catch below replaces it, along with stoi's own
    // exceptions.
    if (used != name.size() - i) throw std::runtime_error("");
  } catch (...) {
    throw std::runtime_error("bad note '" + name + "'");
  }
  return 12 * (octave + 1) + semis;
}

namespace {

const double kPatchRate = 48000.0;

// Formant centres of the vowels the animal recipes use.
const std::map<std::string, std::array<double, 3>>& vowels() {
  static const std::map<std::string, std::array<double, 3>> table = {
      {"a", {800, 1250, 2600}},  {"ah", {700, 1100, 2500}}, {"e", {550, 1800, 2550}},
      {"ee", {300, 2300, 3000}}, {"i", {400, 2000, 2600}},  {"o", {500, 850, 2500}},
      {"oo", {320, 750, 2400}},  {"u", {350, 600, 2400}},   {"mm", {250, 1000, 2200}},
      {"nn", {280, 1500, 2500}}, {"eh", {600, 1700, 2500}}, {"aw", {600, 900, 2500}},
      {"ae", {700, 1650, 2500}}, {"r", {450, 1200, 1600}},
  };
  return table;
}

// The fallback serves only a null value. A string becomes a frequency in Hz, and an array is read
// as [time, value] pairs whose value may also be a note name. `exponential` matters only for such
// a list, as a constant has nothing to interpolate.
Curve read_curve(const json& v, bool exponential, double fallback) {
  if (v.is_null()) return Curve(fallback);
  if (v.is_number()) return Curve(v.get<double>());
  if (v.is_string()) return Curve(note_frequency(parse_note(v.get<std::string>())));
  std::vector<std::pair<double, double>> pts;
  for (const auto& p : v) {
    double value =
        p.at(1).is_string() ? note_frequency(parse_note(p.at(1).get<std::string>())) : p.at(1).get<double>();
    pts.emplace_back(p.at(0).get<double>(), value);
  }
  return Curve(std::move(pts), exponential);
}

// A frame is [time, pitch, amp, vowel] or [time, pitch, amp, f1, f2, f3], either with an optional
// noise value at the end. The type of element 3 picks the form, so [0, 220, 1, "ah"] gets formants
// 700, 1100 and 2500. A frame that is too short throws from at().
std::vector<VoiceFrame> read_frames(const json& frames) {
  std::vector<VoiceFrame> out;
  for (const auto& f : frames) {
    VoiceFrame v;
    v.t = f.at(0).get<double>();
    v.f0 = f.at(1).get<double>();
    v.amp = f.at(2).get<double>();
    size_t next = 3;
    if (f.at(3).is_string()) {
      auto it = vowels().find(f.at(3).get<std::string>());
      if (it == vowels().end()) throw std::runtime_error("unknown vowel " + f.at(3).dump());
      v.f1 = it->second[0], v.f2 = it->second[1], v.f3 = it->second[2];
      next = 4;
    } else {
      v.f1 = f.at(3).get<double>(), v.f2 = f.at(4).get<double>(), v.f3 = f.at(5).get<double>();
      next = 6;
    }
    if (f.size() > next) v.noise = f.at(next).get<double>();
    out.push_back(v);
  }
  return out;
}

// The pitch of a layer: "note" (a name) or "freq" (Hz or a curve), null when it has neither.
json pitch_of(const json& layer) {
  // A layer with both keys uses the note.
  if (layer.contains("note")) return layer.at("note");
  if (layer.contains("freq")) return layer.at("freq");
  return nullptr;
}

Biquad::Kind filter_kind(const std::string& s) {
  if (s == "lowpass") return Biquad::Kind::lowpass;
  if (s == "highpass") return Biquad::Kind::highpass;
  if (s == "bandpass") return Biquad::Kind::bandpass;
  throw std::runtime_error("unknown filter " + s);
}

// One layer, once, starting at sample `start`, pitched by `shift` semitones.
void render_layer(std::vector<float>& out, const json& layer, size_t start, double shift, uint64_t seed) {
  std::string src = layer.value("src", "sine");
  double gain = layer.value("gain", 1.0);
  // A shift of 12 doubles the frequency, and -12 halves it.
  double transpose = std::pow(2.0, shift / 12.0);
  if (src == "mallet" || src == "bell") {
    // A struck sound keeps one pitch, so only the curve's value at time 0 counts.
    double f = read_curve(pitch_of(layer), true, 440).at(0) * transpose;
    if (src == "mallet")
      render_mallet(out, kPatchRate, start, f, gain, layer.value("decay", 1.0));
    else
      render_bell(out, kPatchRate, start, f, gain);
    return;
  }
  // The drum sources return before any pitch is read, so a recipe's "step" leaves them unchanged.
  if (src == "kick") return render_kick(out, kPatchRate, start, gain);
  if (src == "snare") return render_snare(out, kPatchRate, start, gain, seed);
  if (src == "hat") return render_hat(out, kPatchRate, start, gain, seed);
  if (src == "shaker") return render_shaker(out, kPatchRate, start, gain, seed);
  if (src == "pluck") {
    double f = read_curve(pitch_of(layer), true, 440).at(0) * transpose;
    return render_pluck(out, kPatchRate, start, f, gain, layer.value("len", 0.5), seed);
  }
  if (src == "voice") {
    auto frames = read_frames(layer.at("frames"));
    for (auto& f : frames) f.f0 *= transpose;
    // render_voice is given no gain, so the voice goes to a scratch buffer and is scaled while
    // being mixed in.
    std::vector<float> tmp(out.size(), 0.0f);
    auto vib = layer.value("vibrato", std::vector<double>{0, 0});
    render_voice(tmp, kPatchRate, start, frames, vib.at(0), vib.at(1), layer.value("bandwidth", 1.0), seed);
    for (size_t i = start; i < out.size(); ++i) out[i] += static_cast<float>(gain) * tmp[i];
    return;
  }

  Wave wave;
  bool noise_src = src == "noise";
  if (src == "sine")
    wave = Wave::sine;
  else if (src == "triangle")
    wave = Wave::triangle;
  else if (src == "saw")
    wave = Wave::saw;
  else if (src == "square")
    wave = Wave::square;
  else if (noise_src)
    wave = Wave::sine;
  else
    throw std::runtime_error("unknown layer source '" + src + "'");

  double len = layer.at("len").get<double>();
  Curve freq = read_curve(pitch_of(layer), true, 440);
  // Without "amp" the layer rises in 5 ms and falls over its last 20 ms. The max keeps the hold
  // point after the attack on short layers: len 0.5 holds until 0.48, len 0.02 until 0.006.
  Curve amp = layer.contains("amp") ? read_curve(layer["amp"], false, 1)
                                    : Curve({{0, 0}, {0.005, 1}, {std::max(0.006, len - 0.02), 1}, {len, 0}});
  std::vector<float> vib = layer.value("vibrato", std::vector<float>{0, 0});
  bool filtered = layer.contains("filter");
  Biquad filter;
  Curve cutoff;
  Biquad::Kind kind = Biquad::Kind::lowpass;
  double q = 0.7;
  if (filtered) {
    const auto& f = layer["filter"];
    kind = filter_kind(f.at("type").get<std::string>());
    cutoff = read_curve(f.at("freq"), true, 1000);
    q = f.value("q", 0.7);
  }
  // A ratio of 0 means no frequency modulation, and the loop then uses the plain oscillator.
  double fm_ratio = 0;
  Curve fm_index;
  if (layer.contains("fm")) {
    fm_ratio = layer["fm"].at(0).get<double>();
    fm_index = read_curve(layer["fm"].at(1), false, 0);
  }
  Oscillator osc;
  Noise noise(seed);
  double mod_phase = 0, phase = 0;
  size_t n = static_cast<size_t>(len * kPatchRate);
  // The second test cuts a layer that would run past the end of the recipe.
  for (size_t i = 0; i < n && start + i < out.size(); ++i) {
    double t = i / kPatchRate;
    // vib[0] is the vibrato rate in Hz and vib[1] its depth in semitones: {5, 0.5} swings half a
    // semitone each way five times a second.
    double f = freq.at(t) * transpose * std::pow(2.0, vib[1] * std::sin(2 * kPi * vib[0] * t) / 12.0);
    double v;
    if (noise_src) {
      v = noise.white();
    } else if (fm_ratio > 0) {
      // Phases are summed step by step, not computed as f * t, so a gliding pitch doesn't make the
      // wave jump.
      mod_phase += 2 * kPi * f * fm_ratio / kPatchRate;
      phase += 2 * kPi * f / kPatchRate;
      v = std::sin(phase + fm_index.at(t) * std::sin(mod_phase));
    } else {
      v = osc.next(wave, f, kPatchRate);
    }
    if (filtered) {
      // Coefficients are refreshed 1500 times a second, and at i = 0, before the first sample is
      // processed. The cutoff follows the shift so that a repeated note keeps its colour; noise
      // has no pitch to follow.
      if (i % 32 == 0) filter.set(kind, cutoff.at(t) * (noise_src ? 1.0 : transpose), q, kPatchRate);
      v = filter.process(static_cast<float>(v));
    }
    out[start + i] += static_cast<float>(gain * amp.at(t) * v);
  }
}

}  // namespace

Rendered render_patch(const json& recipe) {
  std::string name = recipe.value("name", "?");
  try {
    Rendered r;
    r.rate = static_cast<int>(kPatchRate);
    double length = recipe.at("length").get<double>();
    r.samples.assign(static_cast<size_t>(length * kPatchRate), 0.0f);
    // Seeding from the name makes a recipe render the same way each time, while renaming it
    // changes its noise. The | 1 keeps the seed from being zero.
    uint64_t seed = fnv1a(name) | 1;
    for (const auto& layer : recipe.at("layers")) {
      int repeat = layer.value("repeat", 1);
      double every = layer.value("every", 0.0);
      double step = layer.value("step", 0.0);
      double at = layer.value("at", 0.0);
      for (int k = 0; k < repeat; ++k) {
        // With at 0.1, every 0.2 and step 2, the third repeat (k = 2) starts at 0.5 s and sounds
        // four semitones higher.
        size_t start = static_cast<size_t>((at + k * every) * kPatchRate);
        render_layer(r.samples, layer, start, step * k, seed + 7919 * k);
      }
      // Moves the seed on so the next layer gets different noise; unsigned overflow wraps by
      // definition.
      seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    }
    // Works on the finished mix, so it must stay after the last layer.
    fade_edges(r.samples, 1, kPatchRate, 0.001, 0.01);
    return r;
  } catch (const std::exception& e) {
    throw std::runtime_error("recipe " + name + ": " + e.what());
  }
}

}  // namespace snd
