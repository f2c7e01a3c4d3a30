/*
 * Tests that ScanLatentSamples turns the lines of a model file into (x, y) latent samples read
 * between the LatentSamples start and end tags, and that ReadLatentSamples does the same from a
 * file on disk. Lines builds the string list the scanner takes, and Pairs reduces its result to
 * plain pairs, so each case can compare against a brace list. The error table runs each scan
 * through ReadErrorOf and checks the message, the cause, the file name, the line counted from 1,
 * and the error's kind.
 */
#include "uLatentSamples.h"

#include "OmbrelTestFiles.h"

#include <gtest/gtest.h>

using namespace pardel;

namespace {

// Moves the given strings into the list's Lines, one string per line, so that a case can spell out
// a file line by line.
TStringList Lines(std::vector<std::string> L) {
  TStringList list;
  list.Lines = std::move(L);
  return list;
}

// Keeps only x and y of each sample, in order, so that std::pair equality can compare a whole
// result at once.
std::vector<std::pair<double, double>> Pairs(const std::vector<TLatentSample>& S) {
  std::vector<std::pair<double, double>> p;
  for (const TLatentSample& s : S) p.emplace_back(s.x, s.y);
  return p;
}

} // namespace

// Values split on commas or on blanks, as in "3 4". Blank lines and leading blanks are passed
// over. Text inside XML comments and processing instructions is dropped, even when it holds a
// whole LatentSamples element, so the commented element neither adds samples nor counts as a
// second element.
TEST(ScanLatentSamples, Table) {
  using P = std::vector<std::pair<double, double>>;
  const struct {
    const char* what;
    std::vector<std::string> lines;
    P samples;
  } cases[] = {
      {"as written",
       {"<GTM>", "  <LatentSamples>-1.00000,0.50000", "1.00000,-0.50000", "</LatentSamples>"},
       {{-1, 0.5}, {1, -0.5}}},
      {"both tags on one line", {"  <LatentSamples>1,2</LatentSamples>"}, {{1, 2}}},
      {"blanks before the end tag",
       {"<LatentSamples>1,2", "3 4", "  ", "  </LatentSamples>"},
       {{1, 2}, {3, 4}}},
      // The model reader reads a line end, and blank lines, after the start tag.
      {"a line end after the start tag",
       {"<GTM>", "  <LatentSamples>", "1,2", "3,4", "</LatentSamples>"},
       {{1, 2}, {3, 4}}},
      {"blank lines after the start tag",
       {"  <LatentSamples>  ", "", "  1,2", "</LatentSamples>"},
       {{1, 2}}},
      // A user's notes, as the XML reader of the map builder skips them.
      {"comments and processing instructions",
       {"<?xml version=\"1.0\"?>", "<!-- <LatentSamples>9,9</LatentSamples> -->",
        "<LatentSamples>1,2", "  <!-- node 2", "  follows -->", "3,<?x?>4 <!-- y -->",
        "</LatentSamples>"},
       {{1, 2}, {3, 4}}},
  };
  // The file name is not checked in this test; only the error test reads it back.
  for (const auto& c : cases)
    EXPECT_EQ(Pairs(ScanLatentSamples(Lines(c.lines), "m.xml")), c.samples) << c.what;
}

