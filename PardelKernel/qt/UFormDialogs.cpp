#include "UFormDialogs.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace pardel {

bool ShowErrorDialog(QWidget* Parent, const QString& Title, const QString& Text) {
  const auto answer = QMessageBox::critical(Parent, Title, Text,
                                            QMessageBox::Ok | QMessageBox::Abort, QMessageBox::Ok);
  return answer == QMessageBox::Abort;
}

QFileDialog* MakeOpenDialog(QWidget* Parent, const char* Name, const QString& Filter) {
  auto* dialog = new QFileDialog(Parent);
  dialog->setObjectName(Name);
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  if (!Filter.isEmpty()) dialog->setNameFilter(Filter);
  return dialog;
}

bool ChooseFile(QFileDialog* Dialog, QLineEdit* Edit) {
  if (Dialog->exec() != QDialog::Accepted || Dialog->selectedFiles().isEmpty()) return false;
  Edit->setText(Dialog->selectedFiles().first());
  return true;
}

} // namespace pardel
