#pragma once
// Decoding of the sound formats the game ships and records: Ogg Vorbis, WAV PCM and raw 16-bit PCM.
// Everything ends up as float samples at the mixer's rate, mono or stereo as the source was.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/vorbis.h"

namespace eng::audio {

inline constexpr int kRate = 48000;

enum class Format { Unknown, Ogg, Wav };

// Sniffed from the first bytes: recordings keep whatever extension the recorder gave them.
Format sniff(std::span<const std::byte> head);

// Decoded audio at kRate, interleaved when stereo.
struct Pcm {
  int channels = 1;
  std::vector<float> samples;
  int64_t frames() const { return static_cast<int64_t>(samples.size()) / channels; }
};

// Frames at kRate that `frames` source frames at `rate` become; resampling is padded or cut to this.
int64_t frames_at_mix_rate(int64_t frames, int rate);

// Converts interleaved float audio at `rate` to kRate (a copy when the rate already matches).
Pcm resample_to_mix_rate(std::vector<float> samples, int channels, int rate);

// Each returns nothing (after a log line naming `what`) when the bytes are not a usable sound.
std::optional<Pcm> decode_wav(std::span<const std::byte> bytes, std::string_view what);
std::optional<Pcm> decode_ogg(std::span<const std::byte> bytes, std::string_view what,
                              VorbisDecoder decoder = kDefaultVorbisDecoder);
// Signed 16-bit little-endian mono samples; a trailing odd byte is ignored.
std::optional<Pcm> decode_pcm16(std::span<const std::byte> bytes, int rate, std::string_view what);

// An Ogg stream's last page must be complete and flagged end-of-stream; otherwise the file was cut short.
bool ogg_tail_complete(std::span<const std::byte> tail);

std::optional<std::vector<std::byte>> read_file_bytes(const std::string& path);

// Writers for dumps of the mixed output and for tools: 16-bit PCM WAV, and Ogg Vorbis at quality q.
std::vector<std::byte> encode_wav16(std::span<const float> interleaved, int channels, int rate);
std::vector<std::byte> encode_ogg(std::span<const float> interleaved, int channels, int rate, float q = 0.5f);

}  // namespace eng::audio
