// Sound files: the WAV and Ogg decoders, the streamed Ogg cursor, raw 16-bit PCM.
#include <algorithm>

#include "engine/audio/format.h"
#include "engine/audio/stream.h"
#include "fuzz/harness.h"
#include "fuzz/scratch.h"

namespace fuzz {
namespace {
std::span<const std::byte> as_bytes(Bytes b) { return std::as_bytes(b); }

void check(const std::optional<eng::audio::Pcm>& pcm) {
  if (!pcm) return;
  if (pcm->channels < 1 || pcm->samples.size() % static_cast<size_t>(pcm->channels) != 0)
    broken("decoded sound with a partial frame");
}
}  // namespace

void wav(Bytes b) {
  prepare();
  check(eng::audio::decode_wav(as_bytes(b), "fuzz.wav"));
  (void)eng::audio::sniff(as_bytes(b));
}

void ogg(Bytes b) {
  prepare();
  check(eng::audio::decode_ogg(as_bytes(b), "fuzz.ogg"));
  (void)eng::audio::ogg_tail_complete(as_bytes(b));
}

// The web build's decoder, on the same bytes.
void ogg_stb(Bytes b) {
  prepare();
  check(eng::audio::decode_ogg(as_bytes(b), "fuzz.ogg", eng::audio::VorbisDecoder::stb));
}

void pcm(Bytes b) {
  prepare();
  for (int rate : {8000, 22050, 44100}) check(eng::audio::decode_pcm16(as_bytes(b), rate, "fuzz.pcm"));
}

void ogg_stream(Bytes b) {
  prepare();
  const auto dir = fresh_scratch("ogg_stream");
  write_file(dir / "s.ogg", b);
  auto info = eng::audio::probe_ogg_file((dir / "s.ogg").string(), "fuzz stream");
  if (!info) return;
  if (info->channels < 1 || info->frames < 0) broken("probe gave an impossible layout");
  // Twice through a short cycle, looping, as a group track plays it.
  const int64_t cycle = std::min<int64_t>(info->frames + 100, 1 << 16);
  auto cursor = eng::audio::StreamCursor::open(*info, 0, cycle, true);
  if (!cursor) return;
  for (int64_t played = 0; played < 2 * cycle;) {
    cursor->fill();
    auto runs = cursor->peek(1024);
    if (runs.na < 0 || runs.nb < 0 || runs.na + runs.nb > 1024) broken("peek past what was asked");
    cursor->consume(1024);
    played += 1024;
  }
}

}  // namespace fuzz