TEST(ScanLatentSamples, ErrorsEndTheScanNamingFileAndLine) {
  const struct {
    const char* what;
    std::vector<std::string> lines;
    const char* error;
    const char* cause;
    int line;
    // Predicate made by CarriesError, against which ReadErrorOf checks the kind of the thrown
    // error.
    bool (*kind)(const EFileError&);
  } cases[] = {
      // No end tag: the scan stops at the end of the lines with the list error, not past them,
      // at the last line, where the model was cut short.
      {"no end tag",
       {"<LatentSamples>1,2", "3,4"},
       "List index (2) out of bounds",
       "No line of the file holds \"</LatentSamples>\".",
       2,
       CarriesError<EListError>},
      {"cut inside a row",
       {"<GTM>", "  <LatentSamples>1,2", "3,4", "5,"},
       "List index (4) out of bounds",
       "No line of the file holds \"</LatentSamples>\".",
       4,
       CarriesError<EListError>},
      {"a sample that is no number",
       {"<GTM>", "  <LatentSamples>1,2", "1,x", "</LatentSamples>"},
       "\"x\" is an invalid float",
       "The y of row 2 of the element LatentSamples is not a number.",
       3,
       CarriesError<EConvertError>},
      {"an element without rows",
       {"<GTM>", "  <LatentSamples>", "  ", "  </LatentSamples>", "</GTM>"},
       "ERROR: the XML element LatentSamples holds no values.",
       "",
       2,
       CarriesError<ESampleLayout>},
      {"both tags on one line, nothing between",
       {"<GTM>", "  <LatentSamples></LatentSamples>", "</GTM>"},
       "ERROR: the XML element LatentSamples holds no values.",
       "",
       2,
       CarriesError<ESampleLayout>},
      // Each of these was read as a map of other nodes: the later element, a node at the
      // origin, no nodes.
      {"a second start tag",
       {"<LatentSamples>1,1", "<LatentSamples>2,2", "3 3", "</LatentSamples>"},
       "The model file holds a second LatentSamples element.",
       "",
       2,
       CarriesError<ESampleLayout>},
      {"a second element",
       {"<LatentSamples>1,2", "</LatentSamples>", "<LatentSamples>3,4", "</LatentSamples>"},
       "The model file holds a second LatentSamples element.",
       "",
       3,
       CarriesError<ESampleLayout>},
      {"a row of one value",
       {"<LatentSamples>1,2", "1", "</LatentSamples>"},
       "List index (1) out of bounds",
       "Row 2 of the element LatentSamples holds 1 of its 2 values.",
       2,
       CarriesError<EListError>},
      {"an empty row",
       {"<LatentSamples>1,2", "", "4,5", "</LatentSamples>"},
       "List index (0) out of bounds",
       "Row 2 of the element LatentSamples holds 0 of its 2 values.",
       2,
       CarriesError<EListError>},
      {"a row of three values",
       {"<LatentSamples>1,2", "1,2,3", "</LatentSamples>"},
       "Row 2 of the element LatentSamples holds 3 values, more than its 2.",
       "",
       2,
       CarriesError<ESampleLayout>},
      {"an empty field between two commas",
       {"<LatentSamples>1,,2", "</LatentSamples>"},
       "\"\" is an invalid float",
       "The y of row 1 of the element LatentSamples is not a number.",
       1,
       CarriesError<EConvertError>},
      {"no start tag before the end tag",
       {"1,2", "</LatentSamples>", "<LatentSamples>3,4"},
       "No line of the file holds \"<LatentSamples>\" before its \"</LatentSamples>\".",
       "",
       2,
       CarriesError<ESampleLayout>},
      {"the end tag before the start tag on one line",
       {"<GTM>", "  </LatentSamples><LatentSamples>1,2", "</GTM>"},
       "No line of the file holds \"<LatentSamples>\" before its \"</LatentSamples>\".",
       "",
       2,
       CarriesError<ESampleLayout>},
      {"a model without the element",
       {"<GTM>", "  <LatentTraits>0,0", "</LatentTraits>", "</GTM>"},
       "The model file has no element LatentSamples before the end of its root element GTM.",
       "",
       4,
       CarriesError<ESampleLayout>},
      // A model without the element, with another model after it: its nodes were drawn.
      {"the element only after the root's end",
       {"<GTM>", "  <LatentTraits>0,0", "</LatentTraits>", "</GTM>", "<GTM>",
        "  <LatentSamples>1,2", "</LatentSamples>", "</GTM>"},
       "The model file has no element LatentSamples before the end of its root element GTM.",
       "",
       4,
       CarriesError<ESampleLayout>},
      {"a model cut short without the element",
       {"<GTM>", "  <LatentTraits>0,0", "</LatentTraits>"},
       "List index (3) out of bounds",
       "The model file has no element LatentSamples.",
       3,
       CarriesError<EListError>},
      {"a row of three values after rows held by comments",
       {"<LatentSamples>1,2", "<!-- a -->", "3,4 <!-- b -->", "5,6,7", "</LatentSamples>"},
       "Row 3 of the element LatentSamples holds 3 values, more than its 2.",
       "",
       4,
       CarriesError<ESampleLayout>},
  };
  // Whatever the message, every case must name m.xml and keep the kind its predicate expects.
  for (const auto& c : cases) {
    const TReadError e = ReadErrorOf([&] { ScanLatentSamples(Lines(c.lines), "m.xml"); }, c.kind);
    EXPECT_EQ(e.Text, c.error) << c.what;
    EXPECT_EQ(e.Cause, c.cause) << c.what;
    EXPECT_EQ(e.File, "m.xml") << c.what;
    EXPECT_EQ(e.Line, c.line) << c.what;
    EXPECT_TRUE(e.KindKept) << c.what;
  }
  // A missing file is refused by ReadLatentSamples when it opens the file, before any scan, with
  // the open error's kind and the path exactly as given.
  const TReadError missing =
      ReadErrorOf([] { ReadLatentSamples("/nonexistent/m.xml"); }, CarriesError<EFOpenError>);
  EXPECT_EQ(missing.Text, "Unable to open file \"/nonexistent/m.xml\"");
  EXPECT_EQ(missing.File, "/nonexistent/m.xml");
  EXPECT_TRUE(missing.KindKept);
}

// The fixture's nine samples run from (-1, -1) to (1, 1), and index 4, the middle of nine, is the
// origin, as in a 3 by 3 grid.
TEST(ReadLatentSamples, ModelFileAsTheWriterLaysItOut) {
  const std::vector<TLatentSample> s = ReadLatentSamples(Fixture("model3x3.xml"));
  ASSERT_EQ(s.size(), 9u);
  EXPECT_EQ(Pairs({s.front(), s[4], s.back()}),
            (std::vector<std::pair<double, double>>{{-1, -1}, {0, 0}, {1, 1}}));
}
