/*
 * Builds the audio inputs the tests load, so no sound files have to sit beside them. WAV and raw
 * PCM bytes are put together low byte first by the small put helpers, while Ogg data goes through
 * the engine's own encode_ogg. The bytes can be handed over as they are or turned into a real file
 * by TempDir::write, whose path is good only while the TempDir lives.
 */
#include "tests/engine/audio/fixtures.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <random>

#include "engine/audio/format.h"

namespace eng::audio::test {
namespace {

// Stores only the low 16 bits of v, so 0x1234 becomes 34 12 and anything higher is dropped without
// a check.
void put16(std::vector<std::byte>& b, uint32_t v) {
  b.push_back(static_cast<std::byte>(v & 0xFF));
  b.push_back(static_cast<std::byte>((v >> 8) & 0xFF));
}
void put32(std::vector<std::byte>& b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}
void put_tag(std::vector<std::byte>& b, const char* tag) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::byte>(tag[i]));
}
}  // namespace

std::vector<std::byte> pcm16_bytes(const std::vector<int16_t>& samples) {
  std::vector<std::byte> b;
  for (int16_t s : samples) put16(b, static_cast<uint16_t>(s));
  return b;
}

std::vector<std::byte> wav_bytes(int channels, int bits, int rate, const std::vector<int16_t>& samples,
                                 int64_t declared_data, int format_tag) {
  std::vector<std::byte> data;
  for (int16_t s : samples) {
    // Eight-bit WAV samples are unsigned around 128: -32768, 0 and 32767 become 0, 128 and 255.
    if (bits == 8)
      data.push_back(static_cast<std::byte>(static_cast<uint8_t>(s / 256 + 128)));
    else
      put16(data, static_cast<uint16_t>(s));
  }
  std::vector<std::byte> b;
  put_tag(b, "RIFF");
  // 36 is WAVE (4), the fmt chunk (8 + 16) and the data header (8); it follows the real data size
  // even when declared_data claims another.
  put32(b, static_cast<uint32_t>(36 + data.size()));
  put_tag(b, "WAVE");
  put_tag(b, "fmt ");
  put32(b, 16);
  put16(b, static_cast<uint32_t>(format_tag));
  put16(b, static_cast<uint32_t>(channels));
  put32(b, static_cast<uint32_t>(rate));
  put32(b, static_cast<uint32_t>(rate * channels * bits / 8));
  put16(b, static_cast<uint32_t>(channels * bits / 8));
  put16(b, static_cast<uint32_t>(bits));
  put_tag(b, "data");
  // Zero counts as an override; only a negative value picks the real size.
  put32(b, static_cast<uint32_t>(declared_data >= 0 ? declared_data : static_cast<int64_t>(data.size())));
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

std::vector<std::byte> ogg_bytes(int channels, int rate, const std::vector<float>& samples, float q) {
  return encode_ogg(samples, channels, rate, q);
}

std::vector<float> sine(int frames, double hz, int rate, float amp, int channels) {
  std::vector<float> s(static_cast<size_t>(frames * channels));
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      s[static_cast<size_t>(i * channels + c)] = amp * static_cast<float>(std::sin(2 * M_PI * hz * i / rate));
  return s;
}

TempDir::TempDir() {
  std::random_device rd;
  path = std::filesystem::temp_directory_path() / ("dindolo_audio_" + std::to_string(rd()));
  std::filesystem::create_directories(path);
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

std::string TempDir::write(const std::string& name, const std::vector<std::byte>& bytes) const {
  std::string p = (path / name).string();
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return p;
}

}  // namespace eng::audio::test
