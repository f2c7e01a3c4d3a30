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
  nav.MouseMove(110, 95, true, cam);
  EXPECT_NEAR(Distance(cam), r0, 1e-5);
  EXPECT_NEAR(Polar(cam), polar0 + 4, 1e-3);
  EXPECT_NEAR(Azimuth(cam), azimuth0 - 8, 1e-3);
  EXPECT_EQ(nav.MX, 110);
  EXPECT_EQ(nav.MY, 95);

  // Moving without the left button only follows the mouse.
  const TCamera before = cam;
  nav.MouseMove(300, 200, false, cam);
  EXPECT_EQ(cam.Position.x, before.Position.x);
  EXPECT_EQ(nav.MX, 300);

  // Shift then a drag pans in the parent's x and y by 0.8 units per pixel.
  TCamera pan;
  nav.KeyDown(true);
  EXPECT_TRUE(nav.BTRANSLATE);
  nav.MouseDown(100, 100);
  nav.MouseMove(110, 95, true, pan);
  EXPECT_EQ(pan.Position.x, 6.0f - 8.0f);
  EXPECT_EQ(pan.Position.y, 5.0f + 4.0f);
  EXPECT_EQ(pan.Position.z, 4.0f);
  EXPECT_EQ(pan.Target.x, 0.0f);

  // Releasing the button ends translate mode: the next drag orbits again.
  nav.MouseUp();
  EXPECT_FALSE(nav.BTRANSLATE);
  TCamera orbit;
  nav.MouseDown(0, 0);
  nav.MouseMove(0, -10, true, orbit);
  EXPECT_NEAR(Polar(orbit), polar0 + 8, 1e-3);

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

TEST(ProjectToViewport, TargetAtTheCentreAndPixelsPerUnitFromTheLens) {
  TCamera cam;
  cam.Position = {0, 0, 10};
  const TScreenPoint centre = ProjectToViewport(cam, {0, 0, 0}, 729, 640);
  EXPECT_FLOAT_EQ(centre.x, 364.5f);
  EXPECT_FLOAT_EQ(centre.y, 320.0f);
  EXPECT_FLOAT_EQ(centre.Depth, 10.0f);
  // 50 x 5 pixels per unit of the image plane, seen from 10 units: 25 pixels per unit.
  const TScreenPoint right = ProjectToViewport(cam, {1, 2, 0}, 729, 640);
  EXPECT_NEAR(right.x - centre.x, 25.0f, 1e-3);
  EXPECT_NEAR(centre.y - right.y, 50.0f, 1e-3);
  EXPECT_LT(ProjectToViewport(cam, {0, 0, 20}, 729, 640).Depth, 0.0f);
}
