/*
 * Keeps the kernel's process-wide error code and the AutoInit switch, each behind a setter and
 * getter, and checks 1-based vectors and matrices for finite entries. DefaultVal sets the code and
 * returns the caller's fallback value in one expression.
 */
#include "utypes.h"

#include <cmath>

namespace pardel {

namespace {
int gErrCode = KernelOk;
bool gAutoInit = false;
} // namespace

void SetErrCode(int ErrCode) {
  gErrCode = ErrCode;
}
int MathErr() {
  return gErrCode;
}

double DefaultVal(int ErrCode, double DefVal) {
  SetErrCode(ErrCode);
  return DefVal;
}

void SetAutoInit(bool AutoInit) {
  gAutoInit = AutoInit;
}
bool AutoInit() {
  return gAutoInit;
}

bool AllFinite(const TMatrix& X, int Rows, int FirstCol, int LastCol) {
  for (int r = 1; r <= Rows; ++r)
    for (int c = FirstCol; c <= LastCol; ++c)
      if (!std::isfinite(X[r][c])) return false;
  return true;
}

bool AllFinite(const TVector& V, int Count) {
  for (int i = 1; i <= Count; ++i)
    if (!std::isfinite(V[i])) return false;
  return true;
}

} // namespace pardel
