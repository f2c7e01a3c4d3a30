/*
 * Tests of LRDsc, the descriptor vector. They cover its label and sorted flag, position-checked
 * list access, lookup and removal, duplication and scaling, addition, and SVM text output and
 * input. Failures surface as runtime errors whose text names the failed list position or the word
 * that did not convert. Vector builds a value copy from plain entries with the unknown label.
 */
#include "dsc_test_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace pardel;
using namespace dsctest;

namespace {
// Copies the heap-built vector into a value, so tests can assign and compare it directly.
LRDsc Vector(const Item& entries) {
  return *NewVector(entries);
}
} // namespace

TEST(LRDsc, NewAndClearedVectorsHaveAnUnknownLabel) {
  LRDsc v;
  EXPECT_EQ(v.Label, -1.0E9);
  EXPECT_FALSE(v.Sorted);
  v.Label = 3;
  v.Add({3, 0.5, "a"});
  // DoSort sets Sorted; Clear must reset both the flag and the label.
  v.DoSort();
  v.Clear();
  EXPECT_EQ(v.Count(), 0);
  EXPECT_EQ(v.Label, -1.0E9);
  EXPECT_FALSE(v.Sorted);
  v.Add({3, 0.5, "a"});
  // The unknown label is written as "?"; WriteLnSVM adds only a newline.
  EXPECT_EQ(v.WriteSVM(), "? 3:0.5");
  EXPECT_EQ(v.WriteLnSVM(), "? 3:0.5\n");
}

TEST(LRDsc, PositionsOutsideTheListRaiseAndChangeNothing) {
  LRDsc v = Vector({{1, 1, "a"}, {2, 2, "b"}});
  const auto before = EntriesOf(v);
  // Each bad position raises with that position in the text.
  EXPECT_EQ(ErrorOf([&] { v.GetRDsc(2); }), "List index (2) out of bounds");
  EXPECT_EQ(ErrorOf([&] { v.SetRDsc(-1, {9, 9, "z"}); }), "List index (-1) out of bounds");
  EXPECT_EQ(ErrorOf([&] { v.Delete(5); }), "List index (5) out of bounds");
  EXPECT_EQ(ErrorOf([&] { v.Insert(3, {9, 9, "z"}); }), "List index (3) out of bounds");
  EXPECT_EQ(ErrorOf([&] { v.Items(2); }), "List index (2) out of bounds");
  EXPECT_EQ(EntriesOf(v), before);

  v.Insert(2, {9, 9, "z"}); // at the end
  v.Insert(0, {0, 0, "y"});
  v.SetRDsc(1, {5, 5, "e"});
  // Trace: [1a, 2b], then 9z at the end, 0y at the front, position 1 set to 5e, position 2 (2b)
  // deleted, giving [0y, 5e, 9z].
  v.Delete(2);
  EXPECT_EQ(EntriesOf(v), (std::vector<Entry>{{0, 0, "y"}, {5, 5, "e"}, {9, 9, "z"}}));
  EXPECT_EQ(v.GetRDsc(1).Nme, "e");
}

TEST(LRDsc, FindAndRemoveTakeTheFirstMatch) {
  LRDsc v;
  // Lookups on an empty vector return null rather than raising.
  EXPECT_EQ(v.FindRDscIdx(1), nullptr);
  EXPECT_EQ(v.FindRDscNme("a"), nullptr);
  v = Vector({{4, 1, "a"}, {2, 2, "b"}, {4, 3, "A"}});
  // Index 4 appears twice, and the first match, value 1, is returned.
  EXPECT_EQ(v.FindRDscIdx(4)->Val, 1);
  EXPECT_EQ(v.FindRDscNme("A")->Val, 3); // names compare case-sensitively
  EXPECT_EQ(v.FindRDscNme("c"), nullptr);

  RDsc outside{2, 2, "b"};
  EXPECT_EQ(v.Remove(&outside), -1); // an equal record that is not an entry
  // Remove matches by address and returns the position it removed from.
  EXPECT_EQ(v.Remove(v.Items(1)), 1);
  // Index 4 is held twice, by 4a and 4A; this removes only 4a, and the absent index 8 changes
  // nothing.
  v.RemoveIdx(4);
  v.RemoveIdx(8);
  EXPECT_EQ(EntriesOf(v), (std::vector<Entry>{{4, 3, "A"}}));
}

TEST(LRDsc, SortedFlagAndDuplicate) {
  LRDsc v = Vector({{7, 1, "g"}, {3, 2, "c"}});
  v.Label = 5;
  v.DoSort();
  EXPECT_TRUE(v.Sorted);
  EXPECT_EQ(EntriesOf(v), (std::vector<Entry>{{3, 2, "c"}, {7, 1, "g"}}));
  v.Add({1, 1, "a"}); // appending out of order leaves the flag as it is
  EXPECT_TRUE(v.Sorted);

  // Duplicate copies the entries and the label but not the sorted flag.
  const auto d = v.Duplicate();
  EXPECT_FALSE(d->Sorted);
  EXPECT_EQ(d->Label, 5);
  EXPECT_EQ(EntriesOf(*d), EntriesOf(v));
  d->Rescale(2);
  // Trace: 2 × 2 × -1 = -4 in the copy, while the original keeps 2.
  ScalProdDscl(*d, -1);
  EXPECT_EQ(d->GetRDsc(0).Val, -4);
  EXPECT_EQ(v.GetRDsc(0).Val, 2);
}

