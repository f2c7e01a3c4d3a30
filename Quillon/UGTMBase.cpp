/*
 * Builds the error texts the engine throws, and sets up the base model: it checks the sizes, lays
 * golden-ratio lattices for RBF centres and nodes, fills a Gaussian basis and projects data rows
 * through the responsibilities. Init(K, M, sigma) stores the sizes and width, then Init() checks
 * them and any loaded weights, sizes Phi and W, builds MatM and MatX and fills Phi from their
 * distances. Project reads MatX and R, so Init and a filled K x N R must come first. FitMatrix and
 * FitVector resize only when the shape differs or AutoInit is set.
 */
#include "UGTMBase.h"

#include "uexp.h"
#include "unumtext.h"

#include <cmath>
#include <string>

namespace pardel {

EGTMError OverMaximumAllowed(const std::string& What, long long Value) {
  return EGTMError("ERROR: " + What + " (" + std::to_string(Value) +
                   ") over the maximum allowed (" + std::to_string(MaxBound) + ")");
}

void CheckAttributeIndex(int Index) {
  if (Index > MaxBound) throw OverMaximumAllowed("number of attributes", Index);
}

EGTMError BelowMinimumAllowed(const std::string& What, long long Value, long long Minimum) {
  return EGTMError("ERROR: " + What + " (" + std::to_string(Value) +
                   ") below the minimum allowed (" + std::to_string(Minimum) + ")");
}

EGTMError NoDataToTrainOn(const std::string& FileName, int Lines) {
  const std::string no = "ERROR: no data to train on. ";
  const char* const entry = " (an index:value entry with an index of 1 or more).";
  if (Lines == 0) return EGTMError(no + "The file " + FileName + " holds no line.");
  if (Lines == 1)
    return EGTMError(no + "The line read from " + FileName + " holds no descriptor" + entry);
  return EGTMError(no + "None of the " + std::to_string(Lines) + " lines read from " + FileName +
                   " holds a descriptor" + entry);
}

// Bytes = 2.5e10 gives GB = 25, which llround prints as "25"; 3.4e9 gives 3.4, which goes to
// FloatToGeneral.
EGTMError NotEnoughMemory(int K, int M, double Bytes) {
  // Whole gigabytes from 10 on, two significant digits below.
  const double GB = Bytes / 1e9;
  const std::string about = GB >= 10 ? std::to_string(std::llround(GB)) : FloatToGeneral(GB, 2);
  return EGTMError("ERROR: not enough memory for a map of " + std::to_string(K) + " nodes and " +
                   std::to_string(M) + " basis functions (about " + about + " GB)");
}

TMatrix CreateMMatrix(int n) {
  if (n < 1)
    throw EGTMError("ERROR CreateMMatrix: the number of points (" + std::to_string(n) +
                    ") must be at least 1.");
  if (n > MaxBound) throw OverMaximumAllowed("number of points", n);
  TMatrix L;
  DimMatrix(L, n, 2);
  // With n = 1 the general path would divide by zero: x = 1 and h = 1 make 1 - h zero, and one y
  // makes maxY - minY zero.
  if (n == 1) return L;                              // the single point (0, 0)
  const long double golden = 3.2360679774997896964L; // 1 + sqrt(5)
  TVector x, y;
  DimVector(x, n);
  DimVector(y, n);
  double minY = 1.0, maxY = 0.0;
  for (int i = 1; i <= n; ++i) {
    x[i] = static_cast<double>(i) / n;
    // i times half of 1 + sqrt(5) is formed in long double before the fraction is taken. For i =
    // 1, t ≈ 1.618 and y ≈ 0.618; for i = 2, t ≈ 3.236 and y ≈ 0.236.
    const double t = static_cast<double>(i * golden * 0.5L);
    y[i] = t - std::trunc(t);
    if (y[i] < minY) minY = y[i];
    if (y[i] > maxY) maxY = y[i];
  }
  const double h = 1.0 / n;
  for (int i = 1; i <= n; ++i) {
    // x runs from h to 1, so h maps to -1 and 1 maps to 1. For n = 4: x = 0.25, 0.5, 0.75, 1 gives
    // -1, -1/3, 1/3, 1.
    L[i][1] = 2 * (x[i] - h) / (1 - h) - 1;
    // The smallest fraction goes to -1 and the largest to 1. For n = 2, y = 0.618 and 0.236 become
    // 1 and -1.
    L[i][2] = 2 * (y[i] - minY) / (maxY - minY) - 1;
  }
  return L;
}

void FitMatrix(TMatrix& M, int Ub1, int Ub2) {
  // Under AutoInit, Dim hands back fresh zeros without copying, even at the same shape; otherwise
  // a matching matrix keeps its contents.
  if (M.High() != Ub1 || M.ColHigh() != Ub2 || AutoInit()) DimMatrix(M, Ub1, Ub2);
}

void FitVector(TVector& V, int Ub) {
  if (V.High() != Ub || AutoInit()) DimVector(V, Ub);
}

namespace {

// A lattice needs at least one point and the automatic width divides by sqrt(K); no array
// holds more than MaxBound rows.
void CheckMapSizes(int K, int M) {
  if (K < 1 || M < 1)
    throw EGTMError("ERROR TGTMBase.Init: the number of samples K (" + std::to_string(K) +
                    ") and the number of traits M (" + std::to_string(M) + ") must be at least 1.");
  if (K > MaxBound) throw OverMaximumAllowed("number of samples", K);
  if (M > MaxBound) throw OverMaximumAllowed("number of traits", M);
}

// A loaded model's weights are the start of the map: its M must be theirs, and they must
// cover the D descriptors of the data.
void CheckLoadedWeights(const TMatrix& W, int D, int M) {
  if (W.ColHigh() != M)
    throw EGTMError("ERROR: the loaded model has M = " + std::to_string(W.ColHigh()) +
                    " basis functions, the map to train M = " + std::to_string(M) +
                    ". Train with the model's M, or without a model.");
  if (W.High() < D)
    throw EGTMError("ERROR: the loaded model has D = " + std::to_string(W.High()) +
                    " descriptors, the data D = " + std::to_string(D) +
                    ". Train on data within the model's descriptors, or without a model.");
}

} // namespace

void TGTMBase::Init(int K, int M, double sigma) {
  CheckMapSizes(K, M);
  this->K = K;
  this->M = M;
  // A positive width is kept, and so is NaN; 0 or less becomes 5.64 / sqrt(K), so K = 100 gives
  // 0.564.
  if (sigma > 0 || std::isnan(sigma))
    this->sigma = sigma;
  else
    this->sigma = 5.64 / std::sqrt(static_cast<double>(K));
  Init();
}

void TGTMBase::Init() {
  // Repeated here because Init() can also run on fields set directly.
  CheckMapSizes(K, M);
  // Only exactly 0 is refused here; the basis divides by sigma squared.
  if (sigma == 0) throw EGTMError("ERROR TGTMBase.Init: the RBF width sigma must not be 0.");
  // Loaded weights are checked before anything is sized, so a refusal leaves the arrays as they
  // were.
  if (ModelLoaded) CheckLoadedWeights(W, D, M);
  FitMatrix(Phi, K, M);
  if (!ModelLoaded) DimW();
  // Both lattices are rebuilt on every call, and CreateMMatrix refuses sizes outside 1..MaxBound.
  MatM = CreateMMatrix(M);
  MatX = CreateMMatrix(K);
  const double s2 = sigma * sigma;
  for (int k = 1; k <= K; ++k)
    for (int m = 1; m <= M; ++m) {
      const double dx = MatM[m][1] - MatX[k][1];
      const double dy = MatM[m][2] - MatX[k][2];
      // Only the second coordinate's term is scaled by the width: stored weights fit this basis.
      Phi[k][m] = GTMExp(-0.5 * (dx * dx + dy * dy / s2));
    }
}

double TGTMBase::LogLikelyhood() {
  // The base class has no likelihood of its own.
  throw EAbstractError();
}

void TGTMBase::Project() {
  // Proj[n] becomes the sum over k of R[k][n] * MatX[k], so R must have rows 1..K and columns
  // 1..N.
  DimMatrix(Proj, N, 2);
  for (int n = 1; n <= N; ++n) Proj[n][1] = Proj[n][2] = 0;
  for (int k = 1; k <= K; ++k) {
    const double x1 = MatX[k][1], x2 = MatX[k][2];
    const double* r = R[k];
    // With n in the inner loop, each row of R is read in memory order.
    for (int n = 1; n <= N; ++n) {
      Proj[n][1] += x1 * r[n];
      Proj[n][2] += x2 * r[n];
    }
  }
}

void TGTMBase::DimR() {
  // Only sizes of exactly 0 are refused; through FitMatrix, an R of the right shape keeps its
  // values.
  if (K == 0 || N == 0)
    throw EGTMError(
        "ERROR TGTMBase.DimR: number of samples K and/or number of instances N not set.");
  FitMatrix(R, K, N);
}

void TGTMBase::DimR(int Ub1, int Ub2) {
  // The sized variants skip all checks and always go through DimMatrix, which keeps what fits
  // unless AutoInit is set.
  DimMatrix(R, Ub1, Ub2);
}

void TGTMBase::DimW() {
  if (D == 0 || M == 0)
    throw EGTMError(
        "ERROR TGTMBase.DimW: input space dimension D and/or number of traits M not set.");
  // W gets rows 0..D and columns 0..M.
  FitMatrix(W, D, M);
}

void TGTMBase::DimW(int Ub1, int Ub2) {
  DimMatrix(W, Ub1, Ub2);
}

void TGTMBase::DimMatM() {
  if (M == 0) throw EGTMError("ERROR TGTMBase.DimMatM: number of traits M not set.");
  DimMatrix(MatM, M, 2);
}

void TGTMBase::DimMatM(int Ub) {
  DimMatrix(MatM, Ub, 2);
}

void TGTMBase::DimMatX() {
  if (K == 0) throw EGTMError("ERROR TGTMBase.DimMatX: number of samples K not set.");
  DimMatrix(MatX, K, 2);
}

void TGTMBase::DimMatX(int Ub) {
  DimMatrix(MatX, Ub, 2);
}

} // namespace pardel
