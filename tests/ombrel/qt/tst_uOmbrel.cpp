// The form of the manifold viewer, driven without a display; its OpenGL view is never shown.
#include "QtTestHelpers.h"
#include "uGLSceneViewer.h"
#include "uOmbrel.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>

class TestOmbrelForm : public QObject {
  Q_OBJECT

private:
  template <class T> static T* Find(const OmbrelForm& F, const char* Name) {
    T* w = F.findChild<T*>(Name);
    if (!w) qFatal("no control %s", Name);
    return w;
  }
  // Lays the form out as showing it would; its OpenGL view cannot be shown without a display.
  static void LayOut(OmbrelForm& F) {
    F.layout()->activate();
    for (QWidget* w : F.findChildren<QWidget*>())
      if (w->layout() && w->window() == &F) w->layout()->activate();
  }
  static void SetNames(const OmbrelForm& F, const QString& Data, const QString& WPhi,
                       const QString& XML) {
    Find<QLineEdit>(F, "EdDataPoints")->setText(Data);
    Find<QLineEdit>(F, "EdWPhi")->setText(WPhi);
    Find<QLineEdit>(F, "EdXML")->setText(XML);
  }
  // Clicks "OK" and answers the error box, if one comes, with OK; returns its text.
  static QString ClickOK(const OmbrelForm& F, QString* Title = nullptr) {
    QString text;
    TModalAnswer answer([&](QWidget* m) {
      auto* box = qobject_cast<QMessageBox*>(m);
      if (!box) return;
      text = box->text();
      if (Title) *Title = box->windowTitle();
      box->button(QMessageBox::Ok)->click();
    });
    QTest::mouseClick(Find<QPushButton>(F, "BtOK"), Qt::LeftButton);
    return text;
  }

private slots:
  void controlsAndTheirInitialState() {
    OmbrelForm f;
    QCOMPARE(f.windowTitle(), QString("Pardel/OmbrelView"));
    QCOMPARE(f.size(), QSize(729, 771));
    LayOut(f);
    auto* view = Find<GLSceneViewer>(f, "GLSViewer");
    QCOMPARE(view->geometry(), QRect(0, 0, 729, 640));
    QCOMPARE(view->background(), QColor(Qt::black));
    QCOMPARE(view->pointSize(), 5.0f);
    QVERIFY(!f.navigation().BTRANSLATE);

    auto* track = Find<QSlider>(f, "TrackBar1");
    QCOMPARE(track->minimum(), 0);
    QCOMPARE(track->maximum(), 10);
    QCOMPARE(track->value(), 0);
    QCOMPARE(Find<QLabel>(f, "Label1")->text(), QString("Nodes size"));
    QVERIFY(Find<QRadioButton>(f, "RadioBackground1")->isChecked());
    QCOMPARE(Find<QRadioButton>(f, "RadioBackground1")->text(), QString("Black background"));
    QCOMPARE(Find<QRadioButton>(f, "RadioBackground2")->text(), QString("White background"));
    const char* edits[][2] = {
        {"EdDataPoints", "File of 3D PCA coordinates of instances (.mat)"},
        {"EdWPhi", "File of 3D PCA coordinates of manifold (.mat)"},
        {"EdXML", "GTM model file (.xml)"},
    };
    for (auto& e : edits) QCOMPARE(Find<QLineEdit>(f, e[0])->text(), QString(e[1]));
    for (const char* b : {"BtDataPoints", "BtWPhi", "BtXML"})
      QCOMPARE(Find<QPushButton>(f, b)->text(), QString("..."));

    // "OK" below "Quit", at the bottom right.
    auto* quit = Find<QPushButton>(f, "BtQuit");
    auto* ok = Find<QPushButton>(f, "BtOK");
    QCOMPARE(quit->text(), QString("Quit"));
    QCOMPARE(ok->text(), QString("OK"));
    const QRect okRect(ok->mapTo(&f, QPoint(0, 0)), ok->size());
    const QRect quitRect(quit->mapTo(&f, QPoint(0, 0)), quit->size());
    QVERIFY(okRect.top() > quitRect.bottom());
    QVERIFY(okRect.right() > 700 && okRect.bottom() > 750);
  }

  // At its first size the form shows each control where it always stood.
  void defaultSizeKeepsEveryControlInPlace() {
    OmbrelForm f;
    LayOut(f);
    const struct {
      const char* Name;
      QRect Place;
    } controls[] = {
        {"Label1", {12, 650, 150, 18}},           {"TrackBar1", {12, 670, 150, 24}},
        {"RadioBackground1", {12, 710, 162, 22}}, {"RadioBackground2", {12, 736, 162, 22}},
        {"EdDataPoints", {188, 650, 408, 26}},    {"BtDataPoints", {600, 650, 30, 26}},
        {"EdWPhi", {188, 690, 408, 26}},          {"BtWPhi", {600, 690, 30, 26}},
        {"EdXML", {188, 730, 408, 26}},           {"BtXML", {600, 730, 30, 26}},
        {"BtQuit", {644, 696, 75, 28}},           {"BtOK", {644, 730, 75, 28}},
    };
    for (const auto& c : controls) {
      auto* w = Find<QWidget>(f, c.Name);
      QCOMPARE(QRect(w->mapTo(&f, QPoint(0, 0)), w->size()), c.Place);
    }
  }

