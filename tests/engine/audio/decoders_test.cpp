// The web build decodes with stb_vorbis and converts rates with its own sinc converter, where the desktop
// uses libvorbisfile and libsamplerate. These run both over the game's own sounds and compare.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/audio/format.h"
#include "engine/audio/resample.h"
#include "engine/audio/vorbis.h"
#include "engine/io/log.h"
#include "engine/services/zip.h"
#include "tests/engine/audio/fixtures.h"

namespace eng::audio {
namespace {
namespace fs = std::filesystem;

// Reads to the end in blocks of 4096 frames. read() counts in frames while the vectors hold
// interleaved floats, hence the factor of channels(). An error and a normal end both stop the
// loop, so callers compare the size with frames() to notice an early stop.
std::vector<float> read_all(VorbisStream& s) {
  std::vector<float> out, block(static_cast<size_t>(4096 * s.channels()));
  for (;;) {
    const long n = s.read(block.data(), 4096);
    if (n <= 0) break;
    out.insert(out.end(), block.begin(), block.begin() + n * s.channels());
  }
  return out;
}

// The game's sounds in the data tree, and the phrases of one voice pack, unpacked here.
std::vector<fs::path> shipped_sounds(const fs::path& scratch) {
  // The returned paths point into scratch for the unpacked phrases, so the caller must keep that
  // folder alive while it uses them.
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(DINDOLO_DATA_DIR))
    if (e.is_regular_file() && e.path().extension() == ".ogg") files.push_back(e.path());
  const auto r = services::extract_zip(fs::path(DINDOLO_PACKS_DIR) / "de.zip", scratch / "de");
  // A function that returns a value cannot use ASSERT_TRUE, which returns nothing, so a failed
  // unpacking is recorded and the code goes on.
  EXPECT_TRUE(r.ok) << r.error;
  for (const auto& e : fs::recursive_directory_iterator(scratch / "de"))
    if (e.is_regular_file() && e.path().extension() == ".ogg") files.push_back(e.path());
  // Directory iteration has no specified order. Sorting matters to the resampler test, which takes
  // the first sound that fits.
  std::sort(files.begin(), files.end());
  return files;
}

TEST(VorbisDecoders, BothReadEveryShippedSoundAlike) {
  test::TempDir scratch;
  const auto files = shipped_sounds(scratch.path);
  // Without a lower bound an empty or half-filled data tree would let the loop below pass after
  // checking little or nothing.
  ASSERT_GT(files.size(), 300u);
  float worst = 0;
  for (const auto& path : files) {
    SCOPED_TRACE(path.string());
    const auto bytes = read_file_bytes(path.string());
    ASSERT_TRUE(bytes);
    auto a = open_vorbis(*bytes, VorbisDecoder::vorbisfile);
    auto b = open_vorbis(*bytes, VorbisDecoder::stb);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->channels(), b->channels());
    ASSERT_EQ(a->rate(), b->rate());
    ASSERT_EQ(a->frames(), b->frames());
    const auto x = read_all(*a), y = read_all(*b);
    ASSERT_EQ(x.size(), y.size());
    // Two decoders that both stopped early could still agree with each other, so the number of
    // samples read is also held against the length the stream reports.
    ASSERT_EQ(static_cast<int64_t>(x.size()), a->frames() * a->channels());
    float diff = 0;
    for (size_t i = 0; i < x.size(); ++i) diff = std::max(diff, std::abs(x[i] - y[i]));
    worst = std::max(worst, diff);
    // Both are exact decoders of the same stream; they part only in float rounding.
    EXPECT_LT(diff, 1e-5f);
  }
  // Puts the largest difference over all files in the test report, so a drift towards the limit
  // can be seen before it fails.
  RecordProperty("worst_difference", std::to_string(worst));
}

