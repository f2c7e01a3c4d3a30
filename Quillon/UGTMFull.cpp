#include "UGTMFull.h"

#include "ioSVM.h"
#include "unipals.h"
#include "upca.h"
#include "usvd.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace pardel {

namespace {

// The entries of the lines read, kept compactly until the data matrix is sized, in blocks that
// go back to the system as soon as the read is done. Each block doubles the one before, from a
// small first one up to a large one, so that a short read (a block of a block run, a small
// file) takes little memory and a long one few blocks.
class TRowStore {
public:
  struct TEntry {
    int32_t Idx;
    double Val;
  };
  struct TRow {
    const TEntry* First;
    int Count;
  };
  std::vector<TRow> Rows;

  int Largest = 0;    // the largest index of the entries added (0 when none is above 0)
  int BeyondLine = 0; // the reader's first line with an entry beyond the model's D, 0 for none

  // Keeps the entries of one line; returns the line's largest index (0 when none is above 0).
  int Add(const LRDsc& V) {
    const size_t need = static_cast<size_t>(V.Count());
    if (Blocks_.empty() || Used_ + need > Size_) {
      Size_ = std::max(need, std::clamp(2 * Size_, FirstBlockEntries, LargestBlockEntries));
      Blocks_.push_back(std::make_unique_for_overwrite<TEntry[]>(Size_)); // written before read
      Used_ = 0;
    }
    TEntry* e = Blocks_.back().get() + Used_;
    int largest = 0;
    for (const RDsc& r : V) {
      *e++ = {r.Idx, r.Val};
      largest = std::max(largest, r.Idx);
    }
    Rows.push_back({Blocks_.back().get() + Used_, V.Count()});
    Used_ += need;
    Largest = std::max(Largest, largest);
    return largest;
  }

private:
  static constexpr size_t FirstBlockEntries = size_t{1} << 10;
  static constexpr size_t LargestBlockEntries = size_t{1} << 20;
  std::vector<std::unique_ptr<TEntry[]>> Blocks_;
  size_t Used_ = 0, Size_ = 0;
};

// Reads lines as the dense readers do: stops at the end of the file, or once nMax lines have
// been read when nMax >= 0 (the test follows each line, so nMax = 0 reads one). Rows to train
// on (Training) refuse at its line an index that no map holds, as the sparse reader does.
// Training checks every index; rows to project (Training false) note the first line with an
// entry beyond the model's D descriptors.
void ReadRows(TTextReader& Reader, int nMax, bool Training, int D, TRowStore& Store) {
  while (!Reader.Eof()) {
    const std::unique_ptr<LRDsc> v = ReadLnSVM(Reader, ERepeatedIndex::KeepLast);
    const int largest = Store.Add(*v);
    if (Training) Reader.Place().Reading([&] { CheckAttributeIndex(largest); });
    if (!Training && largest > D && Store.BeyondLine == 0) Store.BeyondLine = Reader.Line();
    const int count = static_cast<int>(Store.Rows.size());
    if (nMax < 0 ? Reader.Eof() : count >= nMax) break;
  }
}

void CheckSizes(size_t Rows, int Attributes) {
  if (Rows > MaxBound) throw OverMaximumAllowed("dataset size", static_cast<long long>(Rows));
  if (Attributes > MaxBound) throw OverMaximumAllowed("number of attributes", Attributes);
}

// A fresh n x D matrix of zeros holding the entries whose index lies in 0..D; the others
// have no column here.
void FillRows(const TRowStore& Store, int D, TMatrix& X) {
  DimMatrix(X, -1, -1);
  DimMatrix(X, static_cast<int>(Store.Rows.size()), D);
  for (size_t i = 0; i < Store.Rows.size(); ++i) {
    double* x = X[static_cast<int>(i) + 1];
    const TRowStore::TRow& row = Store.Rows[i];
    for (int j = 0; j < row.Count; ++j)
      if (row.First[j].Idx >= 0 && row.First[j].Idx <= D) x[row.First[j].Idx] = row.First[j].Val;
  }
}

} // namespace

std::unique_ptr<TGTMBase> TGTMFull::Create() {
  return std::make_unique<TGTMFull>();
}

void TGTMFull::DimMean() {
  if (D == 0) throw EGTMError("ERROR TGTMFull.DimMean: input space dimension D not set.");
  DimVector(Mean, D);
}

void TGTMFull::DimMean(int Ub) {
  DimVector(Mean, Ub);
}

void TGTMFull::DimSD() {
  if (D == 0) throw EGTMError("ERROR TGTMFull.DimSD: input space dimension D not set.");
  DimVector(SD, D);
}

void TGTMFull::DimSD(int Ub) {
  DimVector(SD, Ub);
}

void TGTMFull::DimPC123() {
  if (D == 0) throw EGTMError("ERROR TGTMFull.DimPC123: input space dimension D not set.");
  DimMatrix(PC123, D, 3);
}

void TGTMFull::DimPC123(int Ub1, int Ub2) {
  DimMatrix(PC123, Ub1, Ub2);
}

