// The map builder: one window until "Quit" is pressed or the window is closed.
#include "UFormDialogs.h"
#include "uxQuillon.h"

#include <QApplication>

#include <clocale>

int main(int argc, char** argv) {
  QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C"); // data files and logs always use "."
  pardel::TFQuillon form;
  form.move(387, 32);
  pardel::ShowOnScreen(form);
  return app.exec();
}
