/*
 * Renders real messages in many scripts and checks the pixels, the geometry and the font chosen
 * for each. The same renderer is then given wrap widths, a bold style and unusable input, where
 * the expected answer is an empty bitmap. A recording renderer closes the file, standing in where
 * only the request matters.
 */
#include "engine/services/text_image.h"

#include <gtest/gtest.h>

namespace eng::services {
namespace {

// The connection-error banner's messages, one per language code.
const std::vector<std::pair<std::string, std::string>> kBannerMessages = {
    {"ru", "Упс. Вы не подключены к интернету"},
    {"ar", "نعتذر. لا يوجد اتصال بالإنترنت!"},
    {"de", "Hoppla. Keine Internetverbindung!"},
    {"es", "¡Ups! ¡No hay conexión a internet!"},
    {"fa", "اوه...اتصال شبکه یافت نشد!"},
    {"fr", "Oups. Pas de connexion internet!"},
    {"he", "אופס. אין חיבור אינטרנט!"},
    {"hi", "ओह। कोई इंटरनेट कनेक्शन नहीं!"},
    {"in", "Ups. Tidak ada koneksi internet!"},
    {"it", "Ops, Nessuna connessione Internet rilevata!"},
    {"ja", "おっと。いいえ、インターネット接続！"},
    {"ko", "아차. 인터넷에 연결되지 않음!"},
    {"nl", "Oeps. Geen internetverbinding!"},
    {"pl", "Ups... nie masz połączenia z Internetem"},
    {"pt", "Ops. Sem ligação à internet!"},
    {"ro", "Ups. Nu există nici o conexiune la internet"},
    {"th", "อุ๊ปส์ ไม่มีการเชื่อมต่ออินเทอร์เน็ต!"},
    {"tr", "Ups. İnternet bağlantısı yok!"},
    {"uk", "Ой... ви не підключені до інтернету"},
    {"vi", "Ôi. Không có kết nối internet!"},
    {"zh", "哎呀，无网络连接！"},
    {"other", "Oops. No internet connection!"},
};

TEST(TextImageTest, EveryBannerMessageRendersWithNoUnknownGlyph) {
  PangoTextRenderer renderer;
  for (const auto& [code, message] : kBannerMessages) {
    SCOPED_TRACE(code);
    TextImage image = renderer.render(message, 24, kTextCentred, 400);
    // This depends on the fonts the machine offers, so a failure prints the family that was
    // picked.
    EXPECT_EQ(image.unknown_glyphs, 0) << image.family;
    ASSERT_GT(image.bitmap.width, 0);
    // Wrapping is at 400, and the bitmap may be up to 8 pixels wider than that.
    EXPECT_LE(image.bitmap.width, 400 + 8);
    EXPECT_GT(image.bitmap.height, 20);
    // Four bytes a pixel with no row padding: 300 by 30 pixels must give 36000 bytes.
    EXPECT_EQ(image.bitmap.rgba.size(), static_cast<size_t>(image.bitmap.width) * image.bitmap.height * 4);
    // With centred text the origin is the middle of the bitmap, rounded down: a width of 301 gives
    // 150.
    EXPECT_EQ(image.origin_x, image.bitmap.width / 2);
    EXPECT_EQ(image.origin_y, image.bitmap.height / 2);
    // White text in straight alpha: every covered pixel keeps full colour whatever its coverage.
    size_t covered = 0;
    for (size_t i = 0; i < image.bitmap.rgba.size(); i += 4) {
      if (image.bitmap.rgba[i + 3] == 0) continue;
      ++covered;
      // Premultiplied colour would fail here, since a half-covered white pixel would hold about
      // 128.
      ASSERT_GE(image.bitmap.rgba[i], 250);
      ASSERT_GE(image.bitmap.rgba[i + 2], 250);
    }
    EXPECT_GT(covered, 100u);
    bool rtl = code == "ar" || code == "fa" || code == "he";
    EXPECT_EQ(image.right_to_left, rtl);
    ASSERT_GE(image.char_x.size(), 2u);
    if (rtl) {
      // The first character in reading order must lie to the right of the last one.
      EXPECT_GT(image.char_x.front(), image.char_x.back());
    } else if (image.bitmap.height < 40) {  // one line: reading order runs left to right
      EXPECT_LT(image.char_x.front(), image.char_x.back());
    }
  }
}

TEST(TextImageTest, FamilyIsNamedPerScript) {
  struct Case {
    const char* text;
    const char* family;
    const char* language;
  };
  // Arabic and Persian share a family but differ in language. Kana mixed with Han characters
  // selects Japanese, while Han alone selects Chinese, and bytes that are not UTF-8 fall back to
  // the Latin default.
  for (const Case& c :
       {Case{"نعتذر", "Noto Sans Arabic", "ar"}, Case{"اتصال شبکه", "Noto Sans Arabic", "fa"},
        Case{"אופס", "Noto Sans Hebrew", "he"}, Case{"ไม่มี", "Noto Sans Thai", "th"},
        Case{"कोई", "Noto Sans Devanagari", "hi"}, Case{"おっと。接続", "Noto Sans CJK JP", "ja"},
        Case{"아차", "Noto Sans CJK KR", "ko"}, Case{"哎呀", "Noto Sans CJK SC", "zh-cn"},
        Case{"Ôi. Không", "Noto Sans", "en"}, Case{"\xff\xfe broken", "Noto Sans", "en"}}) {
    ScriptFont font = font_for_text(c.text);
    // Only the first name of a comma-separated family list is compared; without a comma, find
    // returns npos and the whole string is taken.
    EXPECT_EQ(font.family.substr(0, font.family.find(',')), c.family) << c.text;
    EXPECT_EQ(font.language, c.language) << c.text;
  }
}

TEST(TextImageTest, WrappingStyleAndBadInput) {
  PangoTextRenderer renderer;
  const std::string text = "Oops. No internet connection!";
  // A wrap width of 0 means no wrapping, which the check for a width above 120 relies on.
  TextImage one_line = renderer.render(text, 24, 0, 0);
  TextImage wrapped = renderer.render(text, 24, 0, 120);
  TextImage bold = renderer.render(text, 24, kTextBold, 0);
  EXPECT_GT(one_line.bitmap.width, 120);
  EXPECT_LE(wrapped.bitmap.width, 120 + 8);
  EXPECT_GE(wrapped.bitmap.height, 2 * one_line.bitmap.height - 8);
  EXPECT_GT(bold.bitmap.width, one_line.bitmap.width);
  EXPECT_EQ(renderer.render("", 24, 0, 0).bitmap.width, 0);
  EXPECT_EQ(renderer.render(text, 0, 0, 0).bitmap.width, 0);
  // With no wrapping, 20000 letters at size 200 form one enormous line, and the renderer must
  // answer with an empty image.
  EXPECT_EQ(renderer.render(std::string(20000, 'W'), 200, 0, 0).bitmap.width, 0);

  RecordingTextRenderer recording;
  TextImage fake = recording.render(text, 24, 2, 400);
  ASSERT_EQ(recording.requests.size(), 1u);
  EXPECT_EQ(recording.requests[0].wrap_width, 400);
  EXPECT_GT(fake.bitmap.width, 0);
}

}  // namespace
}  // namespace eng::services
