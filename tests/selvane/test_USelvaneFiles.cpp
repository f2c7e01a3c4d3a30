#include "USelvaneFiles.h"

#include "UnitMoleculeGraphic.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>

using namespace pardel;

namespace {

TStringList Lines(const std::string& Text) {
  TStringList list;
  list.SetText(Text);
  return list;
}

std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

// What the error that leaves f says: the reader's text, its cause and the line of the file it
// names (0 for none); line -1 when nothing leaves f.
struct TRefusal {
  std::string Text, Cause;
  int Line = -1;
};
TRefusal RefusalOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EFileError& e) {
    return {e.what(), e.Cause, e.Line};
  } catch (const std::exception& e) {
    return {e.what(), "", 0};
  }
  return {};
}

std::string ReadFile(const std::string& Name) {
  TStringList lines;
  lines.LoadFromFile(Name);
  return lines.Text();
}

TStringList ThreeRecords() {
  TStringList sdf;
  sdf.LoadFromFile(std::string(PARDEL_FIXTURES) + "/three.sdf");
  return sdf;
}

} // namespace

TEST(NameGuessing, MissingFilesAreNamedInOrder) {
  auto exists = [](const std::string& n) { return n == "/d/run.xml" || n == "/d/a.sdf"; };
  const struct {
    std::vector<std::string> names;
    const char* text;
  } cases[] = {
      {{"/d/run.xml", "", "", "/d/a.sdf"}, ""},
      {{"", "", "", ""}, ""},
      {{"/d/rnu.xml", "", "", "/d/a.sdf"}, "Unable to open file \"/d/rnu.xml\""},
      {{"/d/run.xml", "/d/runPrj.mat", "/d/runR.svm", "/d/b.sdf"},
       "Unable to open file \"/d/runPrj.mat\"\nUnable to open file \"/d/runR.svm\"\n"
       "Unable to open file \"/d/b.sdf\""},
  };
  for (const auto& c : cases) EXPECT_EQ(MissingFiles(c.names, exists), c.text);
}

TEST(NameGuessing, FromModelAndFromProjections) {
  const std::set<std::string> present{"/d/runR.svm", "/e/mapR.svm", "/e/mapPrj.mat",
                                      "/f.v2/gtmR.svm", "/g/xR.svm"};
  auto exists = [&](const std::string& n) { return present.count(n) > 0; };
  const struct {
    bool model;
    const char *chosen, *resp, *prj;
  } cases[] = {
      {true, "/d/run.xml", "/d/runR.svm", ""}, // only the names of existing files
      {true, "/e/map.xml", "/e/mapR.svm", "/e/mapPrj.mat"},
      {true, "/f.v2/gtm", "/f.v2/gtmR.svm", ""}, // a dot in the folder is no extension
      {true, "/d/other.xml", "", ""},
      {false, "/d/runPrj.mat", "/d/runR.svm", ""},
      {false, "/e/mapPrj.MAT", "/e/mapR.svm", ""},
      {false, "/g/xABC.mat", "/g/xR.svm", ""}, // the last three letters go, whatever they are
      {false, "/d/run.mat", "", ""},
  };
  for (const auto& c : cases) {
    const RGuessedNames g =
        c.model ? GuessFromModel(c.chosen, exists) : GuessFromProjections(c.chosen, exists);
    EXPECT_EQ(g.Resp, c.resp) << c.chosen;
    EXPECT_EQ(g.Prj, c.prj) << c.chosen;
  }
}

