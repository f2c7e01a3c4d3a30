// The multinomial GTM: every node is a probability distribution over the D descriptors, and
// a row of descriptor counts is explained by the nodes under which its counts are likely.
#pragma once

#include "UGTMSparse.h"
#include "ugtmkernels.h"

#include <cstdint>
#include <vector>

namespace pardel {

struct dXY {
  double X = 0;
  double Y = 0;
};
using PdXY = dXY*;
using AdXY = std::vector<dXY>;

// True when |a - b| < eps (strictly).
bool Equal(double a, double b, double eps);

// About how many bytes the arrays of a multinomial map take: the basis (K x M), the weights
// and their update (D x M, two), the node distributions with their logarithms and the
// transposed scratch (D x K, three) and the responsibilities (K x N).
double MultinomialMapBytes(int K, int M, int D, int N);

class TuGTMMN : public TGTMSparse {
public:
  TMatrix P;    // P[d][k]: probability of descriptor d under node k, rows 1..D, columns 1..K
  TMatrix LogP; // ln P, 0 where P is exactly 0

  TuGTMMN() = default;
  static std::unique_ptr<TGTMBase> Create();

  using TGTMSparse::Init;
  // The sparse Init(), then every row of Phi scaled to sum 1; P and LogP sized D x K.
  void Init() override;
  // Set-up for projecting n rows on a loaded model.
  void Init(int n);
  // Training set-up; a width not above 0 becomes sqrt(M - 1) / 2, announced on standard
  // output ("Default RBF width value: ..."); M = 1 has no such width and is refused.
  void Init(int K, int M, double Width) override;
  // The block size takes part in no computation.
  void Init(int K, int M, double Width, int BlockSize);

  // Drops every training cell.
  void ResetZ();
  // R sized to rows 0..b and columns 0..a (so ReDimR(N, K) gives R its K x N shape).
  void ReDimR(int a, int b);

  // P and LogP from the weights, then R from the cells of S. A cell outside rows 1..N or
  // descriptors 1..D is refused.
  void Expectation();
  // Multiplicative update of W from P and R of the last E-step; returns the mean absolute
  // weight change.
  double Maximization();
  // ln of the likelihoods of all rows under all nodes summed, divided by N * K (minus
  // infinity when every term underflows). Not the virtual slot, which stays abstract here:
  // this figure is not the per-row mean of the classic models.
  double LogLikelyhood() const;

  using TGTMSparse::Project;
  void Project() override;
  // S takes the cells of Rows (the training cells are dropped), then E-step and Proj.
  void Project(const TSMatrix& Rows) override;
  // The same for n rows: a row without a cell, also after the last row that holds one, is
  // projected too (the same responsibility on every node).
  void Project(const TSMatrix& Rows, int n);

private:
  void NodeDistributions();
  void GroupCells() const;

  // The cells of S grouped by row, each row's cells in list order.
  mutable std::vector<int> RowStart_, Cursor_;
  mutable std::vector<int32_t> CellCol_;
  mutable std::vector<double> CellVal_;
  gtmk::TAlignedVector WT_; // weights transposed and padded for the node images
  TMatrix PT_;              // P before normalisation, transposed (K x D)
  TMatrix Wn_;              // the new weights of the M-step
};

} // namespace pardel
