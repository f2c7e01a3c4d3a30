// Redraw rate of the 3D view while orbiting a map of 32767 data items and 1600 nodes.
// Run under a display, e.g. xvfb-run -a with QT_QPA_PLATFORM=xcb.
#include "OmbrelBenchMap.h"
#include "uGLSceneViewer.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  GLSceneViewer view;
  view.resize(729, 640);
  view.setScene(pardel::ombrel_bench::Scene());
  view.show();
  for (int i = 0; i < 5; ++i) view.repaint(); // first frames upload the buffers
  const int frames = 200;
  QElapsedTimer timer;
  timer.start();
  for (int i = 0; i < frames; ++i) {
    view.camera().MoveAroundTarget(0.8f, 1.6f);
    view.repaint();
    QCoreApplication::processEvents();
  }
  const double ms = double(timer.nsecsElapsed()) / 1e6 / frames;
  std::printf("orbit redraw: %.2f ms per frame (%.0f frames per second)\n", ms, 1000 / ms);
  return 0;
}
