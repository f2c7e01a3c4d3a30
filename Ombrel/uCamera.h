// The camera of the 3D view and the mouse navigation that moves it.
#pragma once

#include <array>
#include <vector>

namespace pardel {

struct TVec3f {
  float x = 0, y = 0, z = 0;
};

// A column-major 4 x 4 matrix, as OpenGL takes it.
using TMat4f = std::array<float, 16>;

// Lens of the view: the vertical field of view (degrees) before the first scene frames it, and
// the depth of view (far plane distance). An angle rather than a size in pixels keeps the
// scene's share of the view's height whatever the window size.
constexpr float VerticalFieldOfView = 35.0f;
constexpr float DepthOfView = 100.0f;
constexpr float NearPlane = 0.05f;

// A framed scene is centred in the view and fills this share of its height, unless that would
// make it wider than FramedWidthShare of the view's width, as a wide scene in a narrow window.
constexpr float FramedShare = 0.52f;
constexpr float FramedWidthShare = 0.8f;

// A camera in the coordinates of its parent, aimed at a target; the world's up is +y.
class TCamera {
public:
  TVec3f Position{6, 5, 4};
  TVec3f Target{0, 0, 0};
  float FieldOfView = VerticalFieldOfView; // vertical, degrees

  // Moves around the target on its sphere: the pitch (degrees) tilts the view about the
  // camera's right axis, a positive pitch lowering the camera, and stops just short of
  // straight above or below; the turn (degrees) swings it about the up axis, a positive
  // turn moving it to its right.
  void MoveAroundTarget(float PitchDelta, float TurnDelta);
  // Moves the camera and its target together along the view's right and up axes.
  void Pan(float Right, float Up);
  // Scales the distance to the target: below 1 closer, above 1 farther.
  void AdjustDistanceToTarget(float Factor);

  // Frames Points in a view Width x Height pixels: moves the camera with its target across the
  // view until what the points span as seen from there is centred, then chooses the field of
  // view so that they fill FramedShare of the height and at most FramedWidthShare of the width.
  // Points behind the camera are not counted; without any extent ahead the lens stays as it is.
  void FrameScene(const std::vector<TVec3f>& Points, int Width, int Height);

  TMat4f ViewMatrix() const;
  // Perspective of a viewport of Width x Height pixels with the field of view above; a pixel
  // spans the same angle across and down.
  TMat4f ProjectionMatrix(int Width, int Height) const;
  // Length at the target's distance that one pixel of a view ViewHeight pixels high spans.
  float UnitsPerPixelAtTarget(int ViewHeight) const;
};

TMat4f Multiply(const TMat4f& A, const TMat4f& B);

// Window position (pixels, origin top left) and depth of a point seen through Camera; the
// depth is negative when the point lies behind the eye.
struct TScreenPoint {
  float x = 0, y = 0, Depth = 0;
};
TScreenPoint ProjectToViewport(const TCamera& Camera, const TVec3f& P, int Width, int Height);

// The mouse and keyboard navigation state of the view. MX, MY: the last mouse position;
// BTRANSLATE: translate mode, set by Shift in the view or held at a button press, until any
// key or button is released.
struct TNavigation {
  int MX = 0, MY = 0;
  bool BTRANSLATE = false;

  void KeyDown(bool ShiftHeld) {
    if (ShiftHeld) BTRANSLATE = true;
  }
  void KeyUp() { BTRANSLATE = false; }
  // The press's own Shift decides, so a drag pans whatever has had the keyboard focus, and
  // each drag pressed with Shift pans.
  void MouseDown(int X, int Y, bool ShiftHeld) {
    MX = X;
    MY = Y;
    BTRANSLATE = ShiftHeld;
  }
  // A left drag orbits by 0.8 degrees per pixel, or in translate mode pans the camera with
  // its target so that the scene at the target's distance follows the mouse in a view
  // ViewHeight pixels high.
  void MouseMove(int X, int Y, bool LeftHeld, TCamera& Camera, int ViewHeight);
  void MouseUp() { BTRANSLATE = false; }
  void WheelDown(TCamera& Camera) { Camera.AdjustDistanceToTarget(0.9f); }
  void WheelUp(TCamera& Camera) { Camera.AdjustDistanceToTarget(1.1f); }
};

} // namespace pardel