TEST(VorbisDecoders, SeeksLandOnTheSameSamples) {
  // A streamed song: the longest sound in the data tree.
  fs::path longest;
  // Size on disk stands in for playing time, which spares opening each file.
  uintmax_t size = 0;
  for (const auto& e : fs::recursive_directory_iterator(DINDOLO_DATA_DIR))
    if (e.is_regular_file() && e.path().extension() == ".ogg" && e.file_size() > size)
      size = e.file_size(), longest = e.path();
  auto a = open_vorbis_file(longest.string(), VorbisDecoder::vorbisfile);
  auto b = open_vorbis_file(longest.string(), VorbisDecoder::stb);
  ASSERT_TRUE(a && b) << longest;
  const int ch = a->channels();
  // The positions cover the start, an uneven offset, the middle, and a point 5000 frames before
  // the end, which still leaves room for the 2048 frames read below. The int64_t braces give all
  // entries one type, which the initializer list needs.
  for (int64_t at : {int64_t{0}, int64_t{12345}, a->frames() / 2, a->frames() - 5000}) {
    SCOPED_TRACE(at);
    ASSERT_TRUE(a->seek(at));
    ASSERT_TRUE(b->seek(at));
    std::vector<float> x(static_cast<size_t>(2048 * ch)), y(x.size());
    long nx = 0, ny = 0;
    // One read may return fewer frames than asked for, and the two decoders may split the same
    // audio differently. Each side is therefore filled up to 2048 frames before anything is
    // compared.
    while (nx < 2048) {
      const long n = a->read(x.data() + nx * ch, 2048 - nx);
      if (n <= 0) break;
      nx += n;
    }
    while (ny < 2048) {
      const long n = b->read(y.data() + ny * ch, 2048 - ny);
      if (n <= 0) break;
      ny += n;
    }
    ASSERT_EQ(nx, ny);
    for (long i = 0; i < nx * ch; ++i)
      ASSERT_NEAR(x[static_cast<size_t>(i)], y[static_cast<size_t>(i)], 1e-4f) << i;
  }
}

TEST(VorbisDecoders, BrokenStreamsAreRefusedByBoth) {
  // The checks below are EXPECTs, so a failure does not leave the test early and the last line
  // still turns logging back on.
  eng::set_log_to_stderr(false);
  const auto good = test::ogg_bytes(1, 22050, test::sine(22050, 440, 22050, 0.5f));
  std::vector<std::byte> garbage(4000, std::byte{0x5a});
  std::copy_n(good.begin(), 4, garbage.begin());  // "OggS", then nothing that decodes
  // Half the file keeps its start and loses its end. Both decoders must refuse it instead of
  // handing back a shortened sound.
  std::vector<std::byte> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
  for (auto decoder : {VorbisDecoder::vorbisfile, VorbisDecoder::stb}) {
    SCOPED_TRACE(decoder == VorbisDecoder::stb ? "stb" : "vorbisfile");
    // The intact stream is the control: it shows that the refusals below come from the damage and
    // not from a decoder that refuses everything.
    EXPECT_TRUE(decode_ogg(good, "good", decoder));
    EXPECT_FALSE(decode_ogg(garbage, "garbage", decoder));
    EXPECT_FALSE(decode_ogg(cut, "cut", decoder));
    // Skipping four bytes removes the "OggS", so opening is also tried on data without any
    // signature.
    EXPECT_FALSE(open_vorbis(std::span<const std::byte>(garbage).subspan(4), decoder));
  }
  eng::set_log_to_stderr(true);
}

// Whole input through one converter, as resample_to_mix_rate does.
std::vector<float> convert(Resampler which, const std::vector<float>& in, int channels, int rate,
                           ResampleQuality q) {
  // The ratio is output rate over input rate, so 22050 Hz gives about 2.177 and 96000 Hz gives
  // 0.5.
  auto c = make_rate_converter(channels, 48000.0 / rate, q, which);
  EXPECT_TRUE(c);
  const long in_frames = static_cast<long>(in.size()) / channels;
  // The expected length is rounded to the nearest frame: 30000 frames at 22050 Hz become 65306.12,
  // so 65306.
  const long want = static_cast<long>(std::llround(static_cast<double>(in_frames) * 48000 / rate));
  // The 64 spare frames leave room for a tail beyond the expected length, which is cut off at the
  // end. The buffer starts as zeros, so an output that falls short is padded with silence and
  // shows up as noise in the comparison.
  std::vector<float> out(static_cast<size_t>((want + 64) * channels));
  long used = 0, made = 0;
  while (made < want + 64) {
    // The last argument is true from the first call on, because the whole input is already at
    // hand. The loop moves on by what was really used and made, and ends when a call makes
    // nothing.
    auto step = c->process(in.data() + used * channels, in_frames - used, out.data() + made * channels,
                           want + 64 - made, true);
    used += step.used;
    made += step.made;
    if (step.made == 0) break;
  }
  out.resize(static_cast<size_t>(want * channels));
  return out;
}

