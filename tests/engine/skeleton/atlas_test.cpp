/*
 * Atlas text is parsed into pages and named regions, and the tests check pixel boxes, the texture
 * coordinates derived from them and the error text for bad input. Parsing reports failure through
 * an empty result plus a message, so each test passes in an error string. The fixture files supply
 * the full atlases, while the small cases are written inline.
 */
#include <gtest/gtest.h>

#include "engine/skeleton/atlas.h"
#include "tests/engine/skeleton/support.h"

using eng::skeleton::Atlas;
using eng::skeleton::AtlasRegion;
using skeleton_test::read_fixture;

// The same page written in both header styles reads into the same regions.
TEST(Atlas, OldAndNewHeaderStylesAgree) {
  for (const char* file : {"hero.atlas", "hero38.atlas"}) {
    SCOPED_TRACE(file);
    std::string error;
    auto atlas = Atlas::parse(read_fixture(file), error);
    ASSERT_TRUE(atlas) << error;
    ASSERT_EQ(atlas->pages().size(), 1u);
    EXPECT_EQ(atlas->pages()[0].name, "hero.png");
    EXPECT_EQ(atlas->pages()[0].width, 64);
    EXPECT_EQ(atlas->pages()[0].height, 32);

    const AtlasRegion* head = atlas->find("head");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->x, 2);
    EXPECT_EQ(head->y, 4);
    EXPECT_EQ(head->width, 10);
    EXPECT_EQ(head->height, 6);
    EXPECT_EQ(head->offset_x, 1);
    EXPECT_EQ(head->offset_y, 2);
    EXPECT_EQ(head->original_width, 14);
    EXPECT_EQ(head->original_height, 10);
    // Edges are divided by the page size: v2 is (4 + 6) / 32, the bottom of the box.
    EXPECT_FLOAT_EQ(head->u, 2 / 64.0f);
    EXPECT_FLOAT_EQ(head->v2, 10 / 32.0f);

    const AtlasRegion* arm = atlas->find("arm");
    ASSERT_TRUE(arm);
    EXPECT_EQ(arm->degrees, 90);
    // A rotated region covers its height across the page and its width down it.
    EXPECT_FLOAT_EQ(arm->u2, 24 / 64.0f);
    EXPECT_FLOAT_EQ(arm->v2, 8 / 32.0f);
    // Without offsets the original size is the packed size.
    EXPECT_EQ(arm->original_width, 8);
    EXPECT_EQ(atlas->find("skin")->original_height, 16);
    EXPECT_EQ(atlas->find("missing"), nullptr);
  }
  // The two fixtures differ in this flag, so it is checked outside the shared loop.
  std::string error;
  EXPECT_TRUE(Atlas::parse(read_fixture("hero.atlas"), error)->pages()[0].pma);
  EXPECT_FALSE(Atlas::parse(read_fixture("hero38.atlas"), error)->pages()[0].pma);
}

TEST(Atlas, SeveralPagesAndLateSizes) {
  std::string error;
  // The blank line closes page a.png, so b.png starts a second page; it has no size line.
  auto atlas =
      Atlas::parse("a.png\nsize: 10,10\none\nbounds: 0,0,5,5\n\nb.png\ntwo\nbounds: 5,5,5,5\n", error);
  ASSERT_TRUE(atlas) << error;
  ASSERT_EQ(atlas->pages().size(), 2u);
  EXPECT_EQ(atlas->find("two")->page, 1);
  // Giving the size later fills in the coordinates of regions already parsed: the right edge 5 + 5
  // = 10 over 20 gives 0.5.
  atlas->set_page_size(1, 20, 40);
  EXPECT_FLOAT_EQ(atlas->find("two")->u2, 10 / 20.0f);
  EXPECT_FLOAT_EQ(atlas->find("two")->v2, 10 / 40.0f);
}

TEST(Atlas, MalformedTextIsRejectedWithTheLine) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"", "no pages"},
      {"size: 4,4\n", "line 1"},
      {"p.png\nsize: 4\n", "line 2: bad page size"},
      {"p.png\nsize: 4,4\nr\nbounds: 1,2,x,4\n", "line 4: bad bounds"},
      {"p.png\nr\nrotate: 45\n", "unsupported rotation"},
      {"p.png\nr\nxy: 1\n", "bad xy"},
      {"p.png\nr\nsize: -3, 4\n", "bad region size"},
  };
  // Messages are matched as substrings, with lines counted from 1. The same size key is a page
  // size before the first region name and a region size after one, hence the two different
  // messages.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    EXPECT_FALSE(Atlas::parse(c.text, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

TEST(Atlas, PageNamesMustStayInTheAtlasFolder) {
  struct Case {
    const char* name;
    bool safe;
  } cases[] = {
      {"hero.png", true},     {"pages/hero.png", true}, {"../hero.png", false}, {"a/../../b.png", false},
      {"/etc/passwd", false}, {"a\\b.png", false},      {"C:x.png", false},     {"", false},
      {"./a.png", false},     {"a//b.png", false},
  };
  // A subfolder passes, while parent steps, absolute paths, backslashes, drive prefixes and the
  // empty name are refused. So are "./a.png" and "a//b.png", though they would resolve inside the
  // folder.
  for (const Case& c : cases) EXPECT_EQ(eng::skeleton::is_safe_page_name(c.name), c.safe) << c.name;
}
