#include "UFormDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace pardel {

namespace {

// The last file or folder chosen in any dialog of the program.
QString LastChosen;

QString FolderOf(const QString& Name) {
  if (Name.isEmpty()) return {};
  const QFileInfo named(Name);
  if (named.isDir()) return named.absoluteFilePath(); // a folder opens as itself, not in its parent
  if (!named.exists() && !QDir::fromNativeSeparators(Name).contains('/')) return {};
  const QDir folder = named.absoluteDir();
  return folder.exists() ? folder.absolutePath() : QString();
}

} // namespace

void ShowOnScreen(QWidget& Form) {
  if (const QScreen* screen = Form.screen()) {
    const QRect free = screen->availableGeometry();
    const int titleBar = Form.style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const QSize room(free.width(), free.height() - titleBar);
    const QSize size = Form.size().boundedTo(room).expandedTo(Form.minimumSizeHint());
    Form.resize(size);
    // A designed place that would put part of the window off the free area moves in.
    const QPoint place(
        std::clamp(Form.x(), free.left(), std::max(free.left(), free.right() + 1 - size.width())),
        std::clamp(Form.y(), free.top(),
                   std::max(free.top(), free.bottom() + 1 - titleBar - size.height())));
    if (place != Form.pos()) Form.move(place);
  }
  Form.show();
}

void KeepRoomWhenHidden(QWidget* Control) {
  QSizePolicy policy = Control->sizePolicy();
  policy.setRetainSizeWhenHidden(true);
  Control->setSizePolicy(policy);
}

void AppendLogLine(QPlainTextEdit* Log, const QString& Line) {
  Log->appendPlainText(Line);
  // Qt follows only a log whose last line was in view; a long banner holds it at the top.
  QScrollBar* bar = Log->verticalScrollBar();
  bar->setValue(bar->maximum());
}

bool ShowErrorDialog(QWidget* Parent, const QString& Title, const QString& Text) {
  const auto answer = QMessageBox::critical(Parent, Title, Text,
                                            QMessageBox::Ok | QMessageBox::Abort, QMessageBox::Ok);
  return answer == QMessageBox::Abort;
}

QString StartFolder(const QString& Name) {
  const QString own = FolderOf(Name);
  return own.isEmpty() ? FolderOf(LastChosen) : own;
}

bool ChooseFile(QWidget* Parent, const TOpenDialog& Dialog, QLineEdit* Edit) {
  QFileDialog dialog(Parent);
  dialog.setObjectName(Dialog.Name);
  if (!Dialog.Title.isEmpty()) dialog.setWindowTitle(Dialog.Title);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  if (!Dialog.Filter.isEmpty()) dialog.setNameFilter(Dialog.Filter);
  const QString start = StartFolder(Edit->text());
  if (!start.isEmpty()) dialog.setDirectory(start);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  LastChosen = dialog.selectedFiles().first();
  Edit->setText(LastChosen);
  return true;
}

bool ChooseFolder(QWidget* Parent, const QString& Title, QLineEdit* Edit) {
  const QString folder = QFileDialog::getExistingDirectory(Parent, Title, StartFolder(Edit->text()),
                                                           QFileDialog::DontUseNativeDialog |
                                                               QFileDialog::ShowDirsOnly);
  if (folder.isEmpty()) return false;
  LastChosen = folder;
  Edit->setText(folder);
  return true;
}

} // namespace pardel