TEST(Responsibilities, LinesGoToRowsAndNodeSums) {
  TMatrix R;
  TVector sums;
  ReadResponsibilities(Lines("-12.5 3:0.75 7:0.25 8:0\n"
                             "?  3:0.5   8:0.5\n"
                             "-1.0,2:1,8:0\n"
                             "4.0 2:0.25 5:0.75 8:0\n"),
                       8, R, sums);
  ASSERT_EQ(R.High(), 4);
  ASSERT_EQ(R.ColHigh(), 8);
  EXPECT_EQ(R[1][3], 0.75);
  EXPECT_EQ(R[1][7], 0.25);
  EXPECT_EQ(R[1][1], 0.0);
  EXPECT_EQ(R[2][3], 0.5); // "?" is skipped like a log-likelihood
  EXPECT_EQ(R[2][8], 0.5);
  EXPECT_EQ(R[3][2], 1.0); // commas separate too
  EXPECT_EQ(R[4][5], 0.75);
  EXPECT_EQ(sums[2], 1.25);
  EXPECT_EQ(sums[3], 1.25);
  EXPECT_EQ(sums[8], 0.5);
  EXPECT_EQ(sums[1], 0.0);
}

TEST(Responsibilities, ASecondFileKeepsNothingOfTheFirst) {
  // The first file names every node on more lines; the second only some nodes of fewer.
  const TStringList first = Lines("-1 1:0.1 2:0.2 3:0.3 4:0.4 5:0.5\n"
                                  "-1 1:0.5 2:0.4 3:0.3 4:0.2 5:0.1\n"
                                  "-1 1:1 2:1 3:1 4:1 5:1\n");
  for (int K : {5, 4, 6}) {
    const std::string k = std::to_string(K);
    const TStringList second = Lines("-1 2:1 " + k + ":0\n? 1:0.5 " + k + ":0.5\n");
    TMatrix R, freshR;
    TVector sums, freshSums;
    ReadResponsibilities(first, 5, R, sums);
    ReadResponsibilities(second, K, R, sums);
    ReadResponsibilities(second, K, freshR, freshSums);
    ASSERT_EQ(R.High(), freshR.High()) << K;
    ASSERT_EQ(R.ColHigh(), freshR.ColHigh()) << K;
    ASSERT_EQ(sums.High(), freshSums.High()) << K;
    for (int i = 0; i <= R.High(); ++i)
      for (int k = 0; k <= R.ColHigh(); ++k) EXPECT_EQ(R[i][k], freshR[i][k]) << K << i << k;
    for (int k = 0; k <= sums.High(); ++k) EXPECT_EQ(sums[k], freshSums[k]) << K << k;
  }
}

