/*
 * Checks that the first line of a picture file becomes colour cells, and that bad input gives an
 * empty cell and a reason instead of a colour. Each test hands text to parse, then asks cell for a
 * picture, row and column. A wrong shape is reported through the cell asked for, while an overlong
 * line fails the whole parse.
 */
#include "games/pop_it/pictures.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// Twenty pictures of ten rows of ten cells, every cell of picture p holding p.
std::string good_file() {
  nlohmann::json doc = nlohmann::json::array();
  // The count-and-value constructor needs parentheses: braces would build the two-element array
  // [10, p] instead of ten copies.
  for (int p = 0; p < 20; ++p) doc.push_back(nlohmann::json(10, nlohmann::json(10, p)));
  // Without an indent dump writes no newline, so the whole document stays on the one line that is
  // read.
  return doc.dump();
}

TEST(PopitPictures, ReadsEveryCellOfAWellFormedFile) {
  auto pictures = PopitPictures::parse(good_file() + "\nthe rest of the file is never read {");
  ASSERT_TRUE(pictures.parsed());
  for (int p : {1, 12, 19})
    for (int i : {0, 9})
      for (int j : {0, 5, 9}) EXPECT_EQ(pictures.cell(p, i, j), p);
}

// A file from outside: every wrong shape is an unreadable cell with a reason, never a throw.
TEST(PopitPictures, WrongShapesAreUnreadableCells) {
  // Pictures count from 0, so most files open with an empty picture 0 and put the fault in picture
  // 1.
  struct Case {
    const char* file;
    int picture, row, col;
    const char* why;
  } cases[] = {
      {"not json at all", 1, 0, 0, "not JSON"},
      {R"({"1": []})", 1, 0, 0, "not an array"},
      {R"([[], "x"])", 1, 0, 0, "not an array of rows"},
      {R"([[], [[1, 2]]])", 1, 1, 0, "has no row"},
      {R"([[], [[1, 2]]])", 1, 0, 5, "has no column"},
      {R"([[], ["row"]])", 1, 0, 0, "not an array of colours"},
      {R"([[], [["red"]]])", 1, 0, 0, "not a whole colour number"},
      {R"([[], [[2.5]]])", 1, 0, 0, "not a whole colour number"},
      {R"([[], [[-1]]])", 1, 0, 0, "negative"},
      {R"([[], [[16777216]]])", 1, 0, 0, "above 16777215"},
      {R"([[], [[null, true]]])", 1, 0, 1, "not a whole colour number"},
      {R"([[]])", 7, 0, 0, "picture 7 is missing"},
      {R"([[]])", -1, 0, 0, "missing"},
  };
  for (auto& c : cases) {
    std::string why;
    auto pictures = PopitPictures::parse(c.file);
    EXPECT_EQ(pictures.cell(c.picture, c.row, c.col, &why), std::nullopt) << c.file;
    EXPECT_NE(why.find(c.why), std::string::npos) << c.file << ": " << why;
  }
  // Both ends of the colour range are accepted, next to the refused -1 and 16777216 above.
  auto edge = PopitPictures::parse(R"([[], [[0, 16777215]]])");
  EXPECT_EQ(edge.cell(1, 0, 0), 0);
  EXPECT_EQ(edge.cell(1, 0, 1), 16777215);
}

TEST(PopitPictures, AFirstLineOverTheCapIsNotRead) {
  std::string line = good_file();
  // Trailing spaces are valid JSON, so only the length can make this line fail.
  line += std::string(kPopitPicturesCap, ' ');
  auto pictures = PopitPictures::parse(line);
  EXPECT_FALSE(pictures.parsed());
  EXPECT_NE(pictures.error().find("longer than"), std::string::npos);
  EXPECT_EQ(pictures.cell(1, 0, 0), std::nullopt);
  // The same line cut down to fit, followed by anything, reads.
  EXPECT_TRUE(PopitPictures::parse(good_file() + "\n" + std::string(kPopitPicturesCap, 'x')).parsed());
}

}  // namespace
