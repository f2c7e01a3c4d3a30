/*
 * Tests of the LRSMFv2 item set. They cover reading header files and header lists, reading SMF v1,
 * SMF v2 and SVM data against a header, writing SVM data with its header, and the set's size
 * bookkeeping and shuffling. Readers append to what the set already holds. File-level failures
 * come out as EFileError values that carry the file, the line and the kind of the underlying
 * reader error. Each test builds its own sets, reads inputs from the fixture folder and writes
 * outputs only into a scratch folder. ItemsOf and List turn sets and plain lines into values that
 * compare or feed directly.
 */
#include "ScratchFolder.h"
#include "dsc_test_helpers.h"
#include "ufileerror.h"
#include "urandom.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

using namespace pardel;
using namespace dsctest;

namespace {

// Fixture folder with a trailing separator, so file names append directly.
const std::string dir = PARDEL_FIXTURES "/";

// Flattens every item, in set order, into plain entries so whole sets compare with one EXPECT_EQ.
std::vector<Item> ItemsOf(const LRSMFv2& set) {
  std::vector<Item> out;
  for (int i = 0; i < set.Count(); ++i) out.push_back(EntriesOf(set.Items(i)));
  return out;
}

// Builds a string list from given lines, so readers that take a TStringList need no file.
TStringList List(std::vector<std::string> lines) {
  TStringList l;
  l.Lines = std::move(lines);
  return l;
}

} // namespace

TEST(LRSMFv2, ReadHdr) {
  LRSMFv2 set;
  const auto hdr = set.ReadHdr(dir + "four.hdr"); // CR LF lines, the last without an end
  // Header lines hold an index and a name; the fourth line gives index 4, name delta and value 0.
  ASSERT_EQ(hdr->Count(), 4);
  EXPECT_EQ(hdr->GetRDsc(3).Nme, "delta");
  EXPECT_EQ(hdr->GetRDsc(3).Idx, 4);
  EXPECT_EQ(hdr->GetRDsc(3).Val, 0);
  // Reading a header leaves the set's items as they were.
  EXPECT_EQ(set.Count(), 0);

  // Inline headers the reader rejects, with the exact error text; a line "2" with no name fails at
  // word position 1.
  const struct {
    std::vector<std::string> lines;
    const char* error;
  } cases[] = {
      {{"1. a", "", "3. c"}, "List index (0) out of bounds"}, // a gap in the indices
      {{"1. a", "2"}, "List index (1) out of bounds"},
      {{"x. a"}, "\"x\" is an invalid integer"},
  };
  // The last line of each case is the one that fails, so it labels the failure.
  for (const auto& c : cases)
    EXPECT_EQ(ErrorOf([&] { set.ReadHdr(List(c.lines)); }), c.error) << c.lines.back();
  // The gaps fixture fails with the same text as an inline header holding an empty line.
  EXPECT_EQ(ErrorOf([&] { set.ReadHdr(dir + "gaps.hdr"); }), "List index (0) out of bounds");
  // Entries keep line order: entry 0 comes from the line with index 7, not from index 2.
  const auto names = set.ReadHdr(List({"7 long name. more", "2.b.c"}));
  EXPECT_EQ(names->GetRDsc(0).Nme, "long"); // a name ends at its first blank or "."
  EXPECT_EQ(names->GetRDsc(1).Nme, "b");
}

TEST(LRSMFv2, ReadSMFFiles) {
  LRSMFv2 set;
  // The second item has no entries and is still kept as an item.
  set.ReadSMFV1(dir + "v1.smf", dir + "four.hdr");
  const std::vector<Item> v1 = {
      {{1, 0, "alpha"}, {2, 3, "beta"}, {3, 0, "gamma"}}, {}, {{1, 1, "alpha"}, {2, 2, "beta"}}};
  EXPECT_EQ(ItemsOf(set), v1);

  set.ReadSMFV2(dir + "v2.smf", dir + "four.hdr"); // appended to what the set holds
  std::vector<Item> both = v1;
  both.push_back({{2, 5, "beta"}, {4, 1, "delta"}});
  both.push_back({{1, 7, "alpha"}});
  EXPECT_EQ(ItemsOf(set), both);
  // Readers leave every item unsorted, even when its indices ascend.
  for (int i = 0; i < set.Count(); ++i) EXPECT_FALSE(set.Items(i).Sorted);

  // An empty file adds no items; after all three reads the metric fields hold Euclidean, parameter
  // 1 and SizeMax 0.
  set.ReadSMFV1(dir + "empty.smf", dir + "four.hdr");
  EXPECT_EQ(set.Count(), 5);
  EXPECT_EQ(set.Metric, MetricEuclid);
  EXPECT_EQ(set.MetricParam, 1.0);
  EXPECT_EQ(set.SizeMax, 0);
}

