/*
 * Measures and draws text with fonts cut from image strips, and checks the UTF-8 decoding of
 * strings. Most font tests start from a small strip built in memory, whose glyph widths are known,
 * so that expected widths and pixel positions can be worked out by hand. The resource test writes
 * such a strip and its JSON to a temporary data folder and loads it back by name. Failed loads are
 * observed through the records sink.
 */
#include "engine/gfx/font.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/gfx/batcher.h"
#include "engine/io/records.h"
#include "tests/engine/gfx/gfx_fixture.h"

namespace eng::gfx {
namespace {

using testing::ExpectPixels;
using testing::GfxTest;

class FontTest : public GfxTest {
 protected:
  // Glyphs '0', '1', '2' in 8 x 8 frames: 3, 5 and 8 opaque columns starting at column 2, 1 and 0;
  // '3' is empty (a space).
  ImageId digits() {
    Pixels strip;
    strip.width = 32;
    strip.height = 8;
    strip.rgba.assign(32 * 8 * 4, 0);
    // In strip coordinates the opaque columns are 2 to 4 for '0', 9 to 13 for '1' and 16 to 23 for
    // '2'. The last frame stays fully transparent from the assign above.
    const int left[3] = {2, 1, 0}, width[3] = {3, 5, 8};
    for (int g = 0; g < 3; ++g)
      for (int x = left[g]; x < left[g] + width[g]; ++x)
        for (int y = 0; y < 8; ++y) {
          uint8_t* px = strip.at(g * 8 + x, y);
          px[0] = px[1] = px[2] = px[3] = 255;
        }
    return images->from_pixels(strip, ImageLoad{.frames = 4, .smooth = false}, "fnt_digits");
  }
};

TEST_F(FontTest, WidthsComeFromTheAlphaPlusSpacing) {
  const ImageId strip = digits();
  // The spec holds the first character of the strip, the spacing and whether a glyph's width
  // follows its opaque columns. The two fonts share one strip and differ only in that last field.
  const Font proportional(*images, strip, FontSpec{U'0', 2, true});
  const Font fixed(*images, strip, FontSpec{U'0', 2, false});
  struct Case {
    const char* text;
    float proportional, fixed;
  };
  // Spacing goes between glyphs only: "012" is 3 + 5 + 8 plus two gaps of 2, or 20. With a line
  // break the widest line counts, so "10\n2" gives 10 and not 8. The empty glyph '3' and the
  // character '9', which the strip lacks, both measure 4 in the proportional font and the full 8
  // in the fixed one.
  for (const Case& c : {Case{"", 0, 0}, Case{"0", 3, 8}, Case{"012", 3 + 5 + 8 + 2 * 2, 8 * 3 + 2 * 2},
                        Case{"3", 4, 8}, Case{"10\n2", 5 + 3 + 2, 18}, Case{"9", 4, 8}}) {
    EXPECT_FLOAT_EQ(proportional.text_width(c.text), c.proportional) << c.text;
    EXPECT_FLOAT_EQ(fixed.text_width(c.text), c.fixed) << c.text;
  }
  // The scale applies to glyphs and spacing alike: 20 * 2 = 40. The height is three lines of 8 at
  // half size, or 12.
  EXPECT_FLOAT_EQ(proportional.text_width("012", 2), 40);
  EXPECT_FLOAT_EQ(proportional.text_height("0\n1\n2", 0.5f), 12);
}

TEST_F(FontTest, CentredTextIsDrawnAroundItsPoint) {
  const Font font(*images, digits(), FontSpec{U'0', 2, true});
  batcher->clear(kBlack);
  TextStyle style;
  style.halign = HAlign::Center;
  style.valign = VAlign::Middle;
  style.color = Color{255, 0, 0};
  batcher->draw_text(font, "01", 32, 24, style);  // 3 + 2 + 5 = 10 wide: x 27..36, y 20..27
  batcher->flush();
  const Pixels p = display->read_pixels();
  // The text starts at 32 - 10 / 2 = 27 and 24 - 8 / 2 = 20. Each glyph is drawn from its first
  // opaque column, so '0' fills x 27 to 29 although its frame has two clear columns on the left;
  // the gap is 30 and 31, and '1' fills 32 to 36. The last four probes lie one pixel outside each
  // edge.
  ExpectPixels(p, {
                      {27, 20, 255, 0, 0, 255},
                      {29, 27, 255, 0, 0, 255},
                      {30, 24, 0, 0, 0, 255},  // the spacing
                      {32, 24, 255, 0, 0, 255},
                      {36, 24, 255, 0, 0, 255},
                      {26, 24, 0, 0, 0, 255},
                      {37, 24, 0, 0, 0, 255},
                      {32, 19, 0, 0, 0, 255},
                      {32, 28, 0, 0, 0, 255},
                  });
}

TEST_F(FontTest, BuiltinFontDrawsReadableAscii) {
  const Font& font = batcher->default_font();
  EXPECT_EQ(font.line_height(), 8);
  EXPECT_FLOAT_EQ(font.text_width("I"), 3);  // the I of the 5 x 7 font has three columns
  EXPECT_GT(font.text_width("Hello"), font.text_width("Hi"));
  EXPECT_FLOAT_EQ(font.text_width("ab", 3), 3 * font.text_width("ab"));
  batcher->clear(kBlack);
  TextStyle style;
  style.xscale = style.yscale = 2;
  batcher->draw_text(font, "-", 0, 0, style);  // a bar in row 3 of 5 columns
  batcher->flush();
  const Pixels p = display->read_pixels();
  // At scale 2, row 3 covers y 6 and 7 and the five columns cover x 0 to 9. So (9, 7) is the far
  // corner of the bar, (1, 4) lies in the row above it and (11, 6) lies to its right.
  ExpectPixels(p, {
                      {1, 6, 255, 255, 255, 255},
                      {9, 7, 255, 255, 255, 255},
                      {1, 4, 0, 0, 0, 255},
                      {11, 6, 0, 0, 0, 255},
                  });
}

TEST_F(FontTest, ResourceFontsReadTheirMetadata) {
  const auto dir = std::filesystem::temp_directory_path() / ("gfx_fonts_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "fonts");
  images->set_data_dir(dir.string());
  std::string error;
  // Only frame 0 of the strip is saved, so the font has a single glyph, three columns wide, which
  // the metadata assigns to 'A'.
  ASSERT_TRUE(save_png((dir / "fonts/fnt_test.png").string(), images->read_frame(digits(), 0), &error));
  std::ofstream(dir / "fonts/fnt_test.json")
      << R"({"first": "A", "spacing": 1, "proportional": true, "frames": 1})";
  const auto font = Font::load_resource(*images, "fnt_test");
  ASSERT_TRUE(font);
  EXPECT_FLOAT_EQ(font->text_width("AA"), 3 + 1 + 3);

  std::ofstream(dir / "fonts/fnt_typo.json") << R"({"first": 65, "spacing": "wide", "proportional": 1})";
  std::filesystem::copy_file(dir / "fonts/fnt_test.png", dir / "fonts/fnt_typo.png");
  const auto typo = Font::load_resource(*images, "fnt_typo");
  ASSERT_TRUE(typo) << "mistyped fields take their defaults";
  EXPECT_EQ(typo->spacing(), 0);
  // Two spaces measuring 3 + 3 show the defaults: the first character is the space, widths are
  // proportional and the spacing is 0. A character outside the strip would measure 4, and a fixed
  // font would give 8 for each.
  EXPECT_FLOAT_EQ(typo->text_width("  "), 3 + 3);

  std::vector<nlohmann::json> misses;
  records::set_sink(records::Channel::Misses, [&](const nlohmann::json& j) { misses.push_back(j); });
  EXPECT_FALSE(Font::load_resource(*images, "fnt_absent"));
  // This path leads back to a font file that exists, so the load fails because of the form of the
  // name.
  EXPECT_FALSE(Font::load_resource(*images, "../fonts/fnt_test"));
  // The sink holds a reference to the local vector, so it has to be cleared before the test
  // returns.
  records::clear_sinks();
  ASSERT_EQ(misses.size(), 2u);
  EXPECT_EQ(misses[0]["kind"], "font");
  std::filesystem::remove_all(dir);
}

TEST(Utf8, DecodesAndReplacesMalformedBytes) {
  EXPECT_EQ(decode_utf8("a\xC3\xA9\xE2\x82\xAC"), U"a\u00E9\u20AC");
  // Four bytes make one code point, not a surrogate pair, in the 32-bit string.
  EXPECT_EQ(decode_utf8("\xF0\x9F\x90\xB6"), U"\U0001F436");
  // A lead byte with nothing after it becomes one replacement character.
  EXPECT_EQ(decode_utf8("\xC3"), U"\uFFFD");
  // E2 announces two continuation bytes, but 0x28 is not one. E2 alone is replaced, 0x28 is
  // decoded again as '(', and the stray A1 gets a replacement of its own.
  EXPECT_EQ(decode_utf8("\xE2\x28\xA1"), U"\uFFFD(\uFFFD");
}

}  // namespace
}  // namespace eng::gfx
