// What the map viewer's window tests share: the small map and its SDF file, reading and
// writing scratch files, the ink of a drawing, and a fixture that drives the window's controls.
#pragma once

#include "UWindowTest.h"
#include "UnitSelvane.h"

#include "ustrlist.h"

#include <qcustomplot.h>

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QTest>

#include <clocale>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace pardel::test {

inline const QString Map = QStringLiteral(PARDEL_FIXTURES "/map/map");
inline const QString ThreeRecords = QStringLiteral(PARDEL_FIXTURES "/three.sdf");

inline void WriteFile(const QString& Name, const std::string& Text) {
  std::ofstream(Name.toStdString(), std::ios::binary) << Text;
}

inline std::string ReadFile(const QString& Name) {
  TStringList lines;
  lines.LoadFromFile(Name.toStdString());
  return lines.Text();
}

inline int InkPixels(const QImage& Image) {
  int ink = 0;
  for (int y = 0; y < Image.height(); ++y)
    for (int x = 0; x < Image.width(); ++x)
      if (Image.pixel(x, y) != qRgb(255, 255, 255)) ++ink;
  return ink;
}

// Arms an answer to the next error box and keeps its text.
inline void AnswerError(QString& Text, int TimeoutMs = 5000) {
  WhenModal(
      [&Text](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        Text = box ? box->text() : QString("not a message box");
        if (box) box->button(QMessageBox::Ok)->click();
      },
      TimeoutMs);
}

// A window shown offscreen, and the user's actions on its controls.
class TSelvaneWindow {
protected:
  std::unique_ptr<TFormSelvane> form;

  void OpenForm() {
    form = std::make_unique<TFormSelvane>();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
  }
  template <class T> T* Get(const char* Name) {
    T* w = form->findChild<T*>(Name);
    if (!w) qFatal("no control %s", Name);
    return w;
  }
  void SetFiles(const QString& XML, const QString& Prj, const QString& R, const QString& SDF) {
    Get<QLineEdit>("EdtXML")->setText(XML);
    Get<QLineEdit>("EdtPrj")->setText(Prj);
    Get<QLineEdit>("EdtR")->setText(R);
    Get<QLineEdit>("EdtSDF")->setText(SDF);
  }
  void ClickOK() { QTest::mouseClick(Get<QPushButton>("BtOK"), Qt::LeftButton); }
  void LoadMap() {
    SetFiles(Map + ".xml", Map + "Prj.mat", Map + "R.svm", ThreeRecords);
    ClickOK();
  }
  QString Label() { return Get<QLabel>("LblMolRec")->text(); }
  // The record buttons and the record box.
  std::vector<QWidget*> Navigation() {
    std::vector<QWidget*> controls;
    for (const char* name :
         {"BitBtnFirst", "BitBtnLeft", "MaskEditGoto", "BitBtnGoTo", "BitBtnRight", "BitBtnLast"})
      controls.push_back(Get<QWidget>(name));
    return controls;
  }
  QCPAbstractPlottable* Series(const QString& Title) {
    QCustomPlot* chart = Get<QCustomPlot>("ChGTMLatent");
    for (int i = 0; i < chart->plottableCount(); ++i)
      if (chart->plottable(i)->name() == Title) return chart->plottable(i);
    qFatal("no series %s", qPrintable(Title));
  }
  void Check(const char* Item) { Get<QCheckBox>(Item)->click(); }
  void ChooseField(const QString& Name) {
    auto* combo = Get<QComboBox>("CBProp");
    const int i = combo->findText(Name);
    QVERIFY(i >= 0);
    combo->setCurrentIndex(i);
    emit combo->activated(i);
  }
  QColor PixelAt(double X, double Y) {
    QCustomPlot* chart = Get<QCustomPlot>("ChGTMLatent");
    const QImage shown = chart->grab().toImage();
    return shown.pixelColor(qRound(chart->xAxis->coordToPixel(X)),
                            qRound(chart->yAxis->coordToPixel(Y)));
  }
  void ClickPoint(double X, double Y) {
    QCustomPlot* chart = Get<QCustomPlot>("ChGTMLatent");
    const QPoint at(qRound(chart->xAxis->coordToPixel(X)), qRound(chart->yAxis->coordToPixel(Y)));
    QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, at);
  }
};

// Runs the test object as the window tests' main does: widget dialogs, and "." in numbers.
template <class TTest> int RunWindowTest(int argc, char** argv) {
  QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  TTest test;
  return QTest::qExec(&test, argc, argv);
}

} // namespace pardel::test
