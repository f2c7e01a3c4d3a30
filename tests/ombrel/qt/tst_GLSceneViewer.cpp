// The 3D view drawn by OpenGL: run under a virtual X server with Mesa's software renderer.
#include "QtTestHelpers.h"
#include "uGLSceneViewer.h"
#include "uOmbrel.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QWheelEvent>

#include <cmath>
#include <dlfcn.h>

using namespace pardel;

class TestGLSceneViewer : public QObject {
  Q_OBJECT

private:
  OmbrelForm* form = nullptr;
  GLSceneViewer* view = nullptr;

  static QColor ToColor(const TColorF& C) { return QColor::fromRgbF(C[0], C[1], C[2]); }

  QPointF Screen(const T3DPointF& P) const {
    const TScreenPoint s =
        ProjectToViewport(view->camera(), {P[0], P[1], P[2]}, view->width(), view->height());
    return {s.x, s.y};
  }

  // True when a pixel within Radius of At has colour C (each channel within 2 of it).
  static bool HasColorNear(const QImage& Img, QPointF At, const QColor& C, int Radius) {
    for (int dy = -Radius; dy <= Radius; ++dy)
      for (int dx = -Radius; dx <= Radius; ++dx) {
        const QPoint p(int(std::floor(At.x())) + dx, int(std::floor(At.y())) + dy);
        if (!Img.rect().contains(p)) continue;
        const QColor got = Img.pixelColor(p);
        if (std::abs(got.red() - C.red()) <= 2 && std::abs(got.green() - C.green()) <= 2 &&
            std::abs(got.blue() - C.blue()) <= 2)
          return true;
      }
    return false;
  }

  bool NearAPoint(QPointF At, const std::vector<T3DPointF>& Pts, double Pixels) const {
    for (const T3DPointF& p : Pts)
      if (QLineF(Screen(p), At).length() < Pixels) return true;
    return false;
  }

  struct TFrameCheck {
    int Nodes = 0, Edges = 0; // how many were looked at
    QStringList Misses;
  };

  // Every node away from the data points shows magenta at its place; every mesh edge shows
  // wire grey at its middle when no point lies near that.
  TFrameCheck CheckFrame(const QImage& Img) const {
    TFrameCheck check;
    const TOmbrelScene& scene = view->scene();
    for (const T3DPointF& w : scene.GLPtsW) {
      const QPointF at = Screen(w);
      if (NearAPoint(at, scene.GLPts, 8)) continue;
      ++check.Nodes;
      if (!HasColorNear(Img, at, ToColor(NodeColor), 0))
        check.Misses << QString("node at %1,%2").arg(at.x()).arg(at.y());
    }
    const std::vector<T3DPointF>& m = scene.GLwMesh;
    for (size_t t = 0; t < m.size(); t += 3)
      for (int e = 0; e < 3; ++e) {
        const QPointF mid = (Screen(m[t + e]) + Screen(m[t + (e + 1) % 3])) / 2;
        if (NearAPoint(mid, scene.GLPts, 8) || NearAPoint(mid, scene.GLPtsW, 8)) continue;
        ++check.Edges;
        if (!HasColorNear(Img, mid, ToColor(WireColor), 1))
          check.Misses << QString("wire at %1,%2").arg(mid.x()).arg(mid.y());
      }
    return check;
  }

  // The smallest rectangle holding every pixel that is not the background.
  static QRect DrawnExtent(const QImage& Frame, const QColor& Background) {
    const QImage img = Frame.convertToFormat(QImage::Format_RGB32);
    const QRgb bg = Background.rgb();
    int top = img.height(), bottom = -1, left = img.width(), right = -1;
    for (int y = 0; y < img.height(); ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
      for (int x = 0; x < img.width(); ++x)
        if (line[x] != bg) {
          top = std::min(top, y);
          bottom = y;
          left = std::min(left, x);
          right = std::max(right, x);
        }
    }
    return bottom < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
  }

  void LoadFiles(const char* DataFile, const char* WPhiFile = "WPhi3D.mat") {
    form->findChild<QLineEdit*>("EdDataPoints")->setText(FixturePath(DataFile));
    form->findChild<QLineEdit*>("EdWPhi")->setText(FixturePath(WPhiFile));
    QTest::mouseClick(form->findChild<QPushButton*>("BtOK"), Qt::LeftButton);
  }

  // A left drag of 40 pixels to the right; the keyboard's Shift, if held, shows in the press.
  void DragRight(Qt::KeyboardModifiers Modifiers) {
    QTest::mousePress(view, Qt::LeftButton, Modifiers, QPoint(300, 300));
    QTest::mouseMove(view, QPoint(340, 300));
    QTest::mouseRelease(view, Qt::LeftButton, Modifiers, QPoint(340, 300));
  }

