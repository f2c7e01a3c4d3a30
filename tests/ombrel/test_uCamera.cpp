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
  nav.MouseDown(100, 100, false);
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
  nav.MouseDown(100, 100, true);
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
  nav.MouseDown(0, 0, false);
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

// Shift held at a press pans that drag, whatever key events the view saw (the keyboard focus
// may be elsewhere), and every drag pressed with Shift pans, not only the first after the key.
TEST(TNavigation, ShiftAtThePressChoosesPanForThatDrag) {
  TNavigation nav;
  TCamera cam;
  const struct {
    bool Shift;
    bool Pans;
  } presses[] = {{true, true}, {true, true}, {false, false}, {true, true}};
  for (const auto& press : presses) {
    const TCamera before = cam;
    nav.MouseDown(200, 200, press.Shift);
    EXPECT_EQ(nav.BTRANSLATE, press.Pans);
    nav.MouseMove(240, 200, true, cam, 640);
    nav.MouseUp();
    EXPECT_FALSE(nav.BTRANSLATE);
    const bool targetMoved = cam.Target.x != before.Target.x || cam.Target.z != before.Target.z;
    EXPECT_EQ(targetMoved, press.Pans) << press.Shift;
    EXPECT_NEAR(Distance(cam), Distance(before), 1e-4);
  }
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

namespace {

struct TDrawnExtent {
  float Left, Top, Right, Bottom;
};

TDrawnExtent Extent(const TCamera& Cam, const std::vector<TVec3f>& Points, int W, int H) {
  TDrawnExtent e{1e9f, 1e9f, -1e9f, -1e9f};
  for (const TVec3f& p : Points) {
    const TScreenPoint s = ProjectToViewport(Cam, p, W, H);
    e = {std::min(e.Left, s.x), std::min(e.Top, s.y), std::max(e.Right, s.x),
         std::max(e.Bottom, s.y)};
  }
  return e;
}

std::vector<TVec3f> Corners(TVec3f Lo, TVec3f Hi) {
  std::vector<TVec3f> c;
  for (float x : {Lo.x, Hi.x})
    for (float y : {Lo.y, Hi.y})
      for (float z : {Lo.z, Hi.z}) c.push_back({x, y, z});
  return c;
}

// A box of thickness 0.1 about the segment from -Axis to Axis.
std::vector<TVec3f> Rod(TVec3f Axis, TVec3f Across) {
  std::vector<TVec3f> r;
  for (float t : {-1.0f, 1.0f})
    for (float a : {-0.05f, 0.05f})
      r.push_back(
          {t * Axis.x + a * Across.x, t * Axis.y + a * Across.y, t * Axis.z + a * Across.z});
  return r;
}

} // namespace

// Seen from the camera's first place, a flat map, a long thin box, the whole normalised cube, a
// rod across the view and a small box above the target span very different extents, most of
// them off the view's centre. Framed, each is centred in the view and fills FramedShare of its
// height, or FramedWidthShare of its width where that is the tighter, in wide, tall and square
// windows; the camera keeps its direction and distance to the target.
TEST(TCamera, FrameSceneCentresAndFitsEveryShapeInEveryWindow) {
  const struct {
    const char* Name;
    std::vector<TVec3f> Points;
  } shapes[] = {
      {"flat", Corners({-1, -1, 0}, {1, 1, 0})},
      {"thin box", Rod({-1, 1, 1}, {1, 1, 0})},
      {"cube", Corners({-1, -1, -1}, {1, 1, 1})},
      {"rod across", Rod({1, 0, -1}, {0, 1, 0})},
      {"box above", Corners({-0.2f, 1.0f, -0.2f}, {0.2f, 1.6f, 0.2f})},
  };
  const std::pair<int, int> windows[] = {{729, 640}, {1366, 569}, {441, 908},
                                         {700, 700}, {729, 1069}, {1200, 300}};
  for (const auto& shape : shapes)
    for (const auto& [w, h] : windows) {
      TCamera cam;
      const TCamera before = cam;
      cam.FrameScene(shape.Points, w, h);
      const TDrawnExtent e = Extent(cam, shape.Points, w, h);
      const std::string where =
          std::string(shape.Name) + " in " + std::to_string(w) + "x" + std::to_string(h);
      EXPECT_NEAR(e.Left + e.Right, w, 0.5) << where;
      EXPECT_NEAR(e.Top + e.Bottom, h, 0.5) << where;
      const float tall = (e.Bottom - e.Top) / h, wide = (e.Right - e.Left) / w;
      EXPECT_LE(tall, FramedShare + 1e-3) << where;
      EXPECT_LE(wide, FramedWidthShare + 1e-3) << where;
      EXPECT_TRUE(std::abs(tall - FramedShare) < 1e-3 || std::abs(wide - FramedWidthShare) < 1e-3)
          << where << ": " << tall << " of the height, " << wide << " of the width";
      EXPECT_NEAR(cam.Position.x - cam.Target.x, before.Position.x - before.Target.x, 1e-5);
      EXPECT_NEAR(cam.Position.y - cam.Target.y, before.Position.y - before.Target.y, 1e-5);
      EXPECT_NEAR(cam.Position.z - cam.Target.z, before.Position.z - before.Target.z, 1e-5);
    }
}

// Without an extent ahead of the camera there is nothing to frame: the lens stays.
TEST(TCamera, FrameSceneKeepsTheLensWithoutAnExtentAhead) {
  const std::vector<TVec3f> cases[] = {
      {},
      {{0, 0, 0}, {0, 0, 0}},    // one point, at the target
      {{12, 10, 8}, {8, 6, 10}}, // behind the camera
  };
  for (const auto& points : cases) {
    TCamera cam;
    cam.FieldOfView = 20;
    cam.FrameScene(points, 729, 640);
    EXPECT_EQ(cam.FieldOfView, 20.0f) << points.size();
  }
}

// After framing, a pan still moves the scene at the target's distance one pixel per pixel.
TEST(TNavigation, PanFollowsTheMouseWithTheFramedLens) {
  TCamera cam;
  cam.FrameScene(Rod({-1, 1, 1}, {1, 1, 0}), 729, 640);
  ASSERT_GT(std::abs(cam.FieldOfView - VerticalFieldOfView), 5.0f);
  const TVec3f target = cam.Target; // seen at the view's centre
  TNavigation nav;
  nav.MouseDown(100, 100, true);
  nav.MouseMove(140, 85, true, cam, 640);
  const TScreenPoint moved = ProjectToViewport(cam, target, 729, 640);
  EXPECT_NEAR(moved.x - 364.5f, 40.0f, 1e-2);
  EXPECT_NEAR(moved.y - 320.0f, -15.0f, 1e-2);
}
