/*
 * Tests EigenSym on symmetric matrices through a helper that runs it on a copy and collects the
 * eigenvalues, the eigenvectors as columns of V and the error code. The tests check several rules:
 * values come out in decreasing order as absolute values, ties keep index order, and each
 * eigenvector has a non-negative first component. On a covariance matrix they also check
 * orthonormality and C·v = λ·v.
 */
#include "svd_helpers.h"
#include "ueigsym.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pardel;
using namespace pardel::testing;

namespace {
struct TEigen {
  TVector lambda;
  TMatrix v;
  int code;
};

// Passing a copy keeps a unchanged whatever EigenSym does to its input. SetErrCode(-4) first means
// a code of 0 afterwards was written by EigenSym. n is the row count, so a must be square.
TEigen Eigen(const TMatrix& a) {
  const int n = a.High();
  TEigen r;
  DimVector(r.lambda, n);
  DimMatrix(r.v, n, n);
  SetErrCode(-4);
  EigenSym(Copy(a), 1, n, r.lambda, r.v);
  r.code = MathErr();
  return r;
}
} // namespace

TEST(EigenSym, TwoByTwo) {
  const TEigen r = Eigen(Mat({{2, 1}, {1, 2}}));
  ASSERT_EQ(r.code, 0);
  EXPECT_NEAR(r.lambda[1], 3, 1E-15);
  EXPECT_NEAR(r.lambda[2], 1, 1E-15);
  const double h = 1 / std::sqrt(2.0);
  // Row 1 holds the first components of both eigenvectors: (h, h) belongs to 3 and (h, -h) to 1.
  const double expected[2][2] = {{h, h}, {h, -h}}; // rows of V
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j) EXPECT_NEAR(r.v[i][j], expected[i - 1][j - 1], 1E-15);
}

TEST(EigenSym, NegativeEigenvalueComesOutAsItsAbsoluteValue) {
  // The eigenvalues are 3 and -1, yet the second comes out as 1.
  const TEigen r = Eigen(Mat({{1, 2}, {2, 1}}));
  EXPECT_NEAR(r.lambda[1], 3, 1E-15);
  EXPECT_NEAR(r.lambda[2], 1, 1E-15);
}

// Equal values keep their order: the first of them is taken, so the eigenvector of the
// second diagonal element comes before that of the third.
TEST(EigenSym, TiesKeepTheFirstIndexAndFirstComponentsAreNonNegative) {
  // The diagonal 1, 3, 3, 2 sorts to 3, 3, 2, 1. The two 3s stay in the order of diagonal
  // positions 2 and 3.
  const TEigen r = Eigen(Mat({{1, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 3, 0}, {0, 0, 0, 2}}));
  ASSERT_EQ(r.code, 0);
  const double lambda[] = {3, 3, 2, 1};
  const int axis[] = {2, 3, 4, 1}; // the unit vector in each column of V
  for (int j = 1; j <= 4; ++j) {
    EXPECT_EQ(r.lambda[j], lambda[j - 1]);
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(std::fabs(r.v[i][j]), i == axis[j - 1] ? 1 : 0);
    // For columns 1..3 the first component is 0. Column 4 is the first axis, so its ±1 must come
    // out as +1.
    EXPECT_GE(r.v[1][j], 0.0);
  }
}

TEST(EigenSym, CovarianceMatrixDecreasingWithEigenvectors) {
  const int rows = 30, n = 6;
  const TMatrix x = RandomMatrix(rows, n, 8);
  TMatrix c;
  DimMatrix(c, n, n);
  for (int p = 1; p <= n; ++p)
    for (int q = 1; q <= n; ++q)
      for (int i = 1; i <= rows; ++i) c[p][q] += x[i][p] * x[i][q];
  const TEigen r = Eigen(c);
  ASSERT_EQ(r.code, 0);
  EXPECT_LT(OrthoError(r.v, n, n), 1E-13);
  for (int j = 1; j <= n; ++j) {
    if (j > 1) {
      EXPECT_GE(r.lambda[j - 1], r.lambda[j]);
    }
    EXPECT_GE(r.v[1][j], 0.0);
    for (int p = 1; p <= n; ++p) { // C v = lambda v
      double cv = 0;
      for (int q = 1; q <= n; ++q) cv += c[p][q] * r.v[q][j];
      // The tolerance scales with the largest eigenvalue, lambda[1].
      EXPECT_NEAR(cv, r.lambda[j] * r.v[p][j], 1E-12 * r.lambda[1]);
    }
  }
}
