// Overflow-safe hypotenuse, angle reduction, and tangent and inverse trigonometric
// functions that report domain errors through the kernel error code. Every function
// sets the code to KernelOk when it starts, so afterwards the code tells that call's
// outcome. Angles are in radians.
#pragma once

namespace pardel {

// sqrt(X^2 + Y^2) without overflow in the squares.
double Pythag(double X, double Y);
// Theta reduced to (-pi, pi] by steps of 2*pi (pi at extended precision). Infinities are
// returned as they are; huge magnitudes are first reduced by an exact remainder.
double FixAngle(double Theta);
// sin X / cos X; when the cosine is exactly 0, the kernel's largest number with the sign
// of the sine and KernelSingular.
double Tan(double X);
// Outside [-1, 1]: 0 and KernelNonConvergence.
double ArcSin(double X);
double ArcCos(double X);
// The angle of (X, Y) in (-pi, pi]; 0 for the origin.
double ArcTan2(double Y, double X);

} // namespace pardel
