#pragma once
// Small sound fixtures made in the test itself: WAV bytes written by hand, Ogg encoded with vorbisenc.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/audio.h"

namespace eng::audio::test {

// Tests of the mixer's sums read the output sample for sample: without the master guard, whose
// look-ahead delays everything and whose leveller would change loud sums.
inline Config exact() {
  Config c;
  c.master_guard = false;
  return c;
}

std::vector<std::byte> pcm16_bytes(const std::vector<int16_t>& samples);

// `declared_data` overrides the data chunk's size field (to claim more than is there).
std::vector<std::byte> wav_bytes(int channels, int bits, int rate, const std::vector<int16_t>& samples,
                                 int64_t declared_data = -1, int format_tag = 1);

// Interleaved float input, VBR quality q.
std::vector<std::byte> ogg_bytes(int channels, int rate, const std::vector<float>& samples, float q = 0.6f);

std::vector<float> sine(int frames, double hz, int rate, float amp, int channels = 1);

// A fresh folder under the system temp dir, removed with the object.
struct TempDir {
  TempDir();
  ~TempDir();
  std::filesystem::path path;
  std::string write(const std::string& name, const std::vector<std::byte>& bytes) const;
};

}  // namespace eng::audio::test
