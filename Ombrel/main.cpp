// The manifold viewer: one window, the map and the data in 3D.
#include "UFormDialogs.h"
#include "uOmbrel.h"

#include <QApplication>

#include <clocale>

int main(int argc, char* argv[]) {
  QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
  QApplication app(argc, argv);
  // Qt adopts the user's locale; number texts must keep "." whatever it is.
  std::setlocale(LC_NUMERIC, "C");
  OmbrelForm form;
  pardel::ShowOnScreen(form);
  return QApplication::exec();
}