// Signal-to-noise ratio in decibels, with the difference between the two as the noise. An error of
// 1% of the signal everywhere gives 40 dB. The vectors must be aligned, since even a small delay
// counts as noise, and other must be at least as long as reference.
double snr_db(const std::vector<float>& reference, const std::vector<float>& other) {
  double signal = 0, noise = 0;
  for (size_t i = 0; i < reference.size(); ++i) {
    signal += double(reference[i]) * reference[i];
    noise += double(reference[i] - other[i]) * (reference[i] - other[i]);
  }
  // The floor keeps identical inputs from dividing by zero.
  return 10 * std::log10(signal / std::max(noise, 1e-30));
}

TEST(Resamplers, TheSincConverterFollowsLibsamplerate) {
  // Spoken phrases come at 22050 Hz; effects and songs at the other common rates.
  test::TempDir scratch;
  const auto files = shipped_sounds(scratch.path);
  std::vector<float> speech;
  int speech_rate = 0;
  for (const auto& f : files) {
    auto bytes = read_file_bytes(f.string());
    auto s = open_vorbis(*bytes, VorbisDecoder::vorbisfile);
    // Takes the first mono sound that really needs conversion and has more than 20000 frames, so
    // the comparison rests on a fair stretch of speech.
    if (s && s->channels() == 1 && s->rate() != 48000 && s->frames() > 20000) {
      speech = read_all(*s);
      speech_rate = s->rate();
      break;
    }
  }
  ASSERT_FALSE(speech.empty()) << "no shipped sound below the mixer's rate";
  struct Case {
    const char* what;
    std::vector<float> in;
    int channels, rate;
  };
  std::vector<Case> cases = {
      {"a shipped phrase", speech, 1, speech_rate},
      {"a 1 kHz tone at 44.1 kHz, stereo", test::sine(44100, 1000, 44100, 0.7f, 2), 2, 44100},
      {"a 3 kHz tone at 16 kHz", test::sine(16000, 3000, 16000, 0.7f), 1, 16000},
      {"a 400 Hz tone at 96 kHz", test::sine(96000, 400, 96000, 0.7f), 1, 96000},
  };
  for (const auto& c : cases) {
    for (auto q : {ResampleQuality::medium, ResampleQuality::fast}) {
      SCOPED_TRACE(std::string(c.what) + (q == ResampleQuality::fast ? ", fast" : ", medium"));
      const auto ref = convert(Resampler::libsamplerate, c.in, c.channels, c.rate, q);
      const auto ours = convert(Resampler::sinc, c.in, c.channels, c.rate, q);
      ASSERT_EQ(ref.size(), ours.size());
      // 45 dB allows an error of about 1/178 of the signal's level, and 35 dB about 1/56, which
      // leaves the fast setting more room.
      EXPECT_GT(snr_db(ref, ours), q == ResampleQuality::fast ? 35 : 45);
    }
  }
}

TEST(Resamplers, AStreamConvertedInPiecesEqualsTheWhole) {
  const auto in = test::sine(30000, 523, 22050, 0.6f, 2);
  const auto whole = convert(Resampler::sinc, in, 2, 22050, ResampleQuality::fast);
  auto c = make_sinc_converter(2, 48000.0 / 22050, ResampleQuality::fast);
  // A fixed seed repeats the same cuts on every run, so a failure can be reproduced.
  std::mt19937 rng(7);
  std::vector<float> pieces, out(2 * 600);
  long at = 0;
  const long frames = static_cast<long>(in.size()) / 2;
  while (pieces.size() < whole.size()) {
    // A piece may hold 0 to 700 frames and is clamped to what is left. Empty pieces are wanted:
    // the converter has to cope with a call that brings no input.
    const long take = std::min<long>(frames - at, std::uniform_int_distribution<long>(0, 700)(rng));
    const bool end = at + take == frames;
    auto step = c->process(in.data() + at * 2, take, out.data(),
                           std::uniform_int_distribution<long>(1, 600)(rng), end);
    // Moves on by the frames used, not by those offered, so input the converter left over is
    // offered again in the next round.
    at += step.used;
    pieces.insert(pieces.end(), out.begin(), out.begin() + step.made * 2);
    // Making nothing is normal in mid-stream, for instance after an empty piece. Only together
    // with the end flag does it mean the converter has run dry.
    if (end && step.made == 0) break;
  }
  // The last call may go past the length of the whole, so the surplus is cut. A shortfall would be
  // filled with zeros and fail the comparison.
  pieces.resize(whole.size());
  for (size_t i = 0; i < whole.size(); ++i) ASSERT_FLOAT_EQ(pieces[i], whole[i]) << i;
}

}  // namespace
}  // namespace eng::audio
