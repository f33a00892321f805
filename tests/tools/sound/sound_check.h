// Independent checks of generated sounds for the tests: decoding with vorbisfile and a loudness meter
// written from the broadcast loudness recipe (K-weighting, 400 ms blocks, gating), not the generator's.
#pragma once

#include <string>
#include <vector>

namespace sound_check {

struct Pcm {
  std::vector<float> samples;  // interleaved
  int channels = 0;
  long rate = 0;
  double seconds() const { return channels ? double(samples.size()) / channels / rate : 0; }
};

// Empty Pcm (channels 0) when the bytes are not Ogg Vorbis.
Pcm decode(const std::string& bytes);
std::string read_file(const std::string& path);
// Integrated loudness in LUFS; sounds shorter than a block are measured repeated
// for four seconds, so the result is the loudness of the sound itself.
double integrated_lufs(const Pcm& pcm);
double sample_peak_db(const Pcm& pcm);
// Peak between the samples too: 8x oversampled with a long windowed sinc (a finer look than a
// 4x meter, so it never reads lower).
double true_peak_db(const Pcm& pcm);
// Seconds of 10 ms windows above threshold_db RMS.
double active_seconds(const Pcm& pcm, double threshold_db);

}  // namespace sound_check
