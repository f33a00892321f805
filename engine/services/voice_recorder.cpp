#include "engine/services/voice_recorder.h"

#include <cstring>

#include <vorbis/vorbisfile.h>

#include "engine/services/files.h"

namespace eng::services {
namespace fs = std::filesystem;

namespace {
constexpr size_t kMaxRecordingBytes = 64u << 20;

uint32_t le32(const unsigned char* p) {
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
      if (chunk < 16 || body + chunk > size) return std::nullopt;
      format = le16(b + body);
      rate = le32(b + body + 4);
      block = le16(b + body + 12);
    } else if (std::memcmp(id, "data", 4) == 0) {
      // A data chunk that claims more than the file holds is a recording cut short.
      if (rate == 0 || block == 0 || body + chunk > size) return std::nullopt;
      if (format != 1 && format != 3 && format != 0xFFFE) return std::nullopt;
      return static_cast<double>(chunk / block) / rate;
    }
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
    for (size_t i = 0; i < segments; ++i) body += b[at + 27 + i];
    end_of_stream = (b[at + 5] & 0x04) != 0;
    at += 27 + segments + body;
  }
  return at == bytes.size() && end_of_stream;
}

struct MemoryStream {
  std::string_view bytes;
  size_t pos = 0;
};

size_t mem_read(void* out, size_t size, size_t count, void* user) {
  auto* s = static_cast<MemoryStream*>(user);
  size_t n = std::min(size * count, s->bytes.size() - s->pos);
  std::memcpy(out, s->bytes.data() + s->pos, n);
  s->pos += n;
  return size ? n / size : 0;
}
int mem_seek(void* user, ogg_int64_t offset, int whence) {
  auto* s = static_cast<MemoryStream*>(user);
  long long base = whence == SEEK_SET   ? 0
                   : whence == SEEK_CUR ? static_cast<long long>(s->pos)
                                        : static_cast<long long>(s->bytes.size());
  long long to = base + offset;
  if (to < 0 || to > static_cast<long long>(s->bytes.size())) return -1;
  s->pos = static_cast<size_t>(to);
  return 0;
}
long mem_tell(void* user) {
  return static_cast<long>(static_cast<MemoryStream*>(user)->pos);
}

std::optional<double> ogg_length(std::string_view bytes) {
  if (!ogg_complete(bytes)) return std::nullopt;
  MemoryStream stream{bytes};
  ov_callbacks callbacks{mem_read, mem_seek, nullptr, mem_tell};
  OggVorbis_File vf;
  if (ov_open_callbacks(&stream, &vf, nullptr, 0, callbacks) != 0) return std::nullopt;
  double length = ov_time_total(&vf, -1);
  ov_clear(&vf);
  if (length < 0) return std::nullopt;
  return length;
}
}  // namespace

std::optional<double> sound_length_seconds(std::string_view bytes) {
  if (bytes.size() >= 4 && bytes.substr(0, 4) == "RIFF") return wav_length(bytes);
  if (bytes.size() >= 4 && bytes.substr(0, 4) == "OggS") return ogg_length(bytes);
  return std::nullopt;
}

fs::path DesktopVoiceRecorder::path(const std::string& name) const {
  auto p = resolve_under(save_root_, name);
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