TEST(LRSMFv2, ReadSMFFilesWithNameLists) {
  LRSMFv2 set;
  const TStringList names = List({"a", "b", "c"});
  set.ReadSMFV1SL(dir + "v1.smf", names);
  EXPECT_EQ(ItemsOf(set)[0], (Item{{1, 0, "a"}, {2, 3, "b"}, {3, 0, "c"}}));
  set.Clear();
  // Index 4 of the first line has no name: the item under way keeps its first entry.
  EXPECT_EQ(ErrorOf([&] { set.ReadSMFV2SL(dir + "v2.smf", names); }),
            "List index (3) out of bounds");
  EXPECT_EQ(ItemsOf(set), (std::vector<Item>{{{2, 5, "b"}}}));
}

TEST(LRSMFv2, ReadSVMFile) {
  LRSMFv2 set;
  set.ReadSVM(dir + "data.svm", dir + "four.hdr");
  EXPECT_EQ(ItemsOf(set),
            (std::vector<Item>{{{1, 0.5, "alpha"}, {3, 2, "gamma"}}, {{2, 1, "beta"}}}));
  // The first item carries label 1; the second reads as UnknownLabel.
  EXPECT_EQ(set.Items(0).Label, 1);
  EXPECT_EQ(set.Items(1).Label, UnknownLabel);

  LRSMFv2 fromList;
  // List lines are parsed like header lines, so index 3 takes the name z from "3. z".
  fromList.ReadSVMSL(dir + "data.svm", List({"1. x", "2. y", "3. z"}));
  EXPECT_EQ(ItemsOf(fromList)[0], (Item{{1, 0.5, "x"}, {3, 2, "z"}}));
}

// Each error keeps the reader's text and names the file and line it came from.
TEST(LRSMFv2, ReaderErrorTexts) {
  const std::string hdr = dir + "four.hdr", missing = dir + "missing.smf";
  const TStringList names = List({"1. a", "2. b"});
  const struct {
    const char* what;
    std::function<void(LRSMFv2&)> read;
    std::string error;
    // How many items the set holds after the failure, which shows what a partial read leaves
    // behind.
    size_t itemsKept;
    std::string file;
    // 0 for the files that could not be opened; otherwise the line reported for the failure.
    int line;
    // Tells whether the file error carries a reader error of the given type.
    bool (*kind)(const EFileError&);
  } cases[] = {
      {"no header", [&](LRSMFv2& s) { s.ReadSMFV1(dir + "v1.smf", dir + "none.hdr"); },
       "ERROR: File " + dir + "none.hdr does not exist", 0, dir + "none.hdr", 0,
       CarriesError<EDscError>},
      {"header with a gap", [&](LRSMFv2& s) { s.ReadSMFV1(dir + "v1.smf", dir + "gaps.hdr"); },
       "List index (0) out of bounds", 0, dir + "gaps.hdr", 2, CarriesError<EListError>},
      {"no SMF v1 data", [&](LRSMFv2& s) { s.ReadSMFV1(missing, hdr); },
       "ERROR: File " + missing + " does not exist", 0, missing, 0, CarriesError<EDscError>},
      {"no SMF v2 data", [&](LRSMFv2& s) { s.ReadSMFV2SL(missing, names); },
       "ERROR: File " + missing + " does not exist", 0, missing, 0, CarriesError<EDscError>},
      {"no SVM data", [&](LRSMFv2& s) { s.ReadSVMSL(missing, names); },
       "ERROR: File " + missing + " does not exist", 0, missing, 0, CarriesError<EDscError>},
      {"SMF v1 index beyond the header", [&](LRSMFv2& s) { s.ReadSMFV1(dir + "v1_long.smf", hdr); },
       "ERROR: Incompatible header file (" + hdr + ") and svm file (" + dir + "v1_long.smf)", 2,
       dir + "v1_long.smf", 2, CarriesError<EDscError>},
      {"SMF v2 odd word count", [&](LRSMFv2& s) { s.ReadSMFV2(dir + "v2_odd.smf", hdr); },
       "List index (3) out of bounds", 1, dir + "v2_odd.smf", 1, CarriesError<EListError>},
      {"SVM index beyond the header", [&](LRSMFv2& s) { s.ReadSVM(dir + "data_bad.svm", hdr); },
       "ERROR: Incompatible header file (" + hdr + ") and svm file (" + dir + "data_bad.svm)", 2,
       dir + "data_bad.svm", 2, CarriesError<EDscError>},
      {"SVM index beyond the header list",
       [&](LRSMFv2& s) { s.ReadSVMSL(dir + "data_bad.svm", names); },
       "ERROR: File " + dir + "data_bad.svm incompatible with header", 2, dir + "data_bad.svm", 2,
       CarriesError<EDscError>},
      // The item under way is dropped when its line does not read.
      {"SVM value that is not a number", [&](LRSMFv2& s) { s.ReadSVM(dir + "lines.svm", hdr); },
       "\"x\" is an invalid float", 2, dir + "lines.svm", 3, CarriesError<EConvertError>},
  };
  // A fresh set per case, so itemsKept counts only what that one read left.
  for (const auto& c : cases) {
    LRSMFv2 set;
    try {
      c.read(set);
      // Reaching this line means the read did not throw.
      ADD_FAILURE() << c.what;
    } catch (const EFileError& e) {
      EXPECT_EQ(e.what(), c.error) << c.what;
      EXPECT_EQ(e.File, c.file) << c.what;
      EXPECT_EQ(e.Line, c.line) << c.what;
      EXPECT_TRUE(c.kind(e)) << c.what;
    }
    // The count is checked whether or not the expected exception came.
    EXPECT_EQ(set.Count(), static_cast<int>(c.itemsKept)) << c.what;
  }
  // Header lines given as a list come from no file: their errors are the reader's own.
  LRSMFv2 set;
  EXPECT_THROW(set.ReadHdr(List({"1. a", "2"})), EListError);
}

