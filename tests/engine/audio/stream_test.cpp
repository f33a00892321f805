// Streaming cursors: the ring the feeder fills and the mixer drains.
#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/format.h"
#include "engine/audio/stream.h"
#include "tests/engine/audio/fixtures.h"

namespace eng::audio {
namespace {

struct AudioStream : ::testing::Test {
  AudioStream() {
    auto src = test::sine(60000, 350, kRate, 0.4f);
    for (size_t i = 0; i < src.size(); ++i) src[i] *= static_cast<float>(i % 9000) / 9000.0f;
    auto bytes = test::ogg_bytes(1, kRate, src);
    path = dir.write("s.ogg", bytes);
    whole = *decode_ogg(bytes, "whole");
    info = *probe_ogg_file(path, "s.ogg");
  }
  // Reads n frames from the cursor into a plain vector (zeros where the ring had nothing).
  static std::vector<float> take(StreamCursor& c, int64_t n) {
    std::vector<float> out(static_cast<size_t>(n), 0.0f);
    auto r = c.peek(n);
    std::copy(r.a, r.a + r.na, out.begin());
    if (r.nb) std::copy(r.b, r.b + r.nb, out.begin() + r.na);
    c.consume(n);
    return out;
  }
  test::TempDir dir;
  std::string path;
  Pcm whole;
  StreamInfo info;
};

TEST_F(AudioStream, AStarvedCursorSkipsAheadInsteadOfFallingBehind) {
  auto c = StreamCursor::open(info, 0, info.frames, false);
  ASSERT_TRUE(c);
  // The mixer reads twice what was prefilled without the feeder running: the rest is silence...
  auto first = take(*c, 2 * StreamCursor::kPrefillFrames);
  for (int64_t i = StreamCursor::kPrefillFrames; i < 2 * StreamCursor::kPrefillFrames; ++i)
    ASSERT_EQ(first[static_cast<size_t>(i)], 0.0f);
  // ...and once fed, the cursor carries on where the timeline is now, not where it stalled.
  c->fill();
  auto next = take(*c, 1000);
  for (int64_t i = 0; i < 1000; ++i)
    ASSERT_NEAR(next[static_cast<size_t>(i)],
                whole.samples[static_cast<size_t>(2 * StreamCursor::kPrefillFrames + i)], 1e-4)
        << i;
}

TEST_F(AudioStream, ACycleLongerThanTheFilePadsWithSilenceAndLoops) {
  const int64_t cycle = info.frames + 5000;
  auto c = StreamCursor::open(info, info.frames - 100, cycle, true);
  ASSERT_TRUE(c);
  c->fill();
  auto got = take(*c, 5100 + 300);
  for (int i = 0; i < 100; ++i)
    ASSERT_NEAR(got[static_cast<size_t>(i)], whole.samples[static_cast<size_t>(info.frames - 100 + i)], 1e-4);
  for (int i = 100; i < 5100; ++i) ASSERT_EQ(got[static_cast<size_t>(i)], 0.0f) << i;
  for (int i = 0; i < 300; ++i)
    ASSERT_NEAR(got[static_cast<size_t>(5100 + i)], whole.samples[static_cast<size_t>(i)], 1e-4);
}

TEST_F(AudioStream, AOneShotCursorStopsProducingAtItsEnd) {
  auto c = StreamCursor::open(info, info.frames - 10, info.frames, false);
  ASSERT_TRUE(c);
  c->fill();
  EXPECT_EQ(c->peek(1000).na + c->peek(1000).nb, 10);
}

TEST(AudioWavWriter, RoundTripsThroughTheReader) {
  auto src = test::sine(1000, 700, kRate, 0.6f, 2);
  src[10] = 3.0f;  // out of range is clamped, not wrapped
  auto pcm = decode_wav(encode_wav16(src, 2, kRate), "dump");
  ASSERT_TRUE(pcm);
  ASSERT_EQ(pcm->channels, 2);
  ASSERT_EQ(pcm->frames(), 1000);
  for (size_t i = 0; i < src.size(); ++i)
    ASSERT_NEAR(pcm->samples[i], std::clamp(src[i], -1.0f, 1.0f), 2.0 / 32768) << i;
}

}  // namespace
}  // namespace eng::audio
