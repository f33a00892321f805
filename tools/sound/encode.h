// Ogg Vorbis in memory, loudness measurement and normalisation, and the voice-pack archives.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/sound/patch.h"

namespace snd {

// Same samples, serial and quality give the same bytes.
std::string encode_ogg(const Rendered& pcm, uint32_t serial, float quality = 0.4f);
// Throws std::runtime_error when the bytes are not a readable Ogg Vorbis stream.
Rendered decode_ogg(const std::string& bytes);

struct Loudness {
  double lufs = -70;      // integrated, BS.1770 with gating
  double peak_db = -100;  // sample peak, dBFS
  double true_peak_db = -100;
  double active_s = 0;  // time above the speech threshold
  double length_s = 0;
};
// Sounds shorter than one 400 ms measuring block are measured repeated for a few seconds, which
// gives the loudness of the sound itself rather than of the silence around it.
Loudness measure(const Rendered& pcm);
// Seconds of 10 ms windows whose level is above threshold_db (dBFS RMS).
double active_seconds(const Rendered& pcm, double threshold_db = -35.0);

struct Finished {
  std::string ogg;
  Loudness loudness;
};
// Brings the sound to target LUFS with its peaks below ceiling_db after encoding: gain, a look-ahead
// limiter, encode, decode, measure, and again until both hold.
Finished finish(Rendered pcm, double target_lufs, double ceiling_db, uint32_t serial);

// Writes a reproducible ZIP: entries sorted, stored (Ogg does not shrink), one fixed time stamp.
// Written to a temporary file and renamed, so a failed run never leaves half a pack.
void write_pack(const std::string& path, const std::map<std::string, std::string>& entries);

}  // namespace snd