TEST(LRSMFv2, WriteSVMAndReadBack) {
  LRSMFv2 set;
  // Item 0 has label 1 and a zero value at index 2; item 1 has the unknown label and names index 2
  // BETA.
  set.Add(NewVector({{1, 0.5, "alpha"}, {2, 0, "beta"}, {3, 2, "gamma"}}, 1));
  set.Add(NewVector({{2, 1.0 / 3, "BETA"}}));
  const pardel::test::TScratchFolder scratch("pardel_");
  const std::string data = scratch.File("out.svm"), header = scratch.File("out.hdr");
  set.WriteSVM(data, header);
  TStringList written;
  written.LoadFromFile(data);
  // The zero entry 2:0 is dropped, the unknown label is written as "?", and 1/3 keeps 15
  // significant digits.
  EXPECT_EQ(written.Lines, (std::vector<std::string>{"1 1:0.5 3:2", "? 2:0.333333333333333"}));
  written.LoadFromFile(header);
  // One header line per index from 1 to 3; index 2 takes BETA from item 1 rather than beta from
  // item 0.
  EXPECT_EQ(written.Lines, (std::vector<std::string>{"1. alpha", "2. BETA", "3. gamma"}));

  LRSMFv2 back;
  back.ReadSVM(data, header);
  // The read-back set lacks the dropped zero entry, and 1/3 holds only the written digits.
  EXPECT_EQ(ItemsOf(back), (std::vector<Item>{{{1, 0.5, "alpha"}, {3, 2, "gamma"}},
                                              {{2, 0.333333333333333, "BETA"}}}));
}

TEST(LRSMFv2, WriteSVMGapsAndErrors) {
  const pardel::test::TScratchFolder scratch("pardel_");
  const std::string data = scratch.File("gap.svm"), header = scratch.File("gap.hdr");
  LRSMFv2 gaps;
  gaps.Add(NewVector({{1, 1, "a"}, {3, 1, "c"}}));
  gaps.WriteSVM(data, header);
  TStringList h;
  h.LoadFromFile(header);
  // Index 2 has no entry, so its header line stays empty, and ReadSVM later rejects that line as a
  // gap.
  EXPECT_EQ(h.Lines, (std::vector<std::string>{"1. a", "", "3. c"}));
  LRSMFv2 back;
  EXPECT_EQ(ErrorOf([&] { back.ReadSVM(data, header); }), "List index (0) out of bounds");

  LRSMFv2 zero;
  zero.Add(NewVector({{0, 1, "z"}}));
  // An entry with index 0, and an item with no entries, both fail with position -1.
  EXPECT_EQ(ErrorOf([&] { zero.WriteSVM(data, header); }), "List index (-1) out of bounds");
  LRSMFv2 empty;
  empty.Add(NewVector({}));
  EXPECT_EQ(ErrorOf([&] { empty.WriteSVM(data, header); }), "List index (-1) out of bounds");
  LRSMFv2 fine;
  fine.Add(NewVector({{1, 1, "a"}}));
  // A data path in a missing folder fails to open, and the error quotes the path.
  EXPECT_EQ(ErrorOf([&] { fine.WriteSVM(scratch.File("no/such/dir.svm"), header); }),
            "Unable to open file \"" + scratch.File("no/such/dir.svm") + "\"");
}

