// Loading: every format the game meets, sniffed from the bytes, and every way a file can be broken.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/format.h"
#include "engine/io/log.h"
#include "tests/engine/audio/fixtures.h"

namespace eng::audio {
namespace {

using test::TempDir;

// Routes engine log lines into a vector while it lives. The sink captures this, so a catcher must
// stay where it was built. The destructor clears the sink instead of putting an earlier one back,
// so two catchers must not overlap.
struct LogCatcher {
  LogCatcher() {
    eng::set_log_to_stderr(false);
    eng::set_log_sink([this](std::string_view line) { lines.emplace_back(line); });
  }
  ~LogCatcher() {
    eng::set_log_sink(nullptr);
    eng::set_log_to_stderr(true);
  }
  std::vector<std::string> lines;
};

// Gives a repeatable sawtooth that starts at -10000 and stays within -10000..9999. With the
// default step, sample 299 is 11063 - 10000 = 1063, and sample 541 is the first after the wrap:
// 20017 % 20000 - 10000 = -9983.
std::vector<int16_t> ramp(int n, int step = 37) {
  std::vector<int16_t> s(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) s[static_cast<size_t>(i)] = static_cast<int16_t>((i * step) % 20000 - 10000);
  return s;
}

TEST(AudioDecode, WavLayoutsDecodeToTheirSamples) {
  struct Case {
    int channels, bits;
  } cases[] = {{1, 16}, {2, 16}, {1, 8}, {2, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.channels) + " ch " + std::to_string(c.bits) + " bit");
    // The samples are interleaved, so 300 * channels values make 300 frames in both the mono and
    // the stereo cases.
    std::vector<int16_t> in = ramp(300 * c.channels);
    auto pcm = decode_wav(test::wav_bytes(c.channels, c.bits, kRate, in), "t");
    ASSERT_TRUE(pcm);
    EXPECT_EQ(pcm->channels, c.channels);
    ASSERT_EQ(pcm->frames(), 300);
    for (size_t i = 0; i < in.size(); ++i) {
      // The 8-bit expectation keeps only the top part of the sample, and integer division
      // truncates toward zero: -10000 / 256 is -39, which gives -39 / 128 = -0.3047, where 16 bits
      // give -0.3052.
      float want = c.bits == 16 ? in[i] / 32768.0f : static_cast<float>(in[i] / 256) / 128.0f;
      ASSERT_FLOAT_EQ(pcm->samples[i], want) << i;
    }
  }
}

TEST(AudioDecode, WavWhoseDataRunsPastTheFileIsReadToTheEnd) {
  std::vector<int16_t> in = ramp(1000);
  // The header claims 1,000,000 bytes of data, but only 2000 follow. After the pop 1999 are left,
  // so the decoder must stop at the real end and drop the odd byte: 999 whole samples.
  auto bytes = test::wav_bytes(1, 16, kRate, in, /*declared_data=*/1'000'000);
  bytes.pop_back();  // and half a sample at the end
  auto pcm = decode_wav(bytes, "t");
  ASSERT_TRUE(pcm);
  ASSERT_EQ(pcm->frames(), 999);
  EXPECT_FLOAT_EQ(pcm->samples[998], in[998] / 32768.0f);
}

TEST(AudioDecode, OtherRatesAreResampledToTheMixRate) {
  // 0.5 s of 440 Hz at 22.05 kHz: 24000 frames at 48 kHz, still a 440 Hz tone of the same level.
  auto src = test::sine(11025, 440, 22050, 0.5f);
  std::vector<int16_t> s16(src.size());
  for (size_t i = 0; i < src.size(); ++i) s16[i] = static_cast<int16_t>(src[i] * 32767);
  auto pcm = decode_pcm16(test::pcm16_bytes(s16), 22050, "t");
  ASSERT_TRUE(pcm);
  ASSERT_EQ(pcm->frames(), 24000);
  auto want = test::sine(24000, 440, kRate, 0.5f);
  double err = 0;
  // The first and last 1000 frames are left out because the converter's filter reaches past the
  // ends of the input there. In between the comparison also catches a shift in time: one frame of
  // delay alone would differ by up to 0.5 * 2π * 440 / 48000 = 0.029, above the limit.
  for (int i = 1000; i < 23000; ++i) err = std::max(err, std::abs(double(pcm->samples[i]) - want[i]));
  EXPECT_LT(err, 0.01);
}

TEST(AudioDecode, OggDecodesCloseToItsSource) {
  auto src = test::sine(9000, 480, kRate, 0.4f, 2);
  auto pcm = decode_ogg(test::ogg_bytes(2, kRate, src), "t");
  ASSERT_TRUE(pcm);
  EXPECT_EQ(pcm->channels, 2);
  // Vorbis codes in blocks, and 9000 does not fill a whole number of them, so an exact count shows
  // that the padding after the last sample was trimmed. The samples themselves get a loose bound
  // because the codec is lossy.
  ASSERT_EQ(pcm->frames(), 9000);
  double err = 0;
  for (size_t i = 0; i < src.size(); ++i) err = std::max(err, std::abs(double(pcm->samples[i]) - src[i]));
  EXPECT_LT(err, 0.05);
}

TEST(AudioDecode, FormatIsSniffedNotTakenFromTheName) {
  TempDir dir;
  Audio audio;
  // The recorder's "1.dat" may hold either format; an Ogg named .wav is still an Ogg.
  Sound wav = audio.load_file(dir.write("1.dat", test::wav_bytes(1, 16, kRate, ramp(480))), "1.dat");
  Sound ogg = audio.load_file(
      dir.write("tone.wav", test::ogg_bytes(1, kRate, test::sine(4800, 300, kRate, 0.3f))), "tone.wav");
  ASSERT_TRUE(wav);
  ASSERT_TRUE(ogg);
  // Lengths are in seconds: 480 frames at 48 kHz are 0.01, and the 4800 frames of the Ogg are 0.1.
  EXPECT_DOUBLE_EQ(audio.length(wav), 0.01);
  EXPECT_DOUBLE_EQ(audio.length(ogg), 0.1);
  EXPECT_EQ(audio.name(wav), "1.dat");
}

TEST(AudioDecode, BrokenFilesLogAndGiveNoSound) {
  TempDir dir;
  auto ogg = test::ogg_bytes(1, kRate, test::sine(48000, 300, kRate, 0.3f));
  auto truncated_ogg = std::vector<std::byte>(ogg.begin(), ogg.begin() + static_cast<long>(ogg.size() / 2));
  auto corrupt_ogg = ogg;
  // The leading "OggS" stays intact, so the bytes still look like an Ogg and the failure has to
  // come from the decoder, not from the sniffing.
  for (size_t i = 40; i < 120 && i < corrupt_ogg.size(); ++i) corrupt_ogg[i] = std::byte{0x5A};
  auto wav = test::wav_bytes(1, 16, kRate, ramp(100));
  auto float_wav = test::wav_bytes(1, 16, kRate, ramp(100), -1, /*format_tag=*/3);
  // In the plain WAV layout the RIFF header takes 12 bytes and the format chunk 24, so 36 bytes
  // end just before the data chunk. The 20-byte case below ends inside the format chunk.
  auto no_data = std::vector<std::byte>(wav.begin(), wav.begin() + 36);
  std::vector<std::byte> noise(3000);
  // A fixed formula keeps the noise the same on every run. It starts with a zero byte, so it
  // carries neither an Ogg nor a RIFF signature.
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<std::byte>((i * 7919) & 0xFF);
  struct Case {
    const char* name;
    std::vector<std::byte> bytes;
  } cases[] = {
      {"empty.ogg", {}},
      {"truncated.ogg", truncated_ogg},
      {"corrupt.ogg", corrupt_ogg},
      {"header_only.wav", std::vector<std::byte>(wav.begin(), wav.begin() + 20)},
      {"no_data.wav", no_data},
      {"float.wav", float_wav},
      {"noise.ogg", noise},
  };
  for (bool streamed : {false, true}) {
    Config cfg;
    // A threshold of 100 s makes every load decode in full, while 0.1 s lets the longer material
    // go down the streaming path. Both must refuse the same files.
    cfg.stream_threshold_seconds = streamed ? 0.1 : 100;
    Audio audio(cfg);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      LogCatcher log;
      Sound s = audio.load_file(dir.write(c.name, c.bytes), c.name);
      EXPECT_FALSE(s);
      EXPECT_FALSE(audio.play(s));
      ASSERT_FALSE(log.lines.empty());
      // The last line is read after play() was called with the empty sound, so whatever was logged
      // last must still name the file.
      EXPECT_NE(log.lines.back().find(c.name), std::string::npos) << log.lines.back();
    }
    LogCatcher log;
    EXPECT_FALSE(audio.load_file((dir.path / "missing.ogg").string(), "missing.ogg"));
    EXPECT_FALSE(audio.load_file(dir.path.string(), "a folder"));
    // Exactly one line for each of the two refused loads, so neither is silent and neither is
    // reported twice.
    EXPECT_EQ(log.lines.size(), 2u);
  }
}

