// The root of the GTM model family: map sizes, latent lattices, basis, weights,
// responsibilities and projections, and the golden-ratio lattice of the latent square.
#pragma once

#include "utypes.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace pardel {

// An error that stops a run of the engine (sizes not set or out of range, a failed
// decomposition or factorisation); what() is the text shown to the user.
struct EGTMError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The refusal of a size beyond what the engine's arrays hold (MaxBound), read from data or
// from a model file: "ERROR: <What> (<Value>) over the maximum allowed (32767)".
EGTMError OverMaximumAllowed(const std::string& What, long long Value);
// Refuses a descriptor index of rows to train on that no map holds (above MaxBound), as
// OverMaximumAllowed("number of attributes", Index).
void CheckAttributeIndex(int Index);
// The refusal of a size below Minimum read from a model file, in the same words:
// "ERROR: <What> (<Value>) below the minimum allowed (<Minimum>)".
EGTMError BelowMinimumAllowed(const std::string& What, long long Value, long long Minimum = 1);
// The refusal of rows to train on that give no map: the Lines lines read from FileName hold
// no descriptor, or there are none.
EGTMError NoDataToTrainOn(const std::string& FileName, int Lines);
// The refusal of a map whose arrays do not fit in memory: "ERROR: not enough memory for a map
// of <K> nodes and <M> basis functions (about <Bytes in GB> GB)".
EGTMError NotEnoughMemory(int K, int M, double Bytes);

// Raised by an operation that the model's class does not provide.
struct EAbstractError : std::logic_error {
  EAbstractError() : std::logic_error("Abstract method called") {}
};

// n points of the latent square [-1, 1] x [-1, 1] in rows 1..n (rows 0..n, columns 0..2):
// the first coordinate evenly spaced, the second the fractional parts of i times the golden
// ratio spread over [-1, 1]. n below 1 or above MaxBound is refused.
TMatrix CreateMMatrix(int n);

class TGTMBase;
// A class reference of the model family: calling it creates an object of that class.
using TGTMClass = std::unique_ptr<TGTMBase> (*)();

class TGTMBase {
public:
  TMatrix MatM; // RBF centres, rows 1..M, columns 1..2
  TMatrix MatX; // latent samples (nodes), rows 1..K, columns 1..2
  TMatrix Phi;  // basis: activation of RBF m at node k, rows 1..K, columns 1..M
  int N = 0;
  int D = 0;
  int K = 0;
  int M = 0;
  int nIter = 0;
  double sigma = 1.0;
  TMatrix W;    // weights, rows 1..D, columns 0..M (column 0 holds 0)
  TMatrix R;    // responsibilities, rows 1..K, columns 1..N
  TMatrix Proj; // projections, rows 1..N, columns 1..2
  bool ModelLoaded = false;

  virtual ~TGTMBase() = default;
  TGTMBase(const TGTMBase&) = delete;
  TGTMBase& operator=(const TGTMBase&) = delete;

  // Sets K, M and the width (0 or less: 5.64 / sqrt(K)), then runs Init().
  virtual void Init(int K, int M, double sigma);
  // Builds the lattices and the basis for the sizes set; sizes W unless the model was loaded.
  // The weights of a loaded model start the map: a map of another M, or data of more
  // descriptors than they cover, is refused before anything is sized.
  virtual void Init();
  virtual double LogLikelyhood();
  // Proj := the responsibility-weighted mean node position of every data row.
  virtual void Project();

  // The sizing routines without arguments refuse sizes that are not set (exactly 0).
  void DimR();
  void DimR(int Ub1, int Ub2);
  void DimW();
  void DimW(int Ub1, int Ub2);
  void DimMatM();
  void DimMatM(int Ub);
  void DimMatX();
  void DimMatX(int Ub);

protected:
  TGTMBase() = default;
};

// Sizes M to rows 0..Ub1 and columns 0..Ub2 like DimMatrix, without copying when it already
// has that shape (large matrices are sized more than once while a model initialises).
void FitMatrix(TMatrix& M, int Ub1, int Ub2);
void FitVector(TVector& V, int Ub);

} // namespace pardel