TEST(LRSMFv2, SMFv2ToStrList) {
  LRSMFv2 set;
  // An empty set gives an empty list.
  EXPECT_EQ(set.SMFv2ToStrList().Count(), 0);
  set.Add(NewVector({{5, 1, "e"}, {2, 1, "b"}}));
  set.Add(NewVector({{5, 1, "E"}, {0, 1, "zero"}, {3, 1, ""}}));
  // One line per index in ascending order, here 0, 2 and 5, holding the name from the later item
  // (E over e); indices 1 and 4 have no entry, and index 3 has an empty name, so they give no
  // line.
  EXPECT_EQ(set.SMFv2ToStrList().Lines, (std::vector<std::string>{"zero", "b", "E"}));
}

TEST(LRSMFv2, GetSizeMaxOnlyGrowsUntilClear) {
  LRSMFv2 set;
  set.Add(NewVector({{1, 1, ""}, {2, 1, ""}}));
  set.Add(NewVector({{1, 1, ""}, {2, 1, ""}, {3, 1, ""}}));
  // With false, the first call computes the maximum entry count, 3, and caches it.
  EXPECT_EQ(set.GetSizeMax(false), 3);
  set.Add(NewVector({{1, 1, ""}, {2, 1, ""}, {3, 1, ""}, {4, 1, ""}, {5, 1, ""}}));
  // The new 5-entry item is ignored until a call with true rescans.
  EXPECT_EQ(set.GetSizeMax(false), 3);
  EXPECT_EQ(set.GetSizeMax(true), 5);
  set.Delete(2);
  // Deleting the 5-entry item does not lower the maximum.
  EXPECT_EQ(set.GetSizeMax(true), 5);
  // Clear resets SizeMax to 0 along with the items.
  set.Clear();
  EXPECT_EQ(set.SizeMax, 0);
  EXPECT_EQ(set.Count(), 0);
  EXPECT_EQ(set.GetSizeMax(true), 0);
}

TEST(LRSMFv2, ShuffleDraws) {
  // The test expects RandomU32 to follow std::mt19937 seeded the same way by SetRandSeed.
  std::mt19937 reference(42);
  std::vector<uint32_t> outputs;
  for (int k = 0; k < 3; ++k) outputs.push_back(reference());
  // n items draw n - 1 numbers: the next draw tells how many were taken.
  for (int n : {0, 1, 2, 3}) {
    LRSMFv2 set;
    for (int k = 0; k < n; ++k) set.Add(NewVector({}, k));
    SetRandSeed(42);
    set.Shuffle();
    // For n = 3, two draws are used and the next is outputs[2]; n = 0 and n = 1 draw nothing and
    // see outputs[0].
    EXPECT_EQ(RandomU32(), outputs[std::max(n - 1, 0)]) << n;
  }
}

TEST(LRSMFv2, ShuffleOrderForAKnownSeed) {
  LRSMFv2 set;
  for (int k = 0; k < 6; ++k) set.Add(NewVector({}, k));
  SetRandSeed(7);
  set.Shuffle();
  // Each draw r = floor(g * n / 2^32) moves the item at position r to the end.
  std::mt19937 g(7);
  std::vector<int> order = {0, 1, 2, 3, 4, 5};
  for (int n = 6; n > 1; --n) {
    // Multiply-and-shift maps a 32-bit draw into 0..n-1; for n = 6, a draw of 2^31 gives r = 3.
    const int r = static_cast<int>((static_cast<uint64_t>(g()) * n) >> 32);
    // Moves the item at position r to the end and shifts the items after it down by one.
    std::rotate(order.begin() + r, order.begin() + r + 1, order.end());
  }
  std::vector<int> labels;
  // Labels were set to 0..5 on creation, so reading them gives the order.
  for (int i = 0; i < set.Count(); ++i) labels.push_back(static_cast<int>(set.Items(i).Label));
  EXPECT_EQ(labels, order);
}
