/*
 * Decodes a WAV held in memory by checking its length, reading the rate, finding the data tag and
 * copying out samples; unusable input gives nullopt.
 */
#include "audio/wav.h"

#include <algorithm>
#include <cstddef>

std::optional<WavSound> read_wav(std::string_view bytes) {
  auto at = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  if (bytes.size() < 44) return std::nullopt;
  WavSound wav;
  // Low byte first: bytes 34 and 86 give 34 + 256 * 86 = 22050.
  wav.rate = at(24) + 256 * at(25);
  if (wav.rate == 0) return std::nullopt;

  constexpr std::size_t kFirst = 26, kMaxScan = 2000;
  std::size_t scan_end = std::min(bytes.size(), kFirst + kMaxScan);
  std::size_t data_at = 0;
  // Here i is the tag's last letter: a tag at 36 matches at i = 39, so the size begins at 40.
  for (std::size_t i = kFirst + 3; i < scan_end; ++i) {
    if (bytes.substr(i - 3, 4) == "data") {
      data_at = i + 1;
      break;
    }
  }
  if (data_at == 0) return std::nullopt;

  // Three size bytes, little-endian; the fourth is skipped.
  for (std::size_t k = 0; k < 3; ++k)
    if (data_at + k < bytes.size()) wav.declared |= static_cast<std::uint32_t>(at(data_at + k)) << (8 * k);
  std::size_t start = data_at + 4;
  std::size_t available = start < bytes.size() ? bytes.size() - start : 0;
  std::size_t size = std::min<std::size_t>(wav.declared, available);
  wav.truncated = size < wav.declared;

  // Halving drops an odd last byte: 5 bytes give 2 samples.
  wav.samples.resize(size / 2);
  for (std::size_t s = 0; s < wav.samples.size(); ++s) {
    auto lo = at(start + 2 * s), hi = at(start + 2 * s + 1);
    wav.samples[s] = static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)));
  }
  if (wav.samples.empty()) return std::nullopt;
  return wav;
}
