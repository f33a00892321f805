#include "audio/wav.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// A canonical 44-byte header with the given rate and data size, then `payload`.
std::string wav(int rate, std::uint32_t declared, const std::string& payload,
                const std::string& tag = "data") {
  std::string h(44, '\0');
  h.replace(0, 4, "RIFF");
  h.replace(8, 8, "WAVEfmt ");
  h[24] = static_cast<char>(rate & 0xFF);
  h[25] = static_cast<char>((rate >> 8) & 0xFF);
  h.replace(36, 4, tag);
  for (int k = 0; k < 4; ++k) h[40 + k] = static_cast<char>((declared >> (8 * k)) & 0xFF);
  return h + payload;
}

TEST(ReadWav, ReadsRateAndSamples) {
  std::string payload{'\x01', '\x00', '\xFF', '\xFF', '\x00', '\x80'};
  auto w = read_wav(wav(22050, 6, payload));
  ASSERT_TRUE(w);
  EXPECT_EQ(w->rate, 22050);
  EXPECT_EQ(w->samples, (std::vector<std::int16_t>{1, -1, -32768}));
  EXPECT_FALSE(w->truncated);
}

TEST(ReadWav, RejectsWhatCannotPlay) {
  EXPECT_FALSE(read_wav(std::string(40, 'x')));           // a 40-byte file
  EXPECT_FALSE(read_wav(wav(22050, 4, "abcd", "junk")));  // no "data" tag
  EXPECT_FALSE(read_wav(wav(0, 4, "abcd")));              // no sample rate
  EXPECT_FALSE(read_wav(wav(22050, 0, "")));              // nothing to play
}

TEST(ReadWav, DeclaredSizePastTheEndReadsOnlyWhatIsThere) {
  auto w = read_wav(wav(16000, 0x00FFFFFF, std::string(10, '\x02')));
  ASSERT_TRUE(w);
  EXPECT_EQ(w->samples.size(), 5u);
  EXPECT_TRUE(w->truncated);
  EXPECT_EQ(w->declared, 0x00FFFFFFu);
}

TEST(ReadWav, OnlyThreeSizeBytesAndTheLow16RateBits) {
  // The fourth size byte is skipped and the rate's upper half is ignored, as the packs were made.
  auto w = read_wav(wav(0x1AC44, 0x7F000004, "abcdef"));
  ASSERT_TRUE(w);
  EXPECT_EQ(w->rate, 0xAC44);
  EXPECT_EQ(w->declared, 4u);
  EXPECT_EQ(w->samples.size(), 2u);
}

TEST(ReadWav, FindsTheTagAfterExtraChunksButOnlyInTheFirstBytes) {
  std::string extra = std::string("LIST") + std::string(100, 'z');
  std::string file = wav(8000, 0, "", "LIST");
  file.resize(36);
  file += extra + "data" + std::string("\x02\x00\x00\x00", 4) + std::string("\x05\x00", 2);
  auto w = read_wav(file);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->samples, (std::vector<std::int16_t>{5}));

  std::string far = wav(8000, 0, "", "LIST");
  far.resize(36);
  far += std::string(2100, 'z') + "data" + std::string("\x02\x00\x00\x00", 4) + std::string("\x05\x00", 2);
  EXPECT_FALSE(read_wav(far));
}

}  // namespace
