#include "UFormDialogs.h"
#include "UnitSelvane.h"

#include <QApplication>

#include <clocale>

int main(int argc, char** argv) {
  // Widget dialogs everywhere, so that the file pickers behave alike on every desktop.
  QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C"); // number texts keep "." whatever the user's locale
  TFormSelvane form;
  pardel::ShowOnScreen(form);
  return app.exec();
}