// The writer starts each line with its row's label and lists the nodes in ascending order, each
// once, the last always node K. A line that breaks a rule is refused at its line, saying which.
TEST(Responsibilities, LinesNotAsTheWriterWritesThemAreRefusedAtTheirLine) {
  const std::string emptyLine =
      "The line is empty: a responsibility line starts with the label of its data row.";
  const std::string label =
      "where the label of its data row belongs (its log-likelihood or \"?\").";
  const std::string endsWithK =
      ": a responsibility line ends with node 4, the last node of the map.";
  const std::string pair = "The line holds the pair ";
  const struct {
    const char* text;
    std::string error, cause;
    int line;
  } cases[] = {
      {"-1 0:1 4:0", ENonExistingNodes,
       "This map has the nodes 1 to 4; the pair \"0:1\" names node 0.", 1},
      {"-1 5:1", ENonExistingNodes, "This map has the nodes 1 to 4; the pair \"5:1\" names node 5.",
       1},
      {"-1 -2:1 4:0", ENonExistingNodes,
       "This map has the nodes 1 to 4; the pair \"-2:1\" names node -2.", 1},
      {"-1 1:1 4:0\n? 2:1 4:0\n-2 4:1 5:1\n-1 1:1 4:0", ENonExistingNodes,
       "This map has the nodes 1 to 4; the pair \"5:1\" names node 5.", 3},
      // Run-time errors, each with its cause in words.
      {"-1 3 4:0", "List index (1) out of bounds",
       pair + "\"3\", which has no \":\" between its node and its value.", 1},
      {"-1 x:1 4:0", "\"x\" is an invalid integer",
       pair + "\"x:1\", which does not start with a node number.", 1},
      {"-1 3:0.5x 4:0", "\"0.5x\" is an invalid float",
       pair + "\"3:0.5x\", whose value is not a number.", 1},
      {"-1 3: 4:0", "\"\" is an invalid float", pair + "\"3:\", whose value is not a number.", 1},
      {"-1 1:1 4:0\n? 2:1 4:0\n-2 3:0,5 4:0", "List index (1) out of bounds",
       pair + "\"5\", which has no \":\" between its node and its value.",
       3}, // a decimal comma splits
      // A line without its label: it stood for a row of no nodes, or lost its first pair.
      {"-1 1:1 4:0\n\n? 2:1 4:0", emptyLine, "", 2},
      {"-1 1:1 4:0\n   ", emptyLine, "", 2},
      {"-1 1:1 4:0\n3:0.5 4:0.5", "The line starts with \"3:0.5\" " + label, "", 2},
      {"?  1:1 4:0\n 4:1", "The line starts with \"4:1\" " + label, "", 2},
      {",2:1 4:0", "The line starts with \"\" " + label, "", 1},
      // Nodes out of order or named twice: a classic map kept the last value, and counted both.
      {"-1 3:0.5 2:0.5 4:0", "Node 2 follows node 3: the nodes of a line ascend.", "", 1},
      {"-1 4:0 3:1", "Node 3 follows node 4: the nodes of a line ascend.", "", 1},
      {"-1 2:0.25 2:0.75 4:0", "Node 2 is named twice on the line.", "", 1},
      {"-1 1:1 4:0\n-2 4:0 4:0", "Node 4 is named twice on the line.", "", 2},
      // A line that does not end with node K: cut inside, or a label alone.
      {"-1 1:1 4:0\n-2 1:0.5 3:0.5", "The line ends with node 3" + endsWithK, "", 2},
      {"-1 1:1 4:0\n-2 1:0.5 3", "List index (1) out of bounds",
       pair + "\"3\", which has no \":\" between its node and its value.", 2},
      {"-1 1:1 4:0\n-2",
       "The line names no node: a responsibility line ends with node 4, the "
       "last node of the map.",
       "", 2},
      // No line ends with node K: the file of a smaller map, whose lines end with its own K.
      {"-1 1:0.5 3:0.5\n? 3:1",
       "No line of the file ends with node 4, the last node of this map: "
       "the file belongs to a smaller map (this line ends with node 3).",
       "", 1},
  };
  for (const auto& c : cases) {
    TMatrix R;
    TVector sums;
    const TRefusal r =
        RefusalOf([&] { ReadResponsibilities(Lines(c.text), 4, R, sums, "mapR.svm"); });
    EXPECT_EQ(r.Text, c.error) << c.text;
    EXPECT_EQ(r.Cause, c.cause) << c.text;
    EXPECT_EQ(r.Line, c.line) << c.text;
  }
  // Nothing of a refused line is stored; the lines before it stay.
  TMatrix R;
  TVector sums;
  EXPECT_THROW(ReadResponsibilities(Lines("-1 1:0.5 4:0.5\n-2 1:0.5 3:0.5"), 4, R, sums),
               EResponsibilityLine);
  EXPECT_EQ(R[1][1], 0.5);
  EXPECT_EQ(R[2][1], 0.0);
  EXPECT_EQ(sums[1], 0.5);
}

// The writer ends every line with a line end: a file whose last line has none was cut inside
// it, however whole that line looks.
TEST(Responsibilities, AFileCutInsideItsLastLineIsRefused) {
  const std::string cut = "looks cut short: its last line has no line end, which the writer "
                          "puts after every line.";
  const struct {
    const char* what;
    std::string text;
    int line; // 0: read
    int lines;
  } cases[] = {
      {"as written", "-1 1:1 4:0\n? 4:1\n", 0, 2},
      {"CR line ends", "-1 1:1 4:0\r? 4:1\r", 0, 2},
      {"empty", "", 0, 0},
      {"cut inside a value", "-1 1:1 4:0\n? 4:0.2", 2, 0},
      {"cut after a line's last value", "-1 1:1 4:0", 1, 0},
  };
  for (const auto& c : cases) {
    const std::string name = testing::TempDir() + "cutR.svm";
    { std::ofstream(name, std::ios::binary) << c.text; }
    const TRefusal r =
        RefusalOf([&] { EXPECT_EQ(LoadResponsibilityLines(name).Count(), c.lines); });
    EXPECT_EQ(r.Text, c.line == 0 ? "" : "The file \"" + name + "\" " + cut) << c.what;
    EXPECT_EQ(r.Line, c.line == 0 ? -1 : c.line) << c.what;
    std::remove(name.c_str());
  }
}

