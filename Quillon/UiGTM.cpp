/*
 * Updates a GTM map incrementally, one block of consecutive rows at a time. Before the rows'
 * responsibilities and distances are recomputed, their old values are saved in ROld and DistOld at
 * positions counted from 0 within the increment. Maximization then adjusts the sums G and B and
 * the distance sum behind beta by the change of those rows alone. Expectation(First, Last) must
 * precede Maximization(First, Last), since the latter reads ROld and the new R.
 */
#include "UiGTM.h"

#include "uparallel.h"

#include <algorithm>
#include <string>
#include <vector>

namespace pardel {

namespace {

// An increment keeps responsibilities only within this distance of a row's best node, closer
// than the classic E-step's cut-off.
constexpr double IncrementCutoff = -36.84136;

} // namespace

std::unique_ptr<TGTMBase> TiGTM::Create() {
  return std::make_unique<TiGTM>();
}

void TiGTM::DimOld() {
  // Both are sized by BlockSize, the most rows one increment may save.
  FitMatrix(ROld, K, BlockSize);
  FitMatrix(DistOld, BlockSize, K);
}

void TiGTM::Init(int b) {
  BlockSize = b;
  TcGTM::Init();
  DimOld();
}

void TiGTM::Init(int K, int M, int b, double sigma) {
  BlockSize = b;
  TcGTM::Init(K, M, sigma);
  DimOld();
}

void TiGTM::Init1(int K, int M, int b, double sigma, double alpha) {
  BlockSize = b;
  TcGTM::Init1(K, M, sigma, alpha);
  DimOld();
}

void TiGTM::CheckIncrement(int First, int Last) const {
  const int room = std::min(BlockSize, std::min(DistOld.High(), ROld.ColHigh()));
  // With BlockSize 10, rows 11..20 pass and rows 11..21 are refused, as are reversed ranges.
  if (First < 1 || First > Last || Last > N || Last - First + 1 > room)
    throw EGTMError("ERROR TiGTM: the increment of rows " + std::to_string(First) + ".." +
                    std::to_string(Last) + " must lie within rows 1.." + std::to_string(N) +
                    " and hold at most " + std::to_string(BlockSize) + " rows.");
}

void TiGTM::CompDist2(int First, int Last) {
  CheckIncrement(First, Last);
  for (int n = First; n <= Last; ++n)
    std::copy(Dist2[n] + 1, Dist2[n] + 1 + K, DistOld[n - First] + 1);
  CompDist2Rows(First, Last);
}

void TiGTM::Expectation(int First, int Last) {
  CheckIncrement(First, Last);
  for (int k = 1; k <= K; ++k)
    for (int n = First; n <= Last; ++n) ROld[k][n - First] = R[k][n];
  ExpectationRows(First, Last, IncrementCutoff);
}

void TiGTM::UpdateSums(int First, int Last) {
  ParallelFor(K, [&](int k0, int k1) {
    // ParallelFor yields ranges from 0, shifted here to nodes 1..K.
    gtmk::IncrementSums(R, ROld, Z, First, Last, D, B, G, k0 + 1, k1 + 1);
  });
}

// The change of the responsibility-weighted distance sum over the increment.
double TiGTM::DistanceChange(int First, int Last) const {
  double s = 0;
  for (int n = First; n <= Last; ++n) {
    const int j = n - First;
    // Rows outside the increment kept their R and Dist2, so only these rows change the sum.
    for (int k = 1; k <= K; ++k) s += Dist2[n][k] * R[k][n] - DistOld[j][k] * ROld[k][j];
  }
  return s;
}

void TiGTM::Maximization(int First, int Last) {
  CheckIncrement(First, Last);
  UpdateSums(First, Last);
  SolveWeights();
  UpdateMatY();
  // Only the increment's distances are recomputed; other rows keep distances from earlier node
  // images.
  CompDist2(First, Last);
  // N * D / beta recovers the weighted distance sum behind the current beta.
  double S = static_cast<double>(N * D) / beta;
  S += DistanceChange(First, Last);
  beta = static_cast<double>(N * D) / S;
  ++nIter;
}

double TiGTM::LogLikelyhood(int First, int Last) {
  // Checked here without the BlockSize limit, since nothing is saved.
  if (First < 1 || First > Last || Last > N)
    throw EGTMError("ERROR TiGTM: the rows " + std::to_string(First) + ".." + std::to_string(Last) +
                    " must lie within rows 1.." + std::to_string(N) + ".");
  return LogLikelihoodRows(First, Last);
}

} // namespace pardel