  QImage Frame() {
    view->update();
    QTest::qWait(50);
    return view->grabFramebuffer();
  }

private slots:
  void initTestCase() {
    if (QGuiApplication::platformName() != "xcb") QSKIP("run under xvfb-run");
  }

  void init() {
    form = new OmbrelForm;
    view = form->findChild<GLSceneViewer*>("GLSViewer");
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    form->findChild<QLineEdit*>("EdDataPoints")->setText(FixturePath("Z3D.mat"));
    form->findChild<QLineEdit*>("EdWPhi")->setText(FixturePath("WPhi3D.mat"));
    form->findChild<QLineEdit*>("EdXML")->setText(FixturePath("model3x3.xml"));
    QTest::mouseClick(form->findChild<QPushButton*>("BtOK"), Qt::LeftButton);
  }

  void cleanup() {
    delete form;
    form = nullptr;
  }

  void nodesWireAndDataPointsAppearWhereProjected() {
    const QImage img = Frame();
    QCOMPARE(img.size(), QSize(729, 640));
    const TFrameCheck check = CheckFrame(img);
    QVERIFY2(check.Misses.isEmpty(), qPrintable(check.Misses.join("; ")));
    QVERIFY(check.Nodes >= 6);
    QVERIFY(check.Edges >= 20);
    for (const T3DPointF& p : view->scene().GLPts)
      QVERIFY(HasColorNear(img, Screen(p), ToColor(DataPointColor), 0));
    QCOMPARE(img.pixelColor(2, 2), QColor(Qt::black));

    form->findChild<QRadioButton*>("RadioBackground2")->click();
    const QImage white = Frame();
    QCOMPARE(white.pixelColor(2, 2), QColor(Qt::white));
    QVERIFY(CheckFrame(white).Misses.isEmpty());
  }

  void orbitPanAndZoomByMouse() {
    TCamera expected = view->camera(); // as "OK" framed it
    TNavigation nav;
    const QPoint from(300, 300), to(340, 280);

    // A left drag orbits; the scene is drawn from the new place.
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(view, to);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, to);
    nav.MouseDown(from.x(), from.y(), false);
    nav.MouseMove(to.x(), to.y(), true, expected, view->height());
    QCOMPARE(view->camera().Position.x, expected.Position.x);
    QCOMPARE(view->camera().Position.y, expected.Position.y);
    const TFrameCheck check = CheckFrame(Frame());
    QVERIFY2(check.Misses.isEmpty(), qPrintable(check.Misses.join("; ")));
    QVERIFY(check.Nodes >= 6);
    QVERIFY(check.Edges >= 20);