// Within the window's wrapper the same fault names the file and the line, and still says what
// kind of fault the reader met.
TEST(Responsibilities, AFaultNamesItsFileAndLineAndKeepsItsKind) {
  TMatrix R;
  TVector sums;
  try {
    ReadingFile("mapR.svm",
                [&] { ReadResponsibilities(Lines("-1 1:1 4:0\n-1 5:1"), 4, R, sums, "mapR.svm"); });
    ADD_FAILURE() << "no error";
  } catch (const EFileError& e) {
    EXPECT_EQ(ErrorText(e), std::string(ENonExistingNodes) +
                                "\nThis map has the nodes 1 to 4; the pair \"5:1\" names node "
                                "5.\nFile: mapR.svm, line 2");
    EXPECT_TRUE(CarriesError<ENodeError>(e));
  }
}

// A matrix of more rows than an array holds would be empty, and every record would show no
// node; the matrix of an earlier file does not stay either.
TEST(Responsibilities, MoreLinesThanAMatrixHoldsAreRefused) {
  TMatrix R;
  TVector sums;
  ReadResponsibilities(Lines("-1 1:1 4:0\n"), 4, R, sums);
  for (int lines : {32767, 32768}) {
    TStringList big;
    big.Lines.assign(static_cast<size_t>(lines), "-1 2:1 4:0");
    const std::string error = ErrorOf([&] { ReadResponsibilities(big, 4, R, sums); });
    if (lines == 32767) {
      EXPECT_EQ(error, "");
      EXPECT_EQ(R[32767][2], 1.0);
      continue;
    }
    EXPECT_EQ(error, "ERROR: number of lines (32768) over the maximum allowed (32767)");
    EXPECT_TRUE(R.Empty());
    EXPECT_TRUE(sums.Empty());
  }
}

// Found by fuzzing: a model of more nodes than a vector holds had its sums written past the
// empty sum vector.
TEST(Responsibilities, NodesBeyondAnArrayAreNotStored) {
  TMatrix R;
  TVector sums;
  ReadResponsibilities(Lines("9 90099:1\n2 5:+.8 90099:1\n"), 90099, R, sums);
  EXPECT_TRUE(R.Empty());
  EXPECT_TRUE(sums.Empty());
}

TEST(Responsibilities, NodeSumsScaleIntoUnitRange) {
  const struct {
    std::vector<double> sums, scaled;
  } cases[] = {
      {{2, 1, 0, 4}, {0.5, 0.25, 0, 1}},
      {{0, 0, 0}, {0, 0, 0}}, // no range: all stay 0
      {{-1, 1, 3}, {0, 0.5, 1}},
      {{-2, -1}, {0, 0.5}},
  };
  for (const auto& c : cases) {
    TVector v;
    DimVector(v, static_cast<int>(c.sums.size()));
    for (size_t k = 0; k < c.sums.size(); ++k) v[k + 1] = c.sums[k];
    ScaleNodeSums(v);
    for (size_t k = 0; k < c.sums.size(); ++k) EXPECT_DOUBLE_EQ(v[k + 1], c.scaled[k]) << k;
  }
}

