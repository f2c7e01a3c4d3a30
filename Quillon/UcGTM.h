// The classic GTM trainer: expectation-maximisation on dense pre-processed data with a
// Gaussian noise model of inverse variance beta and a weight regularisation alpha.
#pragma once

#include "UGTMFull.h"
#include "ugtmkernels.h"

namespace pardel {

// About how many bytes the arrays of a classic map take: the basis (K x M), the normal matrix
// and its factor (M x M each), the weights and their solves (D x M, three), the node images and
// data sums (K x D, two), the distances and responsibilities (N x K, two) and the rows (N x D,
// two); the set-up of a training run also holds the pseudo-inverse of the basis (K x M twice and
// M x M).
double ClassicMapBytes(int K, int M, int D, int N, bool Training);

class TcGTM : public TGTMFull {
public:
  double alpha = 0; // regularisation coefficient
  TMatrix MatY;     // node images in the pre-processed data space, K x D: Phi * W^T
  TMatrix Dist2;    // squared distance of data row n to node image k, N x K
  TVector Rhs;      // right-hand side of one weight solve, 1..M
  TVector Sol;      // its solution, 1..M
  TVector LLn;      // log-likelihood of each data row, 1..N
  TMatrix A;        // regularised normal matrix of the M-step, M x M
  TMatrix L;        // its lower Cholesky factor
  TMatrix B;        // responsibility-weighted data sums per node, K x D
  TVector G;        // total responsibility of each node, 1..K

  TcGTM() = default;
  static std::unique_ptr<TGTMBase> Create();

  void UpdateMatY();
  void CompDist2();
  // Z[n][d] := X[n][d] for n = 1..N, d = 1..D.
  void LoadZ(const TMatrix& X);

  using TGTMFull::Init;
  // The dense model's Init(), then the arrays of the EM steps.
  void Init() override;
  // Set-up for projecting n rows on a loaded model.
  void Init(int n);
  // Set-up and, for a new model, the initial map; then node images and distances.
  void Init(int K, int M, double sigma) override;
  // Training set-up: Init(K, M, sigma); an alpha of exactly -1 means 1.0.
  void Init1(int K, int M, double sigma, double alpha);
  // A new block of n rows X replaces the data.
  void InitB(const TMatrix& X, int n);

  void Expectation();
  // Raises EGTMError when the normal matrix cannot be factored.
  void Maximization();
  // The mean log-likelihood of the N rows; fills LLn.
  double LogLikelyhood() override;
  using TGTMFull::Project;
  // Projects n pre-processed rows: E-step on them, then Proj.
  void Project(const TMatrix& Rows, int n) override;

protected:
  // Dist2 of rows First..Last from the current node images.
  void CompDist2Rows(int First, int Last);
  // The E-step of rows First..Last, terms below Cut set to 0.
  void ExpectationRows(int First, int Last, double Cut);
  // The mean log-likelihood of rows First..Last; fills LLn[First..Last].
  double LogLikelihoodRows(int First, int Last);
  // The weights from G and B: the regularised normal matrix, its factor (EGTMError when it
  // cannot be factored) and one solve per descriptor.
  void SolveWeights();

private:
  void SizeArrays();

  TMatrix RhsRows_, SolRows_; // the weight solves of all descriptors, run side by side
  gtmk::TAlignedVector YT_;   // node images packed for the distance loop
  gtmk::TAlignedVector WT_;   // weights transposed for the node images
};

} // namespace pardel
