#include "UFormDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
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

// File types and icons told by the name alone. The toolkit's own provider reads the start of
// every file listed to find its type, on the window's thread: a folder of thousands of files
// then held the dialog for seconds, and a changing folder nearby did so again at every change.
class TQuickFileTypes : public QFileIconProvider {
public:
  QIcon icon(const QFileInfo& Info) const override {
    if (Info.isRoot()) return QFileIconProvider::icon(Drive);
    return QFileIconProvider::icon(Info.isDir() ? Folder : File);
  }
  QString type(const QFileInfo& Info) const override {
    if (Info.isRoot()) return "Drive";
    if (Info.isDir()) return "Folder";
    const QString suffix = Info.suffix();
    return suffix.isEmpty() ? QString("File") : suffix + " File";
  }
};

// What every dialog of the programs shares: the widget dialog, in the start folder of the
// field's text, with file types told by the name. A folder is listed when the dialog goes to it
// and not watched after: each change in a busy folder passed on the way, such as the temporary
// one, listed all of it again.
void PrepareDialog(QFileDialog& Dialog, QAbstractFileIconProvider& Types, const QString& Field) {
  Dialog.setOption(QFileDialog::DontUseNativeDialog);
  Dialog.setIconProvider(&Types);
  if (auto* model = Dialog.findChild<QFileSystemModel*>())
    model->setOption(QFileSystemModel::DontWatchForChanges);
  const QString start = StartFolder(Field);
  if (!start.isEmpty()) Dialog.setDirectory(start);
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
  TQuickFileTypes types; // outlives the dialog that uses it
  QFileDialog dialog(Parent);
  dialog.setObjectName(Dialog.Name);
  if (!Dialog.Title.isEmpty()) dialog.setWindowTitle(Dialog.Title);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  if (!Dialog.Filter.isEmpty()) dialog.setNameFilter(Dialog.Filter);
  PrepareDialog(dialog, types, Edit->text());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  LastChosen = dialog.selectedFiles().first();
  Edit->setText(LastChosen);
  return true;
}

bool ChooseFolder(QWidget* Parent, const QString& Title, QLineEdit* Edit) {
  TQuickFileTypes types; // outlives the dialog that uses it
  QFileDialog dialog(Parent, Title);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  PrepareDialog(dialog, types, Edit->text());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  const QString folder = dialog.selectedFiles().first();
  if (folder.isEmpty()) return false;
  LastChosen = folder;
  Edit->setText(folder);
  return true;
}

} // namespace pardel