TEST(Projections, RowsOfEveryBlockInOrder) {
  const std::string header = "*.*.*.*.*/ Proj \\*.*.*.*.*\n";
  const std::string footer = ".*.*.*.*.\\ Proj /.*.*.*.*.\n";
  std::vector<RBubble> all;
  ReadProjections(Lines(header + "0.5,-0.25\n-1.00000, 1.00000\n" + footer), 0.03, all,
                  "mapPrj.mat");
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].X, 0.5);
  EXPECT_EQ(all[0].Y, -0.25);
  EXPECT_EQ(all[1].X, -1.0);
  EXPECT_EQ(all[1].Y, 1.0);
  EXPECT_EQ(all[1].Radius, 0.03);
  EXPECT_EQ(all[1].Color, 0x000000u);
  std::vector<RBubble> none;
  ReadProjections(Lines(header + footer), 0.03, none, "mapPrj.mat");
  EXPECT_TRUE(none.empty());
  // Editors and scripts leave blanks at line ends and blank lines after the last footer.
  std::vector<RBubble> edited;
  ReadProjections(Lines("*.*.*.*.*/ Proj \\*.*.*.*.* \n1,2 \n.*.*.*.*.\\ Proj /.*.*.*.*.  \n\n \n"),
                  0.03, edited, "mapPrj.mat");
  ASSERT_EQ(edited.size(), 1u);
  EXPECT_EQ(edited[0].Y, 2.0);
  // A projection in blocks appends one block per block; an empty block adds no row.
  std::vector<RBubble> blocks;
  ReadProjections(
      Lines(header + "1,2\n3,4\n" + footer + header + footer + header + "5,6\n" + footer), 0.03,
      blocks, "mapPrj.mat");
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[1].Y, 4.0);
  EXPECT_EQ(blocks[2].X, 5.0);
}

// A file cut short, or without its header, is refused before any row is taken; a bad row, or a
// header or footer out of place, names its line after the rows before it.
TEST(Projections, DamagedFilesSayWhatAndWhere) {
  const std::string header = "*.*.*.*.*/ Proj \\*.*.*.*.*\n";
  const std::string footer = ".*.*.*.*.\\ Proj /.*.*.*.*.\n";
  const std::string cutShort = "The file \"mapPrj.mat\" looks cut short: its last line is not "
                               "the footer of a named block.";
  const auto noHeader = [](const std::string& First) {
    return "The file \"mapPrj.mat\" is not a named matrix block: its first line, \"" + First +
           "\", is not a block's header.";
  };
  const std::string noFooter =
      "The named block before this header looks cut short: it has no footer.";
  const std::string notHeader =
      "The line after the footer of a named block is not the header of the next block.";
  const std::string twoValues = "A projection row holds two values (x and y); this one has ";
  const struct {
    std::string text;
    std::string error, cause;
    int line;
    size_t points; // taken before the error
  } cases[] = {
      {header + "0.5,-0.25\n-1,1\n", cutShort, "", 3, 0},         // cut after a row
      {header + "0.5,-0.25\n-1,0.12", cutShort, "", 3, 0},        // inside a row
      {header + "0.5,-0.25\n.*.*.*.*.\\ Pr", cutShort, "", 3, 0}, // inside the footer
      {header, cutShort, "", 1, 0},
      {"", cutShort, "", 0, 0},
      {header + "1,2\n\n  \n", cutShort, "", 2, 0}, // blank lines after a row are no footer
      // Run-time errors, each with its cause in words.
      {header + "0.5;1\n" + footer, "List index (1) out of bounds", twoValues + "1.", 2, 0},
      {header + "0,5\n1,a\n" + footer, "\"a\" is an invalid float",
       "The y of the row is not a number.", 3, 1},
      {header + "0,5\nb,1\n" + footer, "\"b\" is an invalid float",
       "The x of the row is not a number.", 3, 1},
      // Without its header the first row was taken as one, unread: 2 rows gave 1 point.
      {"0.5,-0.25\n-1,1\n" + footer, noHeader("0.5,-0.25"), "", 1, 0},
      {footer, noHeader(footer.substr(0, footer.size() - 1)), "", 1, 0},
      // The responsibility file picked for the projections: another kind of file, not one cut
      // short.
      {"-1.5 1:0.2 5:0.8 9:0\n? 9:1\n", noHeader("-1.5 1:0.2 5:0.8 9:0"), "", 1, 0},
      // A row of 3D coordinates is no projection.
      {header + "0,5\n1,2,3\n" + footer, twoValues + "3.", "", 3, 1},
      // Between blocks: a block that lost its footer, rows or a blank line outside any block.
      {header + "1,2\n" + footer + header + "3,4\n" + header + "5,6\n" + footer, noFooter, "", 6,
       2},
      {header + "1,2\n" + footer + "3,4\n" + header + "5,6\n" + footer, notHeader, "", 4, 1},
      {header + "1,2\n" + footer + "\n" + header + "5,6\n" + footer, notHeader, "", 4, 1},
      {header + "1,2\n" + footer + footer, notHeader, "", 4, 1},
  };
  for (const auto& c : cases) {
    std::vector<RBubble> points;
    const TRefusal r =
        RefusalOf([&] { ReadProjections(Lines(c.text), 0.03, points, "mapPrj.mat"); });
    EXPECT_EQ(r.Text, c.error) << c.text;
    EXPECT_EQ(r.Cause, c.cause) << c.text;
    EXPECT_EQ(r.Line, c.line) << c.text;
    EXPECT_EQ(points.size(), c.points) << c.text;
  }
}

