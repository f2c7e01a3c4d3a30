/*
 * Checks the descriptor metrics (Euclidean distance, dot product, Tanimoto, cosine kernel and RBF)
 * on small sparse index-value vectors. It also covers their powered and zero-width forms, the
 * sorting the metrics do on their arguments, the refusal of negative indices, and LRSMFv2's choice
 * of metric by code. Vector builds each descriptor, and All runs the five metrics on one pair so
 * that a table of expected values can be checked row by row.
 */
#include "Pardel_descriptor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace pardel;

namespace {

LRDsc Vector(const std::vector<std::pair<int32_t, double>>& entries) {
  LRDsc v;
  for (const auto& [idx, val] : entries) v.Add({idx, val, ""});
  return v;
}

struct Metrics {
  double euclid, dot, tan, cos, rbf;
};

// The metrics take non-const descriptors and can sort them in place, as the sorting test shows, so
// All works on copies and leaves the table's const vectors as built.
Metrics All(const LRDsc& a0, const LRDsc& b0) {
  LRDsc a = a0, b = b0;
  return {EuclidianDscl(a, b), DotProdDscl(a, b), TanDscl(a, b), CosKern(a, b), RBF(a, b, 1)};
}

} // namespace

// Worked for a = {1:1, 2:2} and b = {2:2, 3:1}: the squared distance is 1 + 0 + 1 = 2, the dot
// product is 4, and Tanimoto is 4 / (5 + 5 - 4) = 2/3. The cosine is 4/5, so the kernel is (1 +
// 0.8) / 2 = 0.9, and RBF of width 1 is exp(-2 / 2). Entries of value 0 change none of these.
TEST(Metrics, Table) {
  const LRDsc a = Vector({{1, 1.0}, {2, 2.0}});
  const LRDsc b = Vector({{2, 2.0}, {3, 1.0}});
  const LRDsc minusA = Vector({{1, -1.0}, {2, -2.0}});
  const LRDsc far = Vector({{5, 3.0}, {7, 4.0}});
  const LRDsc empty;
  const LRDsc aWithZeros = Vector({{1, 1.0}, {2, 2.0}, {4, 0.0}, {0, 0.0}});
  const struct {
    const char* what;
    const LRDsc &x, &y;
    Metrics m;
  } cases[] = {
      {"a, b", a, b, {std::sqrt(2.0), 4, 2.0 / 3, 0.9, std::exp(-1.0)}},
      {"a, a", a, a, {0, 5, 1, 1, 1}},
      {"a, -a", a, minusA, {std::sqrt(20.0), -5, -5.0 / 15, 0, std::exp(-10.0)}},
      {"no common index", a, far, {std::sqrt(30.0), 0, 0, 0.5, std::exp(-15.0)}},
      {"empty, b", empty, b, {std::sqrt(5.0), 0, 0, 0.5, std::exp(-2.5)}},
      {"zero values", aWithZeros, b, {std::sqrt(2.0), 4, 2.0 / 3, 0.9, std::exp(-1.0)}},
      // Without a non-zero value the denominators are 0: Tanimoto 0, cosine kernel 0.5.
      {"empty, empty", empty, empty, {0, 0, 0, 0.5, 1}},
  };
  for (const auto& c : cases) {
    const Metrics m = All(c.x, c.y);
    EXPECT_DOUBLE_EQ(m.euclid, c.m.euclid) << c.what;
    EXPECT_DOUBLE_EQ(m.dot, c.m.dot) << c.what;
    EXPECT_DOUBLE_EQ(m.tan, c.m.tan) << c.what;
    EXPECT_NEAR(m.cos, c.m.cos, 1e-15) << c.what;
    EXPECT_NEAR(m.rbf, c.m.rbf, 1e-14 * c.m.rbf) << c.what; // d is a rounded square root
  }
}

TEST(Metrics, PowersAndZeroWidth) {
  LRDsc a = Vector({{1, 1.0}, {2, 2.0}});
  LRDsc b = Vector({{2, 2.0}, {3, 1.0}});
  // A power raises the plain value: (2/3)^2 = 4/9, 0.9^2 = 0.81, and a power of 0 gives 1.
  EXPECT_DOUBLE_EQ(TanDsclA(a, b, 2), 4.0 / 9);
  EXPECT_DOUBLE_EQ(CosKernA(a, b, 2), 0.81);
  EXPECT_EQ(TanDsclA(a, b, 0), 1);
  LRDsc a2 = a;
  EXPECT_EQ(RBF(a, a2, 0), 1); // a zero width: 1 for equal vectors, 0 otherwise
  EXPECT_EQ(RBF(a, b, 0), 0);
}

