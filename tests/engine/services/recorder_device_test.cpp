/*
 * Checks that voice recordings are measured only when complete, and that the device layer chooses
 * its language, opens links, switches the screen saver and passes requests on. Sound files are
 * built in memory, WAV by hand and OGG through the engine's encoder, and then cut to get broken
 * ones. Device state is set and read back on the same object, while screenshot and restart
 * requests are cleared by taking them. RecordingDevice also logs its operations, which gives the
 * last test a sequence to compare.
 */
#include <cmath>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/audio/format.h"
#include "engine/io/log.h"
#include "engine/services/device.h"
#include "engine/services/voice_recorder.h"
#include "tests/engine/services/support.h"

namespace eng::services {
namespace {
using namespace svc_test;

// Builds a silent 16-bit PCM file with a 44-byte header. Its length is frames / rate, so 33075
// frames at 22050 Hz last 1.5 s.
std::string wav(int rate, int channels, int frames) {
  // Shifting the bytes out, lowest first, gives the little-endian order RIFF needs on any host.
  auto u32 = [](std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>(v >> (8 * i));
  };
  auto u16 = [](std::string& s, uint16_t v) {
    s += static_cast<char>(v);
    s += static_cast<char>(v >> 8);
  };
  uint32_t data = static_cast<uint32_t>(frames * channels * 2);
  std::string s = "RIFF";
  // The RIFF size leaves out its own first 8 bytes: 36 bytes of header remain, plus the samples.
  // For 33075 mono frames that is 36 + 66150 = 66186.
  u32(s, 36 + data);
  s += "WAVEfmt ";
  u32(s, 16);
  u16(s, 1);
  u16(s, static_cast<uint16_t>(channels));
  u32(s, static_cast<uint32_t>(rate));
  // Bytes per second, followed by bytes per frame and bits per sample. Stereo at 48000 Hz gives
  // 192000, 4 and 16.
  u32(s, static_cast<uint32_t>(rate * channels * 2));
  u16(s, static_cast<uint16_t>(channels * 2));
  u16(s, 16);
  s += "data";
  u32(s, data);
  s += std::string(data, '\0');
  return s;
}

// A mono sine of `frames` frames, encoded by the game's own OGG writer.
std::string ogg(int rate, int frames) {
  std::vector<float> samples(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i)
    samples[static_cast<size_t>(i)] = 0.3f * std::sin(static_cast<float>(i) * 0.05f);
  const std::vector<std::byte> bytes = eng::audio::encode_ogg(samples, 1, rate, 0.3f);
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

TEST(VoiceRecorderTest, LengthsOfCompleteRecordingsOnly) {
  const std::string good_wav = wav(22050, 1, 33075);
  const std::string good_ogg = ogg(22050, 44100);
  struct Case {
    const char* what;
    std::string bytes;
    std::optional<double> seconds;
  };
  // The cut WAV announces 100 more bytes than it holds, and 30 bytes end inside the header. An OGG
  // missing a single byte is refused as well: a file that is not whole must give no length, rather
  // than a shorter one.
  const std::vector<Case> cases = {
      {"mono wav", good_wav, 1.5},
      {"stereo wav", wav(48000, 2, 24000), 0.5},
      {"ogg", good_ogg, 2.0},
      {"wav cut short", good_wav.substr(0, good_wav.size() - 100), std::nullopt},
      {"wav header only", good_wav.substr(0, 30), std::nullopt},
      {"ogg cut short", good_ogg.substr(0, good_ogg.size() * 2 / 3), std::nullopt},
      {"ogg without its last byte", good_ogg.substr(0, good_ogg.size() - 1), std::nullopt},
      {"text", "hello, this is not a sound", std::nullopt},
      {"empty", "", std::nullopt},
  };
  // One recorder and one file name serve all the cases, so a length remembered from an earlier
  // case would show up as a failure.
  TempDir save;
  DesktopVoiceRecorder recorder(save.path());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_text(save.path() / "1.dat", c.bytes);
    auto seconds = recorder.length_seconds("1.dat");
    // An assertion rather than an expectation, because the value is dereferenced below and must
    // exist by then.
    ASSERT_EQ(seconds.has_value(), c.seconds.has_value());
    if (c.seconds) {
      EXPECT_NEAR(*seconds, *c.seconds, 1e-3);
    }
    EXPECT_EQ(recorder.available("1.dat"), c.seconds.has_value());
  }
  EXPECT_EQ(recorder.path("1.dat"), save.path() / "1.dat");
  fs::remove(save.path() / "1.dat");
  EXPECT_FALSE(recorder.available("1.dat"));
  // A name that leads out of the directory gives an empty path and counts as not available.
  EXPECT_TRUE(recorder.path("../1.dat").empty());
  EXPECT_FALSE(recorder.available("../1.dat"));
}

TEST(DeviceTest, LanguageFromLocaleTexts) {
  struct Case {
    const char* locale;
    const char* code;
  };
  // The language is the part before the region, encoding or modifier. "C" and "POSIX" name no
  // language, and "id" and "iw" are turned into "in" and "he". Text that merely begins like a
  // code, such as "de/../x", is refused as a whole instead of being cut down to "de".
  for (const Case& c :
       {Case{"de_DE.UTF-8", "de"}, Case{"pt_BR", "pt"}, Case{"id_ID.UTF-8", "in"}, Case{"iw_IL", "he"},
        Case{"en", "en"}, Case{"C", ""}, Case{"POSIX", ""}, Case{"C.UTF-8", ""}, Case{"", ""}, Case{"x", ""},
        Case{"../../etc", ""}, Case{"zh-CN", "zh"}, Case{"fr@euro", "fr"}, Case{"de/../x", ""},
        Case{"not a code", ""}})
    EXPECT_EQ(language_of_locale(c.locale), c.code) << c.locale;
}

// The environment belongs to the whole process, so the three variables are removed again before
// the last check.
TEST(DeviceTest, EnvironmentOrderAndOverride) {
  ::setenv("LC_ALL", "", 1);
  ::setenv("LC_MESSAGES", "C", 1);
  ::setenv("LANG", "ru_RU.UTF-8", 1);
  // An empty LC_ALL counts as not set and "C" in LC_MESSAGES gives no language, so the search goes
  // on to LANG.
  EXPECT_EQ(RecordingDevice().language(), "ru");
  ::setenv("LC_ALL", "es_ES.UTF-8", 1);
  EXPECT_EQ(RecordingDevice().language(), "es");
  Device::Settings settings;
  settings.language = "ja";
  EXPECT_EQ(RecordingDevice(settings).language(), "ja");
  set_log_to_stderr(false);
  // A setting that is no language code is passed over, and the environment decides again.
  settings.language = "not a code!";
  EXPECT_EQ(RecordingDevice(settings).language(), "es");
  set_log_to_stderr(true);
  ::unsetenv("LC_ALL");
  ::unsetenv("LC_MESSAGES");
  ::unsetenv("LANG");
  // With no setting and no variables the language falls back to English.
  EXPECT_EQ(RecordingDevice().language(), "en");
}

TEST(DeviceTest, LinksAreHandedOverOnlyInTheirSafeForm) {
  struct Case {
    std::string store, mail;
    std::vector<std::string> opened;
  };
  // The link and the address in a row are either both accepted or both refused, since the one list
  // decides the expected result of both calls. An accepted address is opened with "mailto:" in
  // front.
  const std::vector<Case> cases = {
      {"https://apps.example.test/dindolo",
       "help@example.test",
       {"https://apps.example.test/dindolo", "mailto:help@example.test"}},
      {"", "", {}},
      {"javascript:alert(1)", "a@b", {}},
      {"file:///etc/passwd", "help@example.test?subject=x", {}},
      {"https://x.test/a b", "-o@x.test --help", {}},
      {"https://x.test/\n", "a@@b.test", {}},
  };
  set_log_to_stderr(false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.store + " / " + c.mail);
    std::vector<std::string> opened;
    Device::Settings settings;
    settings.store_url = c.store;
    settings.support_email = c.mail;
    // This opener notes the URL and always reports success, so a false from the device means that
    // the link was refused before reaching it.
    DesktopDevice device(settings, [&](const std::string& url) {
      opened.push_back(url);
      return true;
    });
    EXPECT_EQ(device.open_store_page(), !c.opened.empty());
    EXPECT_EQ(device.open_email(), !c.opened.empty());
    EXPECT_EQ(opened, c.opened);
  }
  set_log_to_stderr(true);
}

TEST(DeviceTest, PowerSavingReallySwitchesTheScreenSaver) {
  // The screen saver calls belong to SDL's video part, so it has to be running first.
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  DesktopDevice device({});
  device.set_power_saving(false);
  EXPECT_FALSE(SDL_IsScreenSaverEnabled());
  EXPECT_FALSE(device.power_saving());
  device.set_power_saving(true);
  EXPECT_TRUE(SDL_IsScreenSaverEnabled());
  // Switched off a second time because the screen saver may have been off from the start; only the
  // change from on to off proves that this direction works.
  device.set_power_saving(false);
  EXPECT_FALSE(SDL_IsScreenSaverEnabled());
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(DeviceTest, StateRequestsAndTheRecordingBackend) {
  Device::Settings settings;
  settings.platform = "android";
  settings.build_config = "Amazon";
  RecordingDevice device(settings);
  EXPECT_TRUE(device.is_platform("android"));
  EXPECT_EQ(device.build_config(), "Amazon");
  device.set_display_size({1080, 2340});
  device.set_window_size({540, 1170});
  device.set_paused(true);
  device.set_gesture("double_tap_time", 0);
  device.set_gesture("drag_distance", 999);
  device.request_screenshot("scr_fone.png");
  device.request_restart();
  EXPECT_EQ(device.display_size(), (Size{1080, 2340}));
  EXPECT_EQ(device.window_size(), (Size{540, 1170}));
  EXPECT_TRUE(device.paused());
  EXPECT_EQ(device.gesture("drag_distance"), 999.0);
  EXPECT_EQ(device.gesture("unknown"), std::nullopt);
  // Taking a request clears it, so a caller asking again does not repeat the screenshot. The
  // restart request below works the same way.
  EXPECT_EQ(device.take_screenshot_request(), "scr_fone.png");
  EXPECT_EQ(device.take_screenshot_request(), std::nullopt);
  EXPECT_TRUE(device.take_restart_request());
  EXPECT_FALSE(device.take_restart_request());
  EXPECT_FALSE(device.end_requested());
  device.request_end();
  EXPECT_TRUE(device.end_requested());
  // The setters and requests are logged in call order; the getters and the take calls in between
  // leave no entry.
  std::vector<std::string> ops;
  for (const auto& c : device.calls) ops.push_back(c["op"]);
  EXPECT_EQ(ops, (std::vector<std::string>{"display_size", "window_size", "paused", "gesture", "gesture",
                                           "screenshot", "restart", "end"}));
  // Entry 4 is the second gesture, the drag distance, after the two sizes, the pause and the
  // double tap time.
  EXPECT_EQ(device.calls[4]["value"], 999);
}

}  // namespace
}  // namespace eng::services
