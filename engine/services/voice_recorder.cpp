/*
 * Works out how long a recording lasts from the bytes of the file, and treats anything incomplete
 * as no recording. DesktopVoiceRecorder resolves the name under the save area, reads the whole
 * file and hands it to sound_length_seconds, which chooses the WAV or Ogg reader by the first four
 * bytes. An empty optional is the one answer for a bad name, an unreadable file and an unknown or
 * truncated format.
 */
#include "engine/services/voice_recorder.h"

#include <cstring>

#include "engine/audio/vorbis.h"
#include "engine/services/files.h"

namespace eng::services {
namespace fs = std::filesystem;

namespace {
constexpr size_t kMaxRecordingBytes = 64u << 20;

uint32_t le32(const unsigned char* p) {
  // The top byte is widened before the shift, as a value of 0x80 or more would otherwise reach the
  // sign bit of int.
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t le16(const unsigned char* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

std::optional<double> wav_length(std::string_view bytes) {
  auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t size = bytes.size();
  if (size < 12 || std::memcmp(b + 8, "WAVE", 4) != 0) return std::nullopt;
  uint32_t rate = 0, block = 0;
  uint16_t format = 0;
  size_t at = 12;
  while (at + 8 <= size) {
    uint32_t chunk = le32(b + at + 4);
    const unsigned char* id = b + at;
    size_t body = at + 8;
    if (std::memcmp(id, "fmt ", 4) == 0) {
      // The fields read below lie within the first 16 bytes of the chunk.
      if (chunk < 16 || body + chunk > size) return std::nullopt;
      format = le16(b + body);
      rate = le32(b + body + 4);
      block = le16(b + body + 12);
    } else if (std::memcmp(id, "data", 4) == 0) {
      // A data chunk that claims more than the file holds is a recording cut short.
      if (rate == 0 || block == 0 || body + chunk > size) return std::nullopt;
      if (format != 1 && format != 3 && format != 0xFFFE) return std::nullopt;
      // The integer division drops a partial last frame. 16000 bytes with block 2 at rate 8000 are
      // 8000 frames, or 1.0 second.
      return static_cast<double>(chunk / block) / rate;
    }
    // Chunks start at even offsets, so an odd length is followed by a padding byte.
    at = body + chunk + (chunk & 1);
  }
  return std::nullopt;
}

// Pages must chain to the last byte and the last one must close the stream.
bool ogg_complete(std::string_view bytes) {
  auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t at = 0;
  bool end_of_stream = false;
  while (at < bytes.size()) {
    if (at + 27 > bytes.size() || std::memcmp(b + at, "OggS", 4) != 0) return false;
    size_t segments = b[at + 26];
    if (at + 27 + segments > bytes.size()) return false;
    size_t body = 0;
    // The page body is the sum of its segment table: segments of 255 and 10 make a page of 27 + 2
    // + 265 = 294 bytes.
    for (size_t i = 0; i < segments; ++i) body += b[at + 27 + i];
    // Overwritten on each page, so only the last page's flag counts.
    end_of_stream = (b[at + 5] & 0x04) != 0;
    at += 27 + segments + body;
  }
  // A last page cut short pushes at past the end, and empty input never sets the flag; both give
  // false.
  return at == bytes.size() && end_of_stream;
}

std::optional<double> ogg_length(std::string_view bytes) {
  if (!ogg_complete(bytes)) return std::nullopt;
  auto vorbis = audio::open_vorbis(std::as_bytes(std::span(bytes.data(), bytes.size())));
  if (!vorbis || vorbis->rate() <= 0) return std::nullopt;
  return static_cast<double>(vorbis->frames()) / vorbis->rate();
}
}  // namespace

std::optional<double> sound_length_seconds(std::string_view bytes) {
  if (bytes.size() >= 4 && bytes.substr(0, 4) == "RIFF") return wav_length(bytes);
  if (bytes.size() >= 4 && bytes.substr(0, 4) == "OggS") return ogg_length(bytes);
  return std::nullopt;
}

fs::path DesktopVoiceRecorder::path(const std::string& name) const {
  auto p = resolve_under(save_root_, name);
  // An empty path stands for a refused name, and length_seconds() tests for it before reading.
  return p ? *p : fs::path();
}

std::optional<double> DesktopVoiceRecorder::length_seconds(const std::string& name) {
  fs::path p = path(name);
  if (p.empty()) return std::nullopt;
  auto bytes = read_small_file(p, kMaxRecordingBytes);
  if (!bytes) return std::nullopt;
  return sound_length_seconds(*bytes);
}

bool RecordingVoiceRecorder::available(const std::string& name) {
  // Both lookups add to the same counter; path() does not.
  ++queries;
  return lengths.count(name) > 0;
}

std::optional<double> RecordingVoiceRecorder::length_seconds(const std::string& name) {
  ++queries;
  auto it = lengths.find(name);
  if (it == lengths.end()) return std::nullopt;
  return it->second;
}

}  // namespace eng::services
