#include "uCoordinates.h"

#include "OmbrelTestFiles.h"

#include <gtest/gtest.h>

using namespace pardel;

TEST(ReadCoordinateRows, RowsBetweenHeaderAndFooter) {
  const std::vector<T3DPoint> rows = ReadCoordinateRows(Fixture("Z3D.mat"));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].x, -3.0);
  EXPECT_EQ(rows[1].y, 2.0);
  EXPECT_EQ(rows[2].x, 3.0);
  // The header and footer are skipped unread, whatever they say; fields after z are ignored.
  const std::vector<T3DPoint> plain =
      ReadCoordinateRows(ScratchFile("plain.mat", "header\n1 2 3 4\r\n4,5,6\nfooter"));
  ASSERT_EQ(plain.size(), 2u);
  EXPECT_EQ(plain[1].z, 6.0);
  EXPECT_TRUE(ReadCoordinateRows(ScratchFile("one.mat", "header only\n")).empty());
}

TEST(ReadCoordinateRows, BadFilesRaiseTheRunTimeError) {
  const struct {
    const char* name;
    const char* text;
    const char* error;
  } cases[] = {
      {"short.mat", "h\n1.0,2.0\nf\n", "List index (2) out of bounds"},
      {"empty_line.mat", "h\n\nf\n", "List index (0) out of bounds"},
      {"letters.mat", "h\n1.0,two,3.0\nf\n", "\"two\" is an invalid float"},
      // Two commas bound an empty field: no column shifts into the place of a lost one.
      {"two_commas.mat", "h\n1,,2,3\nf\n", "\"\" is an invalid float"},
      // An empty last line makes the footer a data line.
      {"trailing.mat", "h\n1,2,3\n.*.*.*.*.\\ Z3D /.*.*.*.*.\n\n",
       "\".*.*.*.*.\\\" is an invalid float"},
  };
  for (const auto& c : cases) {
    try {
      ReadCoordinateRows(ScratchFile(c.name, c.text));
      ADD_FAILURE() << c.name;
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), c.error) << c.name;
    }
  }
  try {
    ReadCoordinateRows("/nonexistent/Z3D.mat");
    ADD_FAILURE();
  } catch (const EFOpenError& e) {
    EXPECT_STREQ(e.what(), "Unable to open file \"/nonexistent/Z3D.mat\"");
  }
}

TEST(TBoundingBox, OneBoxNormalisesEveryAxisIntoMinusOneToOne) {
  TBoundingBox box;
  EXPECT_TRUE(box.Empty());
  // Data items span x from -3 to 5, nodes from -1 to 9: one box, -3..9.
  for (double x : {-3.0, 5.0, -1.0, 9.0}) box.Grow({x, x * 2, 7});
  EXPECT_EQ(box.Min().x, -3.0);
  EXPECT_EQ(box.Max().x, 9.0);
  const struct {
    double x;
    float expected;
  } cases[] = {{3, 0.0f}, {-3, -1.0f}, {9, 1.0f}, {0, -0.5f}};
  for (const auto& c : cases) EXPECT_EQ(box.Normalize({c.x, 0, 7})[0], c.expected) << c.x;
  EXPECT_EQ(box.Normalize({0, 6, 7})[1], 0.0f);
  // z has no range: its centre, not 0/0.
  EXPECT_EQ(box.Normalize({0, 0, 7})[2], 0.0f);
}