    // Shift in the view, then a drag, pans with the view's height; the release ends it.
    QTest::keyPress(view, Qt::Key_Shift);
    QVERIFY(form->navigation().BTRANSLATE);
    QTest::mousePress(view, Qt::LeftButton, Qt::ShiftModifier, QPoint(300, 300));
    QTest::mouseMove(view, QPoint(301, 301));
    nav.KeyDown(true);
    nav.MouseDown(300, 300, true);
    nav.MouseMove(301, 301, true, expected, view->height());
    QCOMPARE(view->camera().Position.x, expected.Position.x);
    QCOMPARE(view->camera().Target.y, expected.Target.y);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::ShiftModifier, QPoint(301, 301));
    QVERIFY(!form->navigation().BTRANSLATE);
    QTest::keyRelease(view, Qt::Key_Shift);

    // One notch down brings the camera closer; the event is left to the toolkit.
    const TVec3f p = view->camera().Position, target = view->camera().Target;
    QWheelEvent wheel(QPointF(300, 300), view->mapToGlobal(QPointF(300, 300)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &wheel);
    QVERIFY(!wheel.isAccepted());
    QCOMPARE(view->camera().Position.z, target.z + (p.z - target.z) * 0.9f);
  }

  // After "OK" the scene is centred in the view and fills about half its height, or most of its
  // width where that is the tighter, clear of every edge, in wide, tall and square windows: a
  // flat map, a long thin box across the normalised cube, and data at every corner.
  void firstViewIsCentredAndFits_data() {
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("nodes");
    QTest::addColumn<QSize>("size");
    const char* shapes[][3] = {{"flat", "Z3D.mat", "WPhi3D.mat"},
                               {"thin box", "Z3Dthin.mat", "WPhi3Dthin.mat"},
                               {"cube", "Z3Dbox.mat", "WPhi3D.mat"}};
    const QSize sizes[] = {QSize(729, 771), QSize(1200, 600), QSize(729, 1200), QSize(441, 1040),
                           QSize(800, 800)};
    for (const auto& shape : shapes)
      for (const QSize size : sizes)
        QTest::newRow(
            qPrintable(QString("%1 %2x%3").arg(shape[0]).arg(size.width()).arg(size.height())))
            << shape[1] << shape[2] << size;
  }
  void firstViewIsCentredAndFits() {
    QFETCH(QString, data);
    QFETCH(QString, nodes);
    QFETCH(QSize, size);
    form->resize(size);
    QTRY_COMPARE(form->size(), size);
    LoadFiles(qPrintable(data), qPrintable(nodes));
    const QImage img = Frame();
    QCOMPARE(img.size(), view->size());
    const QRect drawn = DrawnExtent(img, Qt::black);
    const QString where = QString("drawn %1,%2 to %3,%4 in %5x%6")
                              .arg(drawn.left())
                              .arg(drawn.top())
                              .arg(drawn.right())
                              .arg(drawn.bottom())
                              .arg(img.width())
                              .arg(img.height());
    // The same room on both sides, to a pixel or two of rounding and point size.
    QVERIFY2(std::abs(drawn.left() - (img.width() - 1 - drawn.right())) <= 3, qPrintable(where));
    QVERIFY2(std::abs(drawn.top() - (img.height() - 1 - drawn.bottom())) <= 3, qPrintable(where));
    const double tall = double(drawn.height()) / img.height();
    const double wide = double(drawn.width()) / img.width();
    QVERIFY2(tall <= 0.6 && wide <= 0.85, qPrintable(where));
    QVERIFY2((tall >= 0.45) || (wide >= 0.75), qPrintable(where));
  }

  // Shift and a 40-pixel drag move the drawn scene with the mouse and keep its size, every
  // drag while Shift is held, and also when "OK" still has the keyboard focus, so that the
  // view never saw the Shift key; the press gives the view the focus.
  void shiftDragMovesTheSceneWithTheMouse_data() {
    QTest::addColumn<bool>("shiftInTheView");
    QTest::newRow("Shift pressed in the view") << true;
    QTest::newRow("Shift pressed while OK has the focus") << false;
  }
  void shiftDragMovesTheSceneWithTheMouse() {
    QFETCH(bool, shiftInTheView);
    LoadFiles("Z3Dbox.mat");
    auto* ok = form->findChild<QPushButton*>("BtOK");
    QCOMPARE(form->focusWidget(), ok);
    QWidget* keys = shiftInTheView ? static_cast<QWidget*>(view) : ok;
    QTest::keyPress(keys, Qt::Key_Shift);
    QRect before = DrawnExtent(Frame(), Qt::black);
    for (int drag = 1; drag <= 2; ++drag) {
      DragRight(Qt::ShiftModifier);
      const QRect after = DrawnExtent(Frame(), Qt::black);
      const QPointF shift = QRectF(after).center() - QRectF(before).center();
      QVERIFY2(shift.x() >= 30 && shift.x() <= 50 && std::abs(shift.y()) <= 4,
               qPrintable(QString("drag %1: %2,%3").arg(drag).arg(shift.x()).arg(shift.y())));
      QVERIFY(std::abs(after.height() - before.height()) <= 0.08 * before.height());
      QVERIFY(std::abs(after.width() - before.width()) <= 0.08 * before.width());
      QCOMPARE(form->focusWidget(), view);
      before = after;
    }
    QTest::keyRelease(view, Qt::Key_Shift);

    // Without Shift the next drag orbits about the new target, which stays where the pan put it.
    const TVec3f target = view->camera().Target;
    const TVec3f position = view->camera().Position;
    DragRight(Qt::NoModifier);
    QVERIFY(view->camera().Position.x != position.x);
    QCOMPARE(view->camera().Target.x, target.x);
    QCOMPARE(view->camera().Target.z, target.z);
  }

  void quitClosesTheWindow() {
    QTest::mouseClick(form->findChild<QPushButton*>("BtQuit"), Qt::LeftButton);
    QVERIFY(!form->isVisible());
  }
};

int main(int argc, char** argv) {
  // Mesa unloads its software driver at exit, before the leak checker looks at the blocks
  // that driver still holds; kept loaded, they stay reachable. Harmless where it is absent.
  dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_LAZY | RTLD_NODELETE);
  QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
  QApplication app(argc, argv);
  TestGLSceneViewer test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_GLSceneViewer.moc"