  // Whatever the window's size, from a small screen's to a wide laptop's below its title bar
  // and panel: the view takes all the room above the controls, every control is whole inside
  // the window and clear of the others, the edits take the width, and "Quit" and "OK" keep to
  // the bottom right corner.
  void everyControlStaysVisibleAndTheViewGrows_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("first size") << QSize(729, 771);
    QTest::newRow("1366 x 768 screen") << QSize(1366, 698);
    QTest::newRow("800 x 600 screen") << QSize(800, 530);
    QTest::newRow("800 x 600 window") << QSize(800, 600);
  }
  void everyControlStaysVisibleAndTheViewGrows() {
    QFETCH(QSize, size);
    OmbrelForm f;
    f.resize(size);
    LayOut(f);
    QCOMPARE(f.size(), size); // the smallest size the layout allows is not above it
    QCOMPARE(Find<GLSceneViewer>(f, "GLSViewer")->geometry(),
             QRect(0, 0, size.width(), size.height() - 131));
    QList<QRect> taken;
    for (QWidget* w : f.findChildren<QWidget*>()) {
      if (!qobject_cast<QAbstractButton*>(w) && !qobject_cast<QLineEdit*>(w) &&
          !qobject_cast<QSlider*>(w) && !qobject_cast<QLabel*>(w))
        continue;
      if (w->window() != &f) continue; // the file dialogs' own controls
      const QRect r(w->mapTo(&f, QPoint(0, 0)), w->size());
      QVERIFY2(f.rect().contains(r) && !r.isEmpty(), qPrintable(w->objectName()));
      for (const QRect& other : taken) QVERIFY2(!r.intersects(other), qPrintable(w->objectName()));
      taken << r;
    }
    const auto place = [&f](const char* Name) {
      auto* w = Find<QWidget>(f, Name);
      return QRect(w->mapTo(&f, QPoint(0, 0)), w->size());
    };
    for (const char* b : {"BtQuit", "BtOK"}) QCOMPARE(place(b).right(), size.width() - 11);
    QCOMPARE(place("BtOK").bottom(), size.height() - 14);
    QCOMPARE(place("EdXML").width(), size.width() - 321);
  }

  void backgroundFollowsTheRadioButtons() {
    OmbrelForm f;
    auto* view = Find<GLSceneViewer>(f, "GLSViewer");
    Find<QRadioButton>(f, "RadioBackground2")->click();
    QCOMPARE(view->background(), QColor(Qt::white));
    Find<QRadioButton>(f, "RadioBackground1")->click();
    QCOMPARE(view->background(), QColor(Qt::black));
  }

  void trackBarSizesAndOKResetsThemToFive() {
    OmbrelForm f;
    auto* view = Find<GLSceneViewer>(f, "GLSViewer");
    auto* track = Find<QSlider>(f, "TrackBar1");
    track->setValue(3);
    QCOMPARE(view->pointSize(), 8.0f);
    SetNames(f, FixturePath("Z3D.mat"), FixturePath("WPhi3D.mat"), FixturePath("model3x3.xml"));
    QCOMPARE(ClickOK(f), QString());
    QCOMPARE(view->pointSize(), 5.0f);
    QCOMPARE(track->value(), 3);
    QCOMPARE(view->scene().GLPts.size(), size_t(3));
    QCOMPARE(view->scene().GLPtsW.size(), size_t(9));
    QCOMPARE(view->scene().GLwMesh.size(), size_t((9 * 6 - 4 * 2) * 3));
    track->setValue(10);
    QCOMPARE(view->pointSize(), 15.0f);
  }

  // A damaged or mistyped file: the reader's text first, then its cause in words and the file
  // and line where the text does not say them. What was built before the error stays, and
  // nothing of the load before.
  void damagedFilesAreShownWithTheirFileAndLine_data() {
    const QString header = "*.*.*.*.*/ Z3D \\*.*.*.*.*\n", footer = ".*.*.*.*.\\ Z3D /.*.*.*.*.\n";
    QTest::addColumn<int>("bad");         // 0 data points, 1 nodes, 2 model
    QTest::addColumn<QString>("content"); // empty: no such file
    QTest::addColumn<QString>("shown");   // %1 the bad file, %2 the node file
    QTest::addColumn<int>("points");
    QTest::newRow("data points missing") << 0 << ""
                                         << "Unable to open file \"%1\"" << 0;
    QTest::newRow("data point not a number")
        << 0 << header + "1,2,3\nx,1,1\n" + footer
        << "\"x\" is an invalid float\nThe x of the row is not a number.\nFile: %1, line 3" << 0;
    QTest::newRow("nodes cut inside a line")
        << 1 << header + "1,2,3\n4,5"
        << "The file \"%1\" looks cut short: its last line is not the footer of a named "
           "block.\nFile: %1, line 3"
        << 0;
    // The responsibilities of the map are no coordinates, and no file cut short either.
    QTest::newRow("responsibilities as data points")
        << 0 << "-1.5 1:0.2 5:0.8 9:0\n? 9:1\n"
        << "The file \"%1\" is not a named matrix block: its first line, \"-1.5 1:0.2 5:0.8 "
           "9:0\", is not a block's header.\nFile: %1, line 1"
        << 0;
    QTest::newRow("node row too short")
        << 1 << header + "1,2\n" + footer
        << "List index (2) out of bounds\nA row needs three values (x, y and z); this one has "
           "2.\nFile: %1, line 2"
        << 0;
    QTest::newRow("model without its end tag") << 2 << "<GTM>\n  <LatentSamples>0,0\n1,0\n</GTM>\n"
                                               << "List index (4) out of bounds\nNo line of the "
                                                  "file holds \"</LatentSamples>\".\nFile: %1, "
                                                  "line 4"
                                               << 3;
    QTest::newRow("model of another map")
        << 2 << "<GTM>\n  <LatentSamples>0,0\n1,0\n</LatentSamples>\n</GTM>\n"
        << "The model file \"%1\" has 2 latent samples but the manifold file \"%2\" has 9 node "
           "rows."
        << 3;
  }

  void damagedFilesAreShownWithTheirFileAndLine() {
    QFETCH(int, bad);
    QFETCH(QString, content);
    QFETCH(QString, shown);
    QFETCH(int, points);
    QTemporaryDir dir;
    QStringList files = {FixturePath("Z3D.mat"), FixturePath("WPhi3D.mat"),
                         FixturePath("model3x3.xml")};
    OmbrelForm f;
    SetNames(f, files[0], files[1], files[2]);
    QCOMPARE(ClickOK(f), QString());
    files[bad] = dir.filePath(bad == 2 ? "bad.xml" : "bad.mat");
    if (!content.isEmpty()) std::ofstream(files[bad].toStdString()) << content.toStdString();
    SetNames(f, files[0], files[1], files[2]);
    QString title;
    QCOMPARE(ClickOK(f, &title), QString(shown).replace("%1", files[bad]).replace("%2", files[1]));
    QCOMPARE(title, QString("Ombrel"));
    const auto& scene = Find<GLSceneViewer>(f, "GLSViewer")->scene();
    QCOMPARE(scene.GLPts.size(), size_t(points));
    QVERIFY(scene.GLwMesh.empty());
  }

  // Each "..." opens its dialog for any file; once closed, no dialog is left watching a folder.
  void dialogsAreMadeForEachChoice() {
    OmbrelForm f;
    const char* dialogs[][2] = {
        {"BtDataPoints", "ODDataPoints"}, {"BtWPhi", "ODWPhi"}, {"BtXML", "ODXML"}};
    for (auto& d : dialogs) {
      QString name;
      QStringList filters;
      {
        TModalAnswer cancel([&](QWidget* m) {
          name = m->objectName();
          filters = qobject_cast<QFileDialog*>(m)->nameFilters();
          QTest::keyClick(m, Qt::Key_Escape);
        });
        QTest::mouseClick(Find<QPushButton>(f, d[0]), Qt::LeftButton);
      }
      QCOMPARE(name, QString(d[1]));
      QCOMPARE(filters, QStringList{"All Files (*)"});
      QVERIFY(f.findChildren<QFileDialog*>().isEmpty());
    }
  }

  void dialogPutsTheChosenNameIntoItsEdit() {
    OmbrelForm f;
    auto* edit = Find<QLineEdit>(f, "EdDataPoints");
    const QString path = FixturePath("Z3D.mat");
    TModalAnswer choose([&](QWidget* m) {
      auto* name = m->findChild<QLineEdit*>("fileNameEdit");
      QVERIFY(name);
      name->setText(path);
      QTest::keyClick(name, Qt::Key_Return);
    });
    QTest::mouseClick(Find<QPushButton>(f, "BtDataPoints"), Qt::LeftButton);
    QCOMPARE(edit->text(), path);

    // Cancelled: the edit keeps its text.
    auto* xml = Find<QLineEdit>(f, "EdXML");
    {
      TModalAnswer cancel([](QWidget* m) { QTest::keyClick(m, Qt::Key_Escape); });
      QTest::mouseClick(Find<QPushButton>(f, "BtXML"), Qt::LeftButton);
    }
    QCOMPARE(xml->text(), QString("GTM model file (.xml)"));
  }
};

int main(int argc, char** argv) {
  QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
  QApplication app(argc, argv);
  TestOmbrelForm test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_uOmbrel.moc"
