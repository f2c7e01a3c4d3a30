// Minimum, maximum, sign and swap of doubles and integers. A comparison with NaN is
// false, which decides what each function gives for a NaN argument.
#pragma once

#include <cstdint>

namespace pardel {

// X when X <= Y, else Y (so Y when either is NaN).
double FMin(double X, double Y);
// X when X >= Y, else Y (so Y when either is NaN).
double FMax(double X, double Y);
int32_t IMin(int32_t X, int32_t Y);
int32_t IMax(int32_t X, int32_t Y);
// 1 when X >= 0 (also for 0), else -1 (also for NaN).
int32_t Sgn(double X);
// 1, 0 or -1 for a positive, zero or negative X; -1 for NaN.
int32_t Sgn0(double X);
// |A| carrying the sign of B: -|A| when B < 0, else |A| (also for a NaN B).
double DSgn(double A, double B);
void FSwap(double& X, double& Y);
void ISwap(int32_t& X, int32_t& Y);

} // namespace pardel
