/*
 * Turns the bytes of a sound file into float samples at the mix rate, and packs float samples back
 * into a WAV image. The decoders check their input, unpack it to interleaved floats and finish in
 * resample_to_mix_rate, which alone settles the final rate and length. A decoder that refuses its
 * input logs the reason through fail and returns nullopt. Nothing is kept between calls.
 */
#include "engine/audio/format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "engine/audio/resample.h"
#include "engine/audio/vorbis.h"
#include "engine/io/log.h"

namespace eng::audio {
namespace {

// Assembled byte by byte, so neither the alignment of p nor the host's byte order matters: bytes
// 34 12 give 0x1234. Callers check the length first.
uint32_t le16(const std::byte* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
}
uint32_t le32(const std::byte* p) {
  return le16(p) | le16(p + 2) << 16;
}

bool tag_is(const std::byte* p, const char* tag) {
  return std::memcmp(p, tag, 4) == 0;
}

void fail(std::string_view what, std::string_view why) {
  eng::log_line("audio: " + std::string(what) + ": " + std::string(why));
}

}  // namespace

// RIFF also wraps other kinds of content, so WAVE at offset 8 must match too. The size tests come
// first because tag_is reads four bytes unchecked.
Format sniff(std::span<const std::byte> head) {
  if (head.size() >= 4 && tag_is(head.data(), "OggS")) return Format::Ogg;
  if (head.size() >= 12 && tag_is(head.data(), "RIFF") && tag_is(head.data() + 8, "WAVE")) return Format::Wav;
  return Format::Unknown;
}

// Rounds to the nearest frame: 1000 frames at 44100 Hz become 1088.4, so 1088. The rate must not
// be zero.
int64_t frames_at_mix_rate(int64_t frames, int rate) {
  if (rate == kRate) return frames;
  return static_cast<int64_t>(std::llround(static_cast<double>(frames) * kRate / rate));
}

// Channels must be at least 1, since it divides the sample count.
Pcm resample_to_mix_rate(std::vector<float> samples, int channels, int rate) {
  Pcm out;
  out.channels = channels;
  int64_t in_frames = static_cast<int64_t>(samples.size()) / channels;
  if (rate == kRate || in_frames == 0) {
    out.samples = std::move(samples);
    return out;
  }
  int64_t want = frames_at_mix_rate(in_frames, rate);
  // A little headroom: the converter may produce a frame more than the rounded count.
  const long room = static_cast<long>(want + 64);
  out.samples.assign(static_cast<size_t>(room * channels), 0.0f);
  auto converter = make_rate_converter(channels, static_cast<double>(kRate) / rate, ResampleQuality::medium);
  // Without a converter the result is silence of the expected length, not an error, so callers
  // still get a sound with the right timing.
  if (!converter) {
    eng::log_line("audio: cannot resample from " + std::to_string(rate) + " Hz");
    out.samples.assign(static_cast<size_t>(want * channels), 0.0f);
    return out;
  }
  long used = 0, made = 0;
  // used and made count frames, hence the factor of channels in the buffer offsets. One call may
  // take only part of the input, so the loop runs until the buffer is full or a call yields
  // nothing.
  while (made < room) {
    auto step = converter->process(samples.data() + used * channels, static_cast<long>(in_frames) - used,
                                   out.samples.data() + made * channels, room - made, true);
    used += step.used;
    made += step.made;
    if (step.made == 0) break;
  }
  // The length follows the rounded count so that the sound's length agrees wherever it is computed.
  out.samples.resize(static_cast<size_t>(want * channels), 0.0f);
  return out;
}

// Walks the chunks in file order, skipping unknown ones, and returns from the first data chunk it
// meets.
std::optional<Pcm> decode_wav(std::span<const std::byte> bytes, std::string_view what) {
  if (sniff(bytes) != Format::Wav) {
    fail(what, "not a WAV file");
    return std::nullopt;
  }
  int format = 0, channels = 0, bits = 0;
  uint32_t rate = 0;
  bool have_fmt = false;
  size_t pos = 12;
  while (pos + 8 <= bytes.size()) {
    const std::byte* chunk = bytes.data() + pos;
    uint32_t size = le32(chunk + 4);
    size_t body = pos + 8;
    size_t avail = bytes.size() - body;
    if (tag_is(chunk, "fmt ")) {
      // size is what the header claims and avail what the buffer really holds; both must cover the
      // 16 bytes read below.
      if (size < 16 || avail < 16) {
        fail(what, "WAV format chunk too short");
        return std::nullopt;
      }
      const std::byte* f = bytes.data() + body;
      format = static_cast<int>(le16(f));
      channels = static_cast<int>(le16(f + 2));
      rate = le32(f + 4);
      bits = static_cast<int>(le16(f + 14));
      // The extensible header carries the real format in its sub-format GUID.
      if (format == 0xFFFE && size >= 40 && avail >= 40) format = static_cast<int>(le16(f + 24));
      have_fmt = true;
    } else if (tag_is(chunk, "data")) {
      if (!have_fmt) {
        fail(what, "WAV data before its format chunk");
        return std::nullopt;
      }
      // These limits also protect the arithmetic below: frame_bytes can only be 1, 2 or 4, never
      // zero, and the rate fits an int.
      if (format != 1 || (bits != 8 && bits != 16) || (channels != 1 && channels != 2) || rate < 1000 ||
          rate > 384000) {
        fail(what, "unsupported WAV format (format " + std::to_string(format) + ", " + std::to_string(bits) +
                       " bits, " + std::to_string(channels) + " channels, " + std::to_string(rate) + " Hz)");
        return std::nullopt;
      }
      // A recorder killed mid-write leaves a size that runs past the file: keep what is there.
      size_t data_bytes = std::min<size_t>(size, avail);
      size_t frame_bytes = static_cast<size_t>(channels * bits / 8);
      // A partial last frame is dropped: 10 bytes of 16-bit stereo give 2 frames.
      size_t frames = data_bytes / frame_bytes;
      if (frames == 0) {
        fail(what, "WAV file holds no samples");
        return std::nullopt;
      }
      std::vector<float> s(frames * static_cast<size_t>(channels));
      const std::byte* d = bytes.data() + body;
      if (bits == 16) {
        for (size_t i = 0; i < s.size(); ++i)
          s[i] = static_cast<float>(static_cast<int16_t>(le16(d + 2 * i))) / 32768.0f;
      } else {
        // Eight-bit WAV samples are unsigned with silence at 128, so 0 becomes -1 and 255 about
        // 0.992.
        for (size_t i = 0; i < s.size(); ++i) s[i] = (static_cast<float>(d[i]) - 128.0f) / 128.0f;
      }
      return resample_to_mix_rate(std::move(s), channels, static_cast<int>(rate));
    }
    // Chunks are padded to an even size.
    uint64_t next = static_cast<uint64_t>(body) + size + (size & 1u);
    // The sum is 64-bit so that a huge claimed size cannot wrap round and send the walk backwards.
    if (next > bytes.size()) break;
    pos = static_cast<size_t>(next);
  }
  fail(what, have_fmt ? "WAV file has no data chunk" : "WAV file has no format chunk");
  return std::nullopt;
}

// A page is a 27-byte header, a table of nseg lengths and a body as long as their sum. With
// lengths 255 and 10 it takes 27 + 2 + 265 = 294 bytes, and must start exactly that far from the
// end. This rejects a chance "OggS" inside the audio data.
bool ogg_tail_complete(std::span<const std::byte> tail) {
  // Walk back over capture patterns: the real last page is the one that ends exactly at the end.
  if (tail.size() < 27) return false;
  // The test precedes the decrement, so i runs from size - 27 down to 0 without wrapping below
  // zero.
  for (size_t i = tail.size() - 27 + 1; i-- > 0;) {
    const std::byte* p = tail.data() + i;
    if (!tag_is(p, "OggS")) continue;
    size_t nseg = static_cast<size_t>(p[26]);
    if (i + 27 + nseg > tail.size()) continue;
    size_t body = 0;
    for (size_t k = 0; k < nseg; ++k) body += static_cast<size_t>(p[27 + k]);
    if (i + 27 + nseg + body != tail.size()) continue;
    return (static_cast<unsigned>(p[5]) & 0x04u) != 0;
  }
  return false;
}

std::optional<Pcm> decode_ogg(std::span<const std::byte> bytes, std::string_view what,
                              VorbisDecoder decoder) {
  if (sniff(bytes) != Format::Ogg) {
    fail(what, "not an Ogg file");
    return std::nullopt;
  }
  // An Ogg page is at most 27 + 255 + 255 * 255 = 65307 bytes, so this tail is sure to hold a
  // whole last page.
  if (!ogg_tail_complete(bytes.subspan(bytes.size() - std::min<size_t>(bytes.size(), 65536)))) {
    fail(what, "Ogg file is truncated");
    return std::nullopt;
  }
  auto stream = open_vorbis(bytes, decoder);
  if (!stream) {
    fail(what, "not a readable Ogg Vorbis stream");
    return std::nullopt;
  }
  const int channels = stream->channels();
  const long rate = stream->rate();
  if (channels < 1 || channels > 2 || rate < 1000 || rate > 384000) {
    fail(what, "unsupported Ogg layout (" + std::to_string(channels) + " channels, " + std::to_string(rate) +
                   " Hz)");
    return std::nullopt;
  }
  std::vector<float> s;
  // The reported length only sizes the reservation; the read loop decides how many samples there
  // are.
  if (stream->frames() > 0) s.reserve(static_cast<size_t>(stream->frames()) * static_cast<size_t>(channels));
  bool broken = false;
  std::vector<float> block(static_cast<size_t>(4096 * channels));
  for (;;) {
    const long n = stream->read(block.data(), 4096);
    if (n == 0) break;
    if (n < 0) {
      broken = true;
      break;
    }
    s.insert(s.end(), block.begin(), block.begin() + n * channels);
  }
  // A stream that breaks midway is refused whole; the samples read before the error are discarded.
  if (broken || s.empty()) {
    fail(what, broken ? "Ogg stream is corrupt" : "Ogg stream holds no samples");
    return std::nullopt;
  }
  return resample_to_mix_rate(std::move(s), channels, static_cast<int>(rate));
}

std::optional<Pcm> decode_pcm16(std::span<const std::byte> bytes, int rate, std::string_view what) {
  if (rate < 1000 || rate > 384000) {
    fail(what, "unusable sample rate " + std::to_string(rate));
    return std::nullopt;
  }
  size_t n = bytes.size() / 2;
  if (n == 0) {
    fail(what, "no PCM samples");
    return std::nullopt;
  }
  std::vector<float> s(n);
  for (size_t i = 0; i < n; ++i)
    s[i] = static_cast<float>(static_cast<int16_t>(le16(bytes.data() + 2 * i))) / 32768.0f;
  return resample_to_mix_rate(std::move(s), 1, rate);
}

// An empty file gives an empty vector; nullopt means that opening, measuring or reading failed.
// Nothing is logged here.
std::optional<std::vector<std::byte>> read_file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  in.seekg(0, std::ios::end);
  std::streamoff size = in.tellg();
  if (size < 0) return std::nullopt;
  in.seekg(0);
  std::vector<std::byte> bytes(static_cast<size_t>(size));
  if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) return std::nullopt;
  return bytes;
}

std::vector<std::byte> encode_wav16(std::span<const float> interleaved, int channels, int rate) {
  std::vector<std::byte> b;
  auto put = [&](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<std::byte>((v >> (8 * i)) & 0xFF));
  };
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::byte>(t[i]));
  };
  uint32_t data = static_cast<uint32_t>(interleaved.size() * 2);
  tag("RIFF");
  // The RIFF size leaves out its own 8 bytes of tag and size: 100 stereo frames make 400 data
  // bytes, 436 here and 444 in all.
  put(36 + data, 4);
  tag("WAVE");
  tag("fmt ");
  put(16, 4);
  put(1, 2);
  put(static_cast<uint32_t>(channels), 2);
  put(static_cast<uint32_t>(rate), 4);
  put(static_cast<uint32_t>(rate * channels * 2), 4);
  put(static_cast<uint32_t>(channels * 2), 2);
  put(16, 2);
  tag("data");
  put(data, 4);
  for (float x : interleaved) {
    // Clamping first keeps the scaled value within 16 bits. Full scale maps to 32767 and -32767,
    // so -32768 is never written.
    float c = std::clamp(x, -1.0f, 1.0f);
    put(static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32767.0f))), 2);
  }
  return b;
}

}  // namespace eng::audio