void TGTMFull::Init() {
  TGTMBase::Init();
  DimR();
}

void TGTMFull::Init(int K, int M, double sigma) {
  TGTMBase::Init(K, M, sigma);
  DimR();
  if (!ModelLoaded) InitFromPrincipalComponents();
}

void TGTMFull::Project() {
  TGTMBase::Project();
}

void TGTMFull::Project(const TMatrix&, int) {
  throw EAbstractError();
}

void TGTMFull::ReadMols(TTextReader& Reader, int nMax) {
  N = 0;
  D = 0;
  {
    TRowStore rows;
    ReadRows(Reader, nMax, true, 0, rows);
    CheckSizes(rows.Rows.size(), rows.Largest);
    if (rows.Largest == 0)
      throw NoDataToTrainOn(Reader.Place().File(), static_cast<int>(rows.Rows.size()));
    N = static_cast<int>(rows.Rows.size());
    D = rows.Largest;
    FillRows(rows, D, Data);
  }
  DimMatrix(Z, -1, -1);
  DimMatrix(Z, N, D);
  if (!ModelLoaded) {
    DimMean();
    DimSD();
    VecMean(Data, 1, N, D, Mean);
    VecSD(Data, 1, N, D, Mean, SD);
  } else if (Mean.High() < D || SD.High() < D) {
    throw EGTMError("ERROR: the data have " + std::to_string(D) +
                    " attributes, more than the loaded model scales.");
  }
  ScaleVar(Data, 1, N, D, Mean, SD, Z, Preprocess);
}

void TGTMFull::ReadMols(TTextReader& Reader, TMatrix& Rows, int& n, int nMax) {
  TRowStore rows;
  ReadRows(Reader, nMax, false, D, rows);
  RowsBeyondLine = rows.BeyondLine;
  n = static_cast<int>(rows.Rows.size());
  RowsD = rows.Largest;
  DimMatrix(Rows, -1, -1);
  CheckSizes(rows.Rows.size(), D);
  if (Mean.High() < D || SD.High() < D)
    throw EGTMError("ERROR: the model holds no column means and scales for its " +
                    std::to_string(D) + " attributes.");
  TMatrix raw;
  FillRows(rows, D, raw);
  DimMatrix(Rows, n, D);
  ScaleVar(raw, 1, n, D, Mean, SD, Rows);
}

void TGTMFull::InitFromPrincipalComponents() {
  // Loadings on the first three axes of Z, each scaled by the root of its eigenvalue.
  TVector e;
  NIPALS(PC123, e, 3, Z, 1, N, D, 1E-16, 1000);
  for (int c = 1; c <= 3; ++c) {
    const double root = std::sqrt(e[c]);
    for (int d = 1; d <= D; ++d) PC123[d][c] = root * PC123[d][c];
  }
  // Images of the nodes when the latent square lies on the span of the first two axes.
  TMatrix A;
  DimMatrix(A, D, K);
  for (int d = 1; d <= D; ++d)
    for (int k = 1; k <= K; ++k) A[d][k] = PC123[d][1] * MatX[k][1] + PC123[d][2] * MatX[k][2];
  // Pseudo-inverse of the basis.
  TMatrix U, V, P;
  TVector S;
  DimMatrix(U, K, M);
  for (int k = 1; k <= K; ++k)
    for (int m = 1; m <= M; ++m) U[k][m] = Phi[k][m];
  DimVector(S, M);
  DimMatrix(V, M, M);
  SV_Decomp(U, 1, K, M, S, V);
  if (MathErr() == KernelNonConvergence)
    throw EGTMError("ERROR Init: Non-convergence (inverse matrix)!");
  if (MathErr() == KernelBadDimension)
    throw EGTMError("ERROR Init: BUG!! nrows=" + std::to_string(K) +
                    "< ncols=" + std::to_string(M) +
                    ". SVD not defined. Number of nodes should be larger than number of RBF.");
  SV_SetZero(S, 1, M, 1E-18);
  DimMatrix(P, M, K);
  InvSVD(U, S, V, 1, K, M, P);
  // Weights: the least-squares fit of the node images by the basis.
  for (int d = 1; d <= D; ++d)
    for (int m = 1; m <= M; ++m) {
      double w = 0;
      for (int k = 1; k <= K; ++k) w += A[d][k] * P[m][k];
      W[d][m] = w;
    }
  // Inverse variance from the spacing of the first two node images, at least the third
  // eigenvalue.
  double s = 0;
  if (K >= 2) { // a map of one node has no spacing: only the eigenvalue counts
    for (int d = 1; d <= D; ++d) {
      const double diff = A[d][1] - A[d][2];
      s += diff * diff;
    }
    s = 0.25 * s;
  }
  if (s < e[3]) s = e[3];
  if (!(s > 0))
    throw EGTMError("ERROR Init: the data have no spread (all rows equal), so the noise "
                    "variance cannot be initialised.");
  beta = 1 / s;
}

} // namespace pardel