TEST(AudioDecode, BuiltInNamesStayInsideTheSoundsFolder) {
  TempDir dir;
  std::filesystem::create_directories(dir.path / "sounds");
  dir.write("sounds/snd_click.ogg", test::ogg_bytes(1, kRate, test::sine(2400, 300, kRate, 0.3f)));
  // This is a valid Ogg just outside the folder, so "../secret" must be refused for its name; the
  // file itself would load.
  dir.write("secret.ogg", test::ogg_bytes(1, kRate, test::sine(2400, 300, kRate, 0.3f)));
  Config cfg;
  cfg.builtin_dir = (dir.path / "sounds").string();
  Audio audio(cfg);
  Sound click = audio.load_builtin("snd_click");
  ASSERT_TRUE(click);
  // A second load of the same name gives back the same handle.
  EXPECT_EQ(audio.load_builtin("snd_click"), click);
  EXPECT_EQ(audio.name(click), "snd_click");
  LogCatcher log;
  // "a/../../secret" begins inside the folder and climbs out later, so a check of the first
  // characters alone would miss it. The backslash case covers the other path separator.
  for (const char* bad : {"../secret", "..", "", "a/../../secret", "sub\\x"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(audio.load_builtin(bad));
  }
}

TEST(AudioDecode, PcmBytesWithoutSamplesOrRateAreRefused) {
  LogCatcher log;
  Audio audio;
  EXPECT_FALSE(audio.load_pcm16({}, kRate, "none"));
  // The samples are fine here and only the rate is bad, while the call above has a good rate and
  // no samples, so each check is tried by itself.
  EXPECT_FALSE(audio.load_pcm16(test::pcm16_bytes({1, 2, 3}), 0, "rate 0"));
  EXPECT_EQ(log.lines.size(), 2u);
}

}  // namespace
}  // namespace eng::audio
