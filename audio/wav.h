#pragma once
// The voice packs' WAV files, read the way the phone always has: sample rate from the header, then a
// search for the "data" tag in the first bytes, then signed 16-bit mono samples.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

struct WavSound {
  int rate = 0;
  std::vector<std::int16_t> samples;
  // The data size the file declared, and whether the file ended before it.
  std::uint32_t declared = 0;
  bool truncated = false;
};

// None when the file is shorter than 44 bytes, has no "data" tag in its first 2000 bytes after the
// header start, has a zero rate or holds no whole sample. A declared size past the end of the file is
// read only up to the end.
std::optional<WavSound> read_wav(std::string_view bytes);
