#include "uCamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace pardel;

namespace {

constexpr float Deg = 180.0f / std::numbers::pi_v<float>;

float Distance(const TCamera& C) {
  const float dx = C.Position.x - C.Target.x, dy = C.Position.y - C.Target.y,
              dz = C.Position.z - C.Target.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}
float Polar(const TCamera& C) {
  return std::acos((C.Position.y - C.Target.y) / Distance(C)) * Deg;
}
float Azimuth(const TCamera& C) {
  return std::atan2(C.Position.x - C.Target.x, C.Position.z - C.Target.z) * Deg;
}

} // namespace

TEST(TNavigation, DragShiftDragReleaseAndWheel) {
  TNavigation nav;
  TCamera cam;
  const float r0 = Distance(cam), polar0 = Polar(cam), azimuth0 = Azimuth(cam);

  // A plain left drag of (+10, -5) pixels orbits: pitch 5 x 0.8, turn -10 x 0.8 degrees.
  nav.MouseDown(100, 100);
  nav.MouseMove(110, 95, true, cam, 640);
  EXPECT_NEAR(Distance(cam), r0, 1e-5);
  EXPECT_NEAR(Polar(cam), polar0 + 4, 1e-3);
  EXPECT_NEAR(Azimuth(cam), azimuth0 - 8, 1e-3);
  EXPECT_EQ(nav.MX, 110);
  EXPECT_EQ(nav.MY, 95);

  // Moving without the left button only follows the mouse.
  const TCamera before = cam;
  nav.MouseMove(300, 200, false, cam, 640);
  EXPECT_EQ(cam.Position.x, before.Position.x);
  EXPECT_EQ(nav.MX, 300);

  // Shift then a drag pans: camera and target move together, and the point that was at the
  // target stays under the mouse, one pixel per pixel.
  TCamera pan;
  nav.KeyDown(true);
  EXPECT_TRUE(nav.BTRANSLATE);
  nav.MouseDown(100, 100);
  nav.MouseMove(140, 85, true, pan, 640);
  const TScreenPoint moved = ProjectToViewport(pan, {0, 0, 0}, 729, 640);
  EXPECT_NEAR(moved.x - 364.5f, 40.0f, 1e-3);
  EXPECT_NEAR(moved.y - 320.0f, -15.0f, 1e-3);
  EXPECT_NEAR(pan.Position.x - pan.Target.x, 6.0f, 1e-5);
  EXPECT_NEAR(pan.Position.y - pan.Target.y, 5.0f, 1e-5);
  EXPECT_NEAR(pan.Position.z - pan.Target.z, 4.0f, 1e-5);

  // Releasing the button ends translate mode: the next drag orbits about the new target.
  nav.MouseUp();
  EXPECT_FALSE(nav.BTRANSLATE);
  const TVec3f target = pan.Target;
  nav.MouseDown(0, 0);
  nav.MouseMove(0, -10, true, pan, 640);
  EXPECT_NEAR(Polar(pan), polar0 + 8, 1e-3);
  EXPECT_NEAR(Distance(pan), r0, 1e-5);
  EXPECT_EQ(pan.Target.x, target.x);
  EXPECT_EQ(pan.Target.y, target.y);
  EXPECT_EQ(pan.Target.z, target.z);

  // A key without Shift leaves the mode as it is; any key release ends it.
  nav.KeyDown(false);
  EXPECT_FALSE(nav.BTRANSLATE);
  nav.KeyDown(true);
  nav.KeyUp();
  EXPECT_FALSE(nav.BTRANSLATE);

  // The wheel scales the distance to the target: down 0.9 (closer), up 1.1 (farther).
  TCamera zoom;
  nav.WheelDown(zoom);
  EXPECT_NEAR(Distance(zoom), r0 * 0.9f, 1e-5);
  EXPECT_NEAR(Azimuth(zoom), azimuth0, 1e-4);
  nav.WheelUp(zoom);
  nav.WheelUp(zoom);
  EXPECT_NEAR(Distance(zoom), r0 * 0.9f * 1.1f * 1.1f, 1e-5);
}

TEST(TCamera, OrbitStopsShortOfThePoles) {
  for (float pitch : {-400.0f, 400.0f}) {
    TCamera cam;
    cam.MoveAroundTarget(pitch, 0);
    const float polar = Polar(cam);
    EXPECT_GT(polar, 0.5f);
    EXPECT_LT(polar, 179.5f);
    for (float v : cam.ViewMatrix()) EXPECT_TRUE(std::isfinite(v));
  }
}

TEST(ProjectToViewport, TargetAtTheCentreAndTheSameShareOfTheHeightAtAnySize) {
  TCamera cam;
  cam.Position = {0, 0, 10};
  const float tanHalf = std::tan(VerticalFieldOfView / Deg / 2);
  for (const auto& [w, h] : {std::pair{729, 640}, {300, 1280}, {1600, 400}}) {
    const TScreenPoint centre = ProjectToViewport(cam, {0, 0, 0}, w, h);
    EXPECT_FLOAT_EQ(centre.x, w / 2.0f);
    EXPECT_FLOAT_EQ(centre.y, h / 2.0f);
    EXPECT_FLOAT_EQ(centre.Depth, 10.0f);
    // Seen from 10 units, the half height of the view spans 10 tan(fov / 2) units, and a
    // unit across spans as many pixels as a unit down.
    const TScreenPoint p = ProjectToViewport(cam, {1, 2, 0}, w, h);
    EXPECT_NEAR((centre.y - p.y) / (h / 2.0f), 2 / (10 * tanHalf), 1e-4) << w << "x" << h;
    EXPECT_NEAR(p.x - centre.x, (centre.y - p.y) / 2, 1e-3) << w << "x" << h;
    EXPECT_NEAR(cam.UnitsPerPixelAtTarget(h) * (centre.y - p.y), 2, 1e-4) << w << "x" << h;
  }
  EXPECT_LT(ProjectToViewport(cam, {0, 0, 20}, 729, 640).Depth, 0.0f);
}
