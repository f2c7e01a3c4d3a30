#include "uCoordinates.h"

#include "OmbrelTestFiles.h"
#include "ulinalg.h"
#include "ustrlist.h"

#include <gtest/gtest.h>

using namespace pardel;

namespace {

const std::string Header = "*.*.*.*.*/ Z3D \\*.*.*.*.*\n";
const std::string Footer = ".*.*.*.*.\\ Z3D /.*.*.*.*.";

} // namespace

TEST(ReadCoordinateRows, RowsBetweenHeaderAndFooter) {
  const std::vector<T3DPoint> rows = ReadCoordinateRows(Fixture("Z3D.mat"));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].x, -3.0);
  EXPECT_EQ(rows[1].y, 2.0);
  EXPECT_EQ(rows[2].x, 3.0);
  // Header and footer may carry any name.
  const std::vector<T3DPoint> plain = ReadCoordinateRows(ScratchFile(
      "plain.mat", "*.*.*.*.*/ P \\*.*.*.*.*\n1 2 3\r\n4,5,6\n.*.*.*.*.\\ Q /.*.*.*.*."));
  ASSERT_EQ(plain.size(), 2u);
  EXPECT_EQ(plain[1].z, 6.0);
  EXPECT_TRUE(ReadCoordinateRows(ScratchFile("none.mat", Header + Footer + "\n")).empty());
  // Editors and scripts leave blanks at line ends and blank lines after the last footer.
  const std::vector<T3DPoint> edited = ReadCoordinateRows(ScratchFile(
      "edited.mat", "*.*.*.*.*/ Z3D \\*.*.*.*.*  \n1,2,3  \n" + Footer + " \t\n\n  \n"));
  ASSERT_EQ(edited.size(), 1u);
  EXPECT_EQ(edited[0].z, 3.0);
  // A projection in blocks appends one block per block: the rows of all of them, in order.
  const std::vector<T3DPoint> blocks = ReadCoordinateRows(
      ScratchFile("blocks.mat", Header + "1,2,3\n" + Footer + "\n" + Header + Footer + "\n" +
                                    Header + "4,5,6\n7,8,9\n" + Footer + "\n"));
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[1].x, 4.0);
  EXPECT_EQ(blocks[2].z, 9.0);
}

// Every refusal names the file, the line where it is known and keeps the run-time error's
// kind; a bare list index gets its cause in words.
TEST(ReadCoordinateRows, DamagedFilesNameTheirFileLineAndKind) {
  const std::string cutShort = "looks cut short", noHeader = "does not start";
  const struct {
    const char* name;
    std::string text;
    std::string error; // cutShort, noHeader: the file named as cut short, as without a header
    const char* cause;
    int line;
    bool (*kind)(const EFileError&);
  } cases[] = {
      {"short.mat", Header + "1.0,2.0\n" + Footer, "List index (2) out of bounds",
       "A row needs three values (x, y and z); this one has 2.", 2, CarriesError<EListError>},
      {"empty_line.mat", Header + "1,2,3\n\n" + Footer, "List index (0) out of bounds",
       "A row needs three values (x, y and z); this one has 0.", 3, CarriesError<EListError>},
      {"letters.mat", Header + "1,2,3\n1.0,two,3.0\n" + Footer, "\"two\" is an invalid float",
       "The y of the row is not a number.", 3, CarriesError<EConvertError>},
      // Two commas bound an empty field: no column shifts into the place of a lost one.
      {"two_commas.mat", Header + "1,,2,3\n" + Footer, "\"\" is an invalid float",
       "The y of the row is not a number.", 2, CarriesError<EConvertError>},
      // Blank lines after the footer hold nothing, but a row lost before them is still missed.
      {"cut_then_blank.mat", Header + "1,2,3\n4,5,6\n\n \n", cutShort, "", 3,
       CarriesError<ECutShort>},
      // Cut short: the last line, taken unread as the footer, hid the rows lost.
      {"cut_in_row.mat", Header + "1,2,3\n4,5", cutShort, "", 3, CarriesError<ECutShort>},
      {"cut_in_value.mat", Header + "1,2,3\n4,5,6.1", cutShort, "", 3, CarriesError<ECutShort>},
      {"cut_after_row.mat", Header + "1,2,3\n4,5,6\n", cutShort, "", 3, CarriesError<ECutShort>},
      {"cut_in_footer.mat", Header + "1,2,3\n" + Footer.substr(0, 14), cutShort, "", 3,
       CarriesError<ECutShort>},
      {"header_only.mat", Header, cutShort, "", 1, CarriesError<ECutShort>},
      // Without its header the first row was taken as one, unread: 2 rows gave 1 point.
      {"no_header.mat", "1,2,3\n4,5,6\n" + Footer, noHeader, "", 1, CarriesError<EBlockLayout>},
      {"footer_only.mat", Footer, noHeader, "", 1, CarriesError<EBlockLayout>},
      // A file of another kind, whole: no block's header, and so not cut short either.
      {"mapR.svm", "-1.5 1:0.2 5:0.8 9:0\n? 9:1\n", noHeader, "", 1, CarriesError<EBlockLayout>},
      // A row of more values is no 3D point: a file of another block (WPhi.mat) picked.
      {"four_values.mat", Header + "1,2,3\n1,2,3,4\n" + Footer,
       "A row holds three values (x, y and z); this one has 4.", "", 3, CarriesError<EBlockLayout>},
      {"empty.mat", "", cutShort, "", 0, CarriesError<ECutShort>},
      // Between blocks: a block that lost its footer, rows or a blank line outside any block.
      {"no_footer.mat", Header + "1,2,3\n" + Header + "4,5,6\n" + Footer,
       "The named block before this header looks cut short: it has no footer.", "", 3,
       CarriesError<ECutShort>},
      {"row_outside.mat", Header + "1,2,3\n" + Footer + "\n4,5,6\n" + Header + Footer,
       "The line after the footer of a named block is not the header of the next block.", "", 4,
       CarriesError<EBlockLayout>},
      {"blank_between.mat", Header + Footer + "\n\n" + Header + "4,5,6\n" + Footer,
       "The line after the footer of a named block is not the header of the next block.", "", 3,
       CarriesError<EBlockLayout>},
  };
  for (const auto& c : cases) {
    const std::string file = ScratchFile(c.name, c.text);
    const TReadError e = ReadErrorOf([&] { ReadCoordinateRows(file); }, c.kind);
    const std::string named =
        c.error == cutShort
            ? "The file \"" + file +
                  "\" looks cut short: its last line is not the footer of a named block."
            : "The file \"" + file + "\" is not a named matrix block: its first line, \"" +
                  c.text.substr(0, c.text.find('\n')) + "\", is not a block's header.";
    EXPECT_EQ(e.Text, c.error == cutShort || c.error == noHeader ? named : c.error) << c.name;
    EXPECT_EQ(e.Cause, c.cause) << c.name;
    EXPECT_EQ(e.File, file) << c.name;
    EXPECT_EQ(e.Line, c.line) << c.name;
    EXPECT_TRUE(e.KindKept) << c.name;
  }
  const TReadError missing =
      ReadErrorOf([] { ReadCoordinateRows("/nonexistent/Z3D.mat"); }, CarriesError<EFOpenError>);
  EXPECT_EQ(missing.Text, "Unable to open file \"/nonexistent/Z3D.mat\"");
  EXPECT_EQ(missing.File, "/nonexistent/Z3D.mat");
  EXPECT_EQ(missing.Line, 0);
  EXPECT_TRUE(missing.KindKept);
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