TEST(LRDsc, Addition) {
  const struct {
    std::vector<Entry> self, other, sum;
  } cases[] = {
      {{{1, 1, "a"}, {4, 2, "d"}},
       {{2, 5, "b"}, {4, 1, "D"}, {6, 1, "f"}},
       {{1, 1, "a"}, {2, 5, "b"}, {4, 3, "d"}, {6, 1, "f"}}},
      {{}, {{2, 5, "b"}, {1, 1, "a"}}, {{1, 1, "a"}, {2, 5, "b"}}},
      {{{9, 1, "i"}}, {{1, 1, "a"}, {2, 2, "b"}}, {{1, 1, "a"}, {2, 2, "b"}, {9, 1, "i"}}},
      // A repeated index of this vector receives the value of other's entry only once.
      {{{4, 1, "d"}, {4, 1, "d"}}, {{4, 10, "D"}}, {{4, 11, "d"}, {4, 1, "d"}}},
  };
  // Addition merges by index into a sorted result, summing equal indices and keeping this vector's
  // name (d, not D).
  for (const auto& c : cases) {
    LRDsc v = Vector(c.self);
    const LRDsc other = Vector(c.other);
    v.Addition(other);
    EXPECT_EQ(EntriesOf(v), c.sum);
    EXPECT_TRUE(v.Sorted);
    EXPECT_EQ(EntriesOf(other), c.other);
  }

  LRDsc v = Vector({{1, 1, "a"}, {2, 2, "b"}});
  // Adding a vector to itself doubles each value.
  v.Addition(v);
  EXPECT_EQ(EntriesOf(v), (std::vector<Entry>{{1, 2, "a"}, {2, 4, "b"}}));
  const LRDsc empty;
  // An empty argument raises, and the vector keeps its entries.
  EXPECT_EQ(ErrorOf([&] { v.Addition(empty); }), "List index (0) out of bounds");
  EXPECT_EQ(EntriesOf(v), (std::vector<Entry>{{1, 2, "a"}, {2, 4, "b"}}));
}

TEST(LRDsc, AddDsclLeavesItsArgumentsUnchanged) {
  const LRDsc a = Vector({{1, 1, "a"}});
  const LRDsc b = Vector({{1, 2, "a"}, {3, 3, "c"}});
  // AddDscl returns a new vector; neither argument is changed or sorted.
  const auto sum = AddDscl(a, b);
  EXPECT_EQ(EntriesOf(*sum), (std::vector<Entry>{{1, 3, "a"}, {3, 3, "c"}}));
  EXPECT_EQ(EntriesOf(a), (std::vector<Entry>{{1, 1, "a"}}));
  EXPECT_FALSE(a.Sorted);
}

TEST(LRDsc, WriteSVMDropsNearZeroValuesButTheLast) {
  const struct {
    double label;
    std::vector<Entry> entries;
    const char* line;
  } cases[] = {
      {-1.0E9, {{3, 0.5, ""}, {7, 0, ""}, {9, 0, ""}}, "? 3:0.5 9:0"},
      {2,
       {{1, 1e-18, ""}, {2, -2e-18, ""}, {3, std::nan(""), ""}, {4, 0.25, ""}},
       "2 2:-2E-18 4:0.25"},
      {1.0 / 3, {{5, std::nan(""), ""}}, "0.333333333333333 5:Nan"},
      {-1e9 + 1, {{1, 1e20, ""}}, "-999999999 1:1E20"},
  };
  // Traced outcomes: the unknown label becomes "?"; 1e-18 and a non-final NaN are dropped, -2e-18
  // is kept, and a final NaN is written as "Nan"; -1e9 + 1 is written as a number.
  for (const auto& c : cases) {
    LRDsc v = Vector(c.entries);
    v.Label = c.label;
    EXPECT_EQ(v.WriteSVM(), c.line);
  }
  LRDsc empty;
  // An empty vector raises at position -1 in both forms.
  EXPECT_EQ(ErrorOf([&] { empty.WriteSVM(); }), "List index (-1) out of bounds");
  EXPECT_EQ(ErrorOf([&] { empty.WriteLnSVM(); }), "List index (-1) out of bounds");
}

TEST(LRDsc, ReadLnSVMIsStrictAndAppends) {
  LRDsc v;
  // Reading appends to the entries already held; each entry is named "Dsc" plus its index word as
  // written.
  v.ReadLnSVM("? 3:0.5");
  EXPECT_EQ(v.Label, -1.0E9); // "?" keeps the label
  v.ReadLnSVM("-1E9 007:2");
  EXPECT_EQ(v.WriteSVM(), "? 3:0.5 7:2"); // a label of -1E9 is the unknown label
  EXPECT_EQ(EntriesOf(v), (std::vector<Entry>{{3, 0.5, "Dsc3"}, {7, 2, "Dsc007"}}));

  const struct {
    const char* line;
    const char* error;
    int entriesKept;
  } errors[] = {
      {"x 1:1", "\"x\" is an invalid float", 0},      {"1 2:1 3:x", "\"x\" is an invalid float", 1},
      {"1 2:1 3:", "\"\" is an invalid float", 1},    {"1 y:1", "\"y\" is an invalid integer", 0},
      {"1 2:1 3", "List index (1) out of bounds", 1}, {"", "List index (0) out of bounds", 0},
  };
  // Each failing line reads into a fresh vector; entries parsed before the failing word stay.
  for (const auto& c : errors) {
    LRDsc w;
    try {
      w.ReadLnSVM(c.line);
      ADD_FAILURE() << c.line;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), c.error) << c.line;
    }
    EXPECT_EQ(w.Count(), c.entriesKept) << c.line;
  }
}