TEST(Sdf, RecordStartsAndRecordLines) {
  const TStringList sdf = ThreeRecords();
  const std::vector<int32_t> starts = FindRecordStarts(sdf);
  ASSERT_EQ(starts.size(), 4u);
  EXPECT_EQ(starts[0], 0);
  EXPECT_EQ(sdf[starts[1] - 1], "$$$$");
  EXPECT_EQ(starts[3], sdf.Count());
  const TStringList second = RecordLines(sdf, starts, 1);
  EXPECT_EQ(second[0], "acetic acid");
  EXPECT_EQ(second.Lines.back(), "$$$$");
  EXPECT_EQ(ErrorOf([&] { RecordLines(sdf, starts, 3); }), "List index (4) out of bounds");
  EXPECT_EQ(ErrorOf([&] { RecordLines(sdf, starts, -1); }), "List index (-1) out of bounds");
  // A file without "$$$$" holds no record.
  const TStringList none = Lines("x\nM  END\n");
  EXPECT_EQ(ErrorOf([&] { RecordLines(none, FindRecordStarts(none), 0); }),
            "List index (1) out of bounds");
}

// The molecule reader's refusal of a record names the file's line that is wrong, not the
// record's first line: the line of the field, or where a record too short for its counts ends.
TEST(Sdf, ARecordFaultIsAtItsLineOfTheFile) {
  const struct {
    const char* what;
    int line;       // of the file, from 1
    const char* by; // its damaged text
  } cases[] = {
      {"counts line", 21, "  x  3  0"},
      {"atom line", 24, "    2.5x81    0.0000    0.0000 O"},
      {"bond line", 27, "  2  x  1  0  0  0  0"},
      {"bond line after the block", 29, "  3  4  1  0  0  0  0"},
  };
  for (const auto& c : cases) {
    TStringList sdf = ThreeRecords();
    sdf[c.line - 1] = c.by;
    const std::vector<int32_t> starts = FindRecordStarts(sdf);
    TMoleculeGraphic mol;
    try {
      mol.LoadSDF(RecordLines(sdf, starts, 1));
      ADD_FAILURE() << c.what;
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(RecordFaultLine(starts, 1, e), c.line) << c.what;
    }
  }
  // A record without the lines of its counts ends at its "$$$$" line.
  const TStringList shortRecord = Lines("a\n$$$$\nb\n\n\n  0  0\nM  END\n$$$$\n");
  const std::vector<int32_t> starts = FindRecordStarts(shortRecord);
  TMoleculeGraphic mol;
  try {
    mol.LoadSDF(RecordLines(shortRecord, starts, 0));
    ADD_FAILURE() << "read";
  } catch (const EListError& e) {
    EXPECT_EQ(RecordFaultLine(starts, 0, e), 2);
  }
}

