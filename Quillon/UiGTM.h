// The incremental GTM trainer: after one full EM step, each increment of consecutive rows
// First..Last updates the statistics of the M-step by the change of its responsibilities
// instead of recomputing them from all rows.
#pragma once

#include "UcGTM.h"

namespace pardel {

class TiGTM : public TcGTM {
public:
  // Used from index 0: position j = n - First of a row within its increment.
  TMatrix ROld;      // ROld[k][j]: responsibility of node k for row First + j before its E-step
  TMatrix DistOld;   // DistOld[j][k]: distance of row First + j to node k before the M-step
  int BlockSize = 0; // the number of rows an increment holds at most

  TiGTM() = default;
  static std::unique_ptr<TGTMBase> Create();

  using TcGTM::Init;
  // The classic Init(), then ROld and DistOld sized for increments of b rows.
  void Init(int b);
  // The classic Init(K, M, sigma), then the same sizing.
  void Init(int K, int M, int b, double sigma);
  // The classic Init1(K, M, sigma, alpha), then the same sizing.
  void Init1(int K, int M, int b, double sigma, double alpha);

  // Rows First..Last of the increment must lie within 1..N and number at most BlockSize;
  // other ranges are refused.
  using TcGTM::CompDist2;
  // Saves the distances of rows First..Last in DistOld, then recomputes them.
  void CompDist2(int First, int Last);
  using TcGTM::Expectation;
  // Saves the responsibilities of rows First..Last in ROld, then the E-step of those rows
  // (terms cut off below -36.84136).
  void Expectation(int First, int Last);
  using TcGTM::Maximization;
  // G, B and the weighted distance sum behind beta updated by the change of responsibilities
  // of rows First..Last; new weights, node images and distances of those rows; nIter + 1.
  void Maximization(int First, int Last);
  using TcGTM::LogLikelyhood;
  // The mean log-likelihood of rows First..Last; fills LLn[First..Last].
  double LogLikelyhood(int First, int Last);

private:
  void DimOld();
  void CheckIncrement(int First, int Last) const;
  void UpdateSums(int First, int Last);
  double DistanceChange(int First, int Last) const;
};

} // namespace pardel
