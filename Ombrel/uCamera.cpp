#include "uCamera.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace pardel {

namespace {

constexpr float DegToRad = std::numbers::pi_v<float> / 180.0f;
// Closest approach to the poles, in radians, so that the view keeps a defined right axis.
constexpr float PoleMargin = 0.025f;
// Smallest angle (as its tangent) that a framed scene spans; below it is rounding, not extent.
constexpr float MinReach = 1e-5f;

TVec3f Sub(const TVec3f& A, const TVec3f& B) {
  return {A.x - B.x, A.y - B.y, A.z - B.z};
}
TVec3f Cross(const TVec3f& A, const TVec3f& B) {
  return {A.y * B.z - A.z * B.y, A.z * B.x - A.x * B.z, A.x * B.y - A.y * B.x};
}
float Dot(const TVec3f& A, const TVec3f& B) {
  return A.x * B.x + A.y * B.y + A.z * B.z;
}
float Length(const TVec3f& A) {
  return std::sqrt(Dot(A, A));
}
TVec3f Scaled(const TVec3f& A, float F) {
  return {A.x * F, A.y * F, A.z * F};
}

// The camera's right axis for a view direction; straight up or down it falls back to +x.
TVec3f RightAxis(const TVec3f& Forward) {
  const TVec3f right = Cross(Forward, {0, 1, 0});
  const float len = Length(right);
  return len < 1e-6f ? TVec3f{1, 0, 0} : Scaled(right, 1 / len);
}

struct TAxes {
  TVec3f Right, Up, Forward;
};

// The camera's axes; a camera at its target looks down -z.
TAxes Axes(const TVec3f& Position, const TVec3f& Target) {
  const TVec3f toTarget = Sub(Target, Position);
  const float len = Length(toTarget);
  const TVec3f f = len == 0 ? TVec3f{0, 0, -1} : Scaled(toTarget, 1 / len);
  const TVec3f s = RightAxis(f);
  return {s, Cross(s, f), f};
}

// A point ahead of the camera as seen from it: its offsets along the view's right and up axes
// and its depth along the view axis.
struct TSeen {
  double Across, Up, Depth;
};

// The shift of the camera along one of its axes (Offset) that centres the seen points on the
// view axis: the tangents of the outermost points on both sides become opposite. Their sum
// falls as the shift grows, from at least 0 at the smallest offset to at most 0 at the
// largest, so halving that bracket finds it.
double CentringShift(const std::vector<TSeen>& Seen, double TSeen::*Offset) {
  double lo = std::numeric_limits<double>::max(), hi = -lo;
  for (const TSeen& p : Seen) {
    lo = std::min(lo, p.*Offset);
    hi = std::max(hi, p.*Offset);
  }
  auto imbalance = [&](double Shift) {
    double first = std::numeric_limits<double>::max(), last = -first;
    for (const TSeen& p : Seen) {
      const double tangent = (p.*Offset - Shift) / p.Depth;
      first = std::min(first, tangent);
      last = std::max(last, tangent);
    }
    return first + last;
  };
  for (int step = 0; step < 60 && lo < hi; ++step) {
    const double mid = (lo + hi) / 2;
    (imbalance(mid) > 0 ? lo : hi) = mid;
  }
  return (lo + hi) / 2;
}

// The largest tangent off the view axis, along the axis Offset, once shifted by Shift.
double HalfSpan(const std::vector<TSeen>& Seen, double TSeen::*Offset, double Shift) {
  double half = 0;
  for (const TSeen& p : Seen) half = std::max(half, std::abs((p.*Offset - Shift) / p.Depth));
  return half;
}

} // namespace

void TCamera::MoveAroundTarget(float PitchDelta, float TurnDelta) {
  const TVec3f offset = Sub(Position, Target);
  const float r = Length(offset);
  if (r == 0) return;
  // Polar angle from the up axis and azimuth about it.
  const float polar = std::acos(std::clamp(offset.y / r, -1.0f, 1.0f));
  const float azimuth = std::atan2(offset.x, offset.z);
  const float newPolar =
      std::clamp(polar + PitchDelta * DegToRad, PoleMargin, std::numbers::pi_v<float> - PoleMargin);
  const float newAzimuth = azimuth + TurnDelta * DegToRad;
  const float ring = r * std::sin(newPolar);
  Position = {Target.x + ring * std::sin(newAzimuth), Target.y + r * std::cos(newPolar),
              Target.z + ring * std::cos(newAzimuth)};
}

void TCamera::Pan(float Right, float Up) {
  if (Length(Sub(Target, Position)) == 0) return;
  const auto [s, u, f] = Axes(Position, Target);
  const TVec3f delta = {s.x * Right + u.x * Up, s.y * Right + u.y * Up, s.z * Right + u.z * Up};
  Position = {Position.x + delta.x, Position.y + delta.y, Position.z + delta.z};
  Target = {Target.x + delta.x, Target.y + delta.y, Target.z + delta.z};
}