TEST(Sdf, AnIncompleteLastRecord) {
  const std::string whole = ReadFile(PARDEL_FIXTURES "/three.sdf");
  const size_t third = whole.find("methylamine");
  const struct {
    std::string text;
    int record; // 0: the file ends with a whole record
  } cases[] = {
      {whole, 0},
      {whole + "\n  \n", 0}, // blank lines after the last record
      {"", 0},
      {whole.substr(0, whole.find("    1.2990", third) + 4), 3}, // inside an atom line
      {whole.substr(0, whole.find("M  END", third)), 3},         // after the bond block
      {whole.substr(0, whole.find("$$$$", third)), 3},           // before its "$$$$"
      {whole.substr(0, 20), 1},
  };
  for (const auto& c : cases) {
    const TStringList sdf = Lines(c.text);
    EXPECT_EQ(IncompleteRecord(sdf, FindRecordStarts(sdf)), c.record) << c.text;
  }
}

TEST(Sdf, DataFieldNames) {
  const struct {
    const char* line;
    bool header;
    const char* name;
  } cases[] = {
      {">  <MW>", true, "MW"},
      {">  <ACTIVITY>  (1)", true, "ACTIVITY"}, // the usual form with a record number
      {"> <ID> (1)", true, "ID"},
      {"> 25 <ID>", true, "ID"},
      {">  <NAME", true, "NAME"},
      {">  <>", true, ""},
      {"> no name", false, ""},
      {" >  <MW>", false, ""},
      {"$$$$", false, ""},
  };
  for (const auto& c : cases) {
    std::string name;
    EXPECT_EQ(DataFieldName(c.line, name), c.header) << c.line;
    if (c.header) {
      EXPECT_EQ(name, c.name) << c.line;
    }
  }
  const std::vector<std::string> names = CollectFieldNames(ThreeRecords());
  EXPECT_EQ(names, (std::vector<std::string>{"ACTIVITY", "ID", "NOTE"}));
  EXPECT_EQ(CollectFieldNames(Lines(">  <mw>\nx\n>  <MW>\ny\n>  <Id>\n1\n")),
            (std::vector<std::string>{"Id", "mw"})); // case-insensitive, first spelling kept
}

TEST(Sdf, FieldValuesPerRecord) {
  const TStringList sdf = ThreeRecords();
  const size_t entries = FindRecordStarts(sdf).size();
  const struct {
    const char* field;
    std::vector<std::string> values, perRecord;
  } cases[] = {
      {"ID", {"a", "B", "C"}, {"", "B", "a", "C"}},             // ranked case-insensitively
      {"ACTIVITY", {"10", "100", "9"}, {"", "10", "9", "100"}}, // ranked as text
      {"NOTE", {"basic"}, {"", "", "", "basic"}},
      {"id", {}, {"", "", "", ""}}, // the name must match exactly
  };
  for (const auto& c : cases) {
    const RFieldValues v = CollectFieldValues(sdf, c.field, entries);
    EXPECT_EQ(v.Values, c.values) << c.field;
    EXPECT_EQ(v.RecordValue, c.perRecord) << c.field;
  }
  // A header after the last "$$$$" enters the values but no record; one on the last line has
  // no value line.
  const TStringList tail = Lines("m\n>  <P>\nx\n$$$$\n>  <P>\ny\n");
  const RFieldValues t = CollectFieldValues(tail, "P", FindRecordStarts(tail).size());
  EXPECT_EQ(t.Values, (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(t.RecordValue, (std::vector<std::string>{"", "x"}));
  EXPECT_EQ(ErrorOf([] { CollectFieldValues(Lines("m\n$$$$\n>  <P>"), "P", 2); }),
            "List index (3) out of bounds");
}

TEST(Sdf, RankOfValues) {
  const std::vector<std::string> sorted = SortedUnique({"B", "a", "C", "b", "A"});
  EXPECT_EQ(sorted, (std::vector<std::string>{"a", "B", "C"}));
  EXPECT_EQ(RankOf(sorted, "A"), 1);
  EXPECT_EQ(RankOf(sorted, "b"), 2);
  EXPECT_EQ(RankOf(sorted, "C"), 3);
  EXPECT_EQ(RankOf(sorted, ""), 0);
  EXPECT_EQ(RankOf(sorted, "D"), 0);
  EXPECT_EQ(RankOf({}, "a"), 0);
}