TEST(Metrics, SortUnsortedArgumentsButTrustTheFlag) {
  LRDsc a = Vector({{3, 1.0}, {1, 2.0}});
  LRDsc b = Vector({{1, 2.0}, {3, 1.0}});
  // a is stored as 3, 1. The metric sorts it before walking, so it matches b and is left sorted
  // with Sorted set, while its Label stays at -1.0E9.
  EXPECT_EQ(EuclidianDscl(a, b), 0);
  EXPECT_TRUE(a.Sorted);
  EXPECT_EQ(a.GetRDsc(0).Idx, 1);
  EXPECT_EQ(a.Label, -1.0E9);

  // Marked sorted but not sorted: walked as stored, so index 0 is met only after index 1.
  LRDsc c = Vector({{1, 1.0}});
  c.DoSort();
  c.Add({0, 5.0, ""});
  LRDsc d = Vector({{0, 5.0}});
  // The flag says sorted, so nothing is re-sorted. The walk meets d's index 0 before c's index 1
  // and counts 25, then c's 1 and c's trailing 0 as unmatched, giving 25 + 1 + 25 = 51.
  EXPECT_DOUBLE_EQ(EuclidianDscl(c, d), std::sqrt(51.0));
  EXPECT_EQ(c.GetRDsc(1).Idx, 0);
}

TEST(Metrics, NegativeIndexIsRejected) {
  LRDsc good = Vector({{1, 1.0}});
  LRDsc bad = Vector({{2, 1.0}, {-1, 3.0}});
  // The check holds in either argument position and, as marked shows, also for an entry added
  // after a sort.
  EXPECT_THROW(EuclidianDscl(good, bad), EDscError);
  EXPECT_THROW(TanDscl(bad, good), EDscError);
  LRDsc marked = Vector({{2, 1.0}});
  marked.DoSort();
  marked.Add({-5, 1.0, ""}); // behind the sort's back
  try {
    DotProdDscl(good, marked);
    ADD_FAILURE();
  } catch (const EDscError& e) {
    EXPECT_STREQ(e.what(), "Negative descriptor index -5: the metrics need indices of 0 or more");
  }
}

TEST(LRSMFv2, CompareElementsByMetricCode) {
  LRSMFv2 set;
  for (const auto& v : {Vector({{1, 1.0}, {2, 2.0}}), Vector({{2, 2.0}, {3, 1.0}})})
    set.Add(std::make_unique<LRDsc>(v));
  const struct {
    int32_t metric;
    double param, self, other;
  } cases[] = {
      {MetricEuclid, 1, 0, std::sqrt(2.0)},
      {MetricTanimotoPow, 2, 1, 4.0 / 9},
      {MetricRBF, 1, 1, std::exp(-1.0)},
      {MetricCosinePow, 1, 1, 0.9},
  };
  // Each metric code gives what its free function gives: 0 against itself for the distance and 1
  // for the similarities. A copy of item 1 held outside the set scores the same as item 1 by
  // index.
  for (const auto& c : cases) {
    set.Metric = c.metric;
    set.MetricParam = c.param;
    EXPECT_NEAR(set.CompareElements(0, 0), c.self, 1e-15) << c.metric;
    EXPECT_NEAR(set.CompareElements(0, 1), c.other, 1e-15) << c.metric;
    LRDsc outside = set.Items(1);
    EXPECT_NEAR(set.CompareElementsToExt(0, outside), c.other, 1e-15) << c.metric;
  }
  EXPECT_THROW(set.CompareElements(0, 2), EListError);

  set.Metric = 7;
  testing::internal::CaptureStdout();
  // An unknown code is reported on standard output and yields NaN instead of throwing.
  const double unknown = set.CompareElements(0, 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "BUG: Metric 7 not implemented\n");
  EXPECT_TRUE(std::isnan(unknown));
}
