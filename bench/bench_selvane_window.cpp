// The map viewer's window on a large map (K = 1600, 32767 molecules and records), offscreen:
// the time of "OK", of colouring by a field, of showing every series and of one record step.
#include "UnitSelvane.h"

#include "bench_selvane_data.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <clocale>
#include <cstdio>
#include <fstream>

namespace {

void Write(const QString& Name, const std::string& Text) {
  // Binary mode writes the text unchanged, with no newline translation; the temporary stream
  // closes at the end of the statement.
  std::ofstream(Name.toStdString(), std::ios::binary) << Text;
}

template <class F> double Millis(F&& Step) {
  QElapsedTimer t;
  t.start();
  Step();
  // Runs pending events inside the timing, so work the step queues counts towards it.
  QCoreApplication::processEvents();
  return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv) {
  // Set before QApplication exists, so the window runs without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // The same numeric locale as the viewer's main, so numbers are read and written with ".".
  std::setlocale(LC_NUMERIC, "C");
  // The directory and the four files are removed when dir goes out of scope.
  QTemporaryDir dir;
  const QString base = dir.filePath("big");
  Write(base + ".xml", selvane_bench::ModelXML());
  Write(base + "R.svm", selvane_bench::ResponsibilityText());
  Write(base + "Prj.mat", selvane_bench::ProjectionText());
  Write(base + ".sdf", selvane_bench::SDFText());

  TFormSelvane form;
  form.show();
  QCoreApplication::processEvents();
  // The edits are found by object name and filled as a user would fill them, then "OK" reads them.
  form.findChild<QLineEdit*>("EdtXML")->setText(base + ".xml");
  form.findChild<QLineEdit*>("EdtPrj")->setText(base + "Prj.mat");
  form.findChild<QLineEdit*>("EdtR")->setText(base + "R.svm");
  form.findChild<QLineEdit*>("EdtSDF")->setText(base + ".sdf");
  std::printf("OK (load all four files)      %8.1f ms\n",
              Millis([&] { form.findChild<QPushButton*>("BtOK")->click(); }));
  std::printf("show every series             %8.1f ms\n", Millis([&] {
                // One click toggles each check box, and with it its series.
                for (QCheckBox* c : form.findChildren<QCheckBox*>()) c->click();
              }));
  auto* field = form.findChild<QComboBox*>("CBProp");
  std::printf("colour by CLASS (4 values)    %8.1f ms\n", Millis([&] {
                field->setCurrentIndex(field->findText("CLASS"));
                // setCurrentIndex alone does not emit activated, which Qt sends only for user
                // choices, so it is emitted here by hand.
                emit field->activated(field->currentIndex());
              }));
  const int steps = 200;
  auto* next = form.findChild<QPushButton*>("BitBtnRight");
  const double browse = Millis([&] {
    for (int i = 0; i < steps; ++i) {
      next->click();
      QCoreApplication::processEvents();
    }
  });
  std::printf("next record (mean of %d)     %8.2f ms\n", steps, browse / steps);
  // Exits with 0 only when 200 steps from record 0 reached record 200, that is, when every click
  // moved exactly one record.
  return form.CurrentRecord() == steps ? 0 : 1;
}