void TCamera::AdjustDistanceToTarget(float Factor) {
  const TVec3f offset = Scaled(Sub(Position, Target), Factor);
  Position = {Target.x + offset.x, Target.y + offset.y, Target.z + offset.z};
}

void TCamera::FrameScene(const std::vector<TVec3f>& Points, int Width, int Height) {
  const auto [s, u, f] = Axes(Position, Target);
  std::vector<TSeen> seen;
  for (const TVec3f& p : Points) {
    const TVec3f d = Sub(p, Position);
    const float depth = Dot(d, f);
    if (depth > NearPlane) seen.push_back({Dot(d, s), Dot(d, u), depth});
  }
  if (seen.empty()) return;
  // A pan keeps every depth, so the scene's centre comes onto the view axis in one move.
  const double right = CentringShift(seen, &TSeen::Across);
  const double up = CentringShift(seen, &TSeen::Up);
  Pan(static_cast<float>(right), static_cast<float>(up));
  // Half of what the centred scene spans, as tangents: the view shows focal x tangent of a half
  // height up and focal x tangent / aspect of a half width across.
  const double across = HalfSpan(seen, &TSeen::Across, right);
  const double high = HalfSpan(seen, &TSeen::Up, up);
  // All of it on the view axis (up to rounding): no extent to frame.
  if (std::max(across, high) < MinReach) return;
  const double aspect =
      static_cast<double>(std::max(Width, 1)) / static_cast<double>(std::max(Height, 1));
  double focal = std::numeric_limits<double>::max();
  if (high >= MinReach) focal = FramedShare / high;
  if (across >= MinReach) focal = std::min(focal, FramedWidthShare * aspect / across);
  FieldOfView = static_cast<float>(2 * std::atan(1 / focal) / DegToRad);
}

TMat4f TCamera::ViewMatrix() const {
  const auto [s, u, f] = Axes(Position, Target);
  // Rows of the rotation: right, up and backward; the eye moves to the origin.
  const TVec3f axes[3] = {s, u, Scaled(f, -1)};
  TMat4f m{};
  for (int row = 0; row < 3; ++row) {
    m[0 + row] = axes[row].x;
    m[4 + row] = axes[row].y;
    m[8 + row] = axes[row].z;
    m[12 + row] = -Dot(axes[row], Position);
  }
  m[15] = 1;
  return m;
}

float TCamera::UnitsPerPixelAtTarget(int ViewHeight) const {
  const float distance = Length(Sub(Target, Position));
  return 2 * distance * std::tan(FieldOfView * DegToRad / 2) /
         static_cast<float>(std::max(ViewHeight, 1));
}

TMat4f TCamera::ProjectionMatrix(int Width, int Height) const {
  const float w = static_cast<float>(std::max(Width, 1));
  const float h = static_cast<float>(std::max(Height, 1));
  const float focal = 1 / std::tan(FieldOfView * DegToRad / 2);
  const float n = NearPlane, fa = DepthOfView;
  TMat4f m{};
  m[0] = focal * h / w;
  m[5] = focal;
  m[10] = -(fa + n) / (fa - n);
  m[11] = -1;
  m[14] = -2 * fa * n / (fa - n);
  return m;
}

TMat4f Multiply(const TMat4f& A, const TMat4f& B) {
  TMat4f c{};
  for (int col = 0; col < 4; ++col)
    for (int row = 0; row < 4; ++row) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += A[k * 4 + row] * B[col * 4 + k];
      c[col * 4 + row] = sum;
    }
  return c;
}

TScreenPoint ProjectToViewport(const TCamera& Camera, const TVec3f& P, int Width, int Height) {
  const TMat4f m = Multiply(Camera.ProjectionMatrix(Width, Height), Camera.ViewMatrix());
  const float v[4] = {P.x, P.y, P.z, 1};
  float clip[4] = {0, 0, 0, 0};
  for (int row = 0; row < 4; ++row)
    for (int k = 0; k < 4; ++k) clip[row] += m[k * 4 + row] * v[k];
  const float w = clip[3];
  return {(clip[0] / w + 1) * 0.5f * Width, (1 - clip[1] / w) * 0.5f * Height, w};
}

void TNavigation::MouseMove(int X, int Y, bool LeftHeld, TCamera& Camera, int ViewHeight) {
  if (LeftHeld) {
    if (!BTRANSLATE) {
      Camera.MoveAroundTarget(static_cast<float>(MY - Y) * 0.8f, static_cast<float>(MX - X) * 0.8f);
    } else {
      // The camera moves against the drag, so the scene goes with the mouse.
      const float unit = Camera.UnitsPerPixelAtTarget(ViewHeight);
      Camera.Pan(static_cast<float>(MX - X) * unit, static_cast<float>(Y - MY) * unit);
    }
  }
  MX = X;
  MY = Y;
}

} // namespace pardel
