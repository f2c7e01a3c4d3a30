/*
 * Gives the minimum, maximum, sign and swap of doubles and 32-bit integers with plain comparisons,
 * so each NaN case follows from which operand a false comparison picks.
 */
#include "uminmax.h"

#include <cmath>

namespace pardel {

double FMin(double X, double Y) {
  return X <= Y ? X : Y;
}

double FMax(double X, double Y) {
  return X >= Y ? X : Y;
}

int32_t IMin(int32_t X, int32_t Y) {
  return X > Y ? Y : X;
}

int32_t IMax(int32_t X, int32_t Y) {
  return X < Y ? Y : X;
}

int32_t Sgn(double X) {
  return X >= 0.0 ? 1 : -1;
}

int32_t Sgn0(double X) {
  if (X > 0.0) return 1;
  // Both +0.0 and -0.0 compare equal to 0.0, so each gives 0.
  if (X == 0.0) return 0;
  return -1;
}

double DSgn(double A, double B) {
  // A B of -0.0 is not below 0.0, so it gives |A|, not -|A|.
  return B < 0.0 ? -std::fabs(A) : std::fabs(A);
}

void FSwap(double& X, double& Y) {
  const double t = X;
  X = Y;
  Y = t;
}

void ISwap(int32_t& X, int32_t& Y) {
  const int32_t t = X;
  X = Y;
  Y = t;
}

} // namespace pardel
