#include "utrigo.h"

#include "uminmax.h"
#include "utypes.h"

#include <cmath>

namespace pardel {

namespace {

// The reductions of FixAngle and ArcTan2 work at extended precision.
constexpr long double PiExt = 3.14159265358979323846264338327950288L;
constexpr long double TwoPiExt = 6.28318530717958647692528676655900577L;
// The constants returned as results are doubles.
constexpr double PiDbl = 3.14159265358979323846;
constexpr double PiDiv2 = 1.57079632679489661923;
// The kernel's largest number, slightly below the largest double.
constexpr double MaxNum = 1.797693134862315E+308;
// Beyond this magnitude stepping by 2*pi takes too long (or no longer changes the value),
// so the angle is first replaced by its exact remainder.
constexpr double StepLimit = 65536.0;

} // namespace

double Pythag(double X, double Y) {
  SetErrCode(KernelOk);
  const double a = std::fabs(X), b = std::fabs(Y);
  if (a > b) {
    const double r = b / a;
    return a * std::sqrt(1.0 + r * r);
  }
  if (a <= b && b == 0.0) return 0.0;
  const double r = a / b;
  return b * std::sqrt(1.0 + r * r);
}

double FixAngle(double Theta) {
  SetErrCode(KernelOk);
  if (std::isinf(Theta)) return Theta;
  if (std::fabs(Theta) > StepLimit)
    Theta = static_cast<double>(std::fmod(static_cast<long double>(Theta), TwoPiExt));
  while (Theta > PiExt) Theta = static_cast<double>(Theta - TwoPiExt);
  while (Theta <= -PiExt) Theta = static_cast<double>(Theta + TwoPiExt);
  return Theta;
}

double Tan(double X) {
  SetErrCode(KernelOk);
  const double s = std::sin(X);
  const double c = std::cos(X);
  if (c == 0.0) return DefaultVal(KernelSingular, Sgn(s) * MaxNum);
  return s / c;
}

double ArcSin(double X) {
  SetErrCode(KernelOk);
  if (X < -1.0 || X > 1.0) return DefaultVal(KernelNonConvergence, 0.0);
  if (X == 1.0) return PiDiv2;
  if (X == -1.0) return -PiDiv2;
  return std::atan(X / std::sqrt(1.0 - X * X));
}

double ArcCos(double X) {
  SetErrCode(KernelOk);
  if (X < -1.0 || X > 1.0) return DefaultVal(KernelNonConvergence, 0.0);
  if (X == 1.0) return 0.0;
  if (X == -1.0) return PiDbl;
  return PiDiv2 - std::atan(X / std::sqrt(1.0 - X * X));
}

double ArcTan2(double Y, double X) {
  SetErrCode(KernelOk);
  if (X == 0.0) {
    if (Y == 0.0) return 0.0;
    return Y > 0.0 ? PiDiv2 : -PiDiv2;
  }
  const double t = std::atan(Y / X);
  if (X < 0.0) return static_cast<double>(Y >= 0.0 ? t + PiExt : t - PiExt);
  return t;
}

} // namespace pardel
