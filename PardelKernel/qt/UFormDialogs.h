// What every window uses: its first showing, controls that keep their room while hidden, the
// run log, the error dialog, and the file dialogs that tests can drive.
// A file dialog opens in the folder its field names (the folder itself, or that of the file
// named) or, failing that, in the last folder chosen or that of the last file chosen in any of
// the program's dialogs.
#pragma once

#include <QString>

class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace pardel {

// Shows a main form at the size it was designed for, or smaller where the screen's free area
// (less a title bar) is smaller, such as a laptop's 768 pixels with its panel; never below the
// form's smallest size; a designed place that would put part of it off that area moves in.
void ShowOnScreen(QWidget& Form);

// Lets Control keep its room in the layout while it is hidden, so that the controls around it
// stay where they are, and the form's smallest size does not change, when it hides or shows.
void KeepRoomWhenHidden(QWidget* Control);

// Appends Line to a window's log and brings its last line into view, whatever part of the log
// was shown before.
void AppendLogLine(QPlainTextEdit* Log, const QString& Line);

// Shows an error's text (ErrorText) titled Title with OK (go on) and Abort (end the program).
// True when Abort was chosen.
bool ShowErrorDialog(QWidget* Parent, const QString& Title, const QString& Text);

// A dialog that opens one existing file: its object name (for tests), its title (empty: the
// toolkit's own) and its filter in Qt's form "name (patterns);;...", empty for any file.
struct TOpenDialog {
  const char* Name;
  QString Title;
  QString Filter;
};

// The folder a dialog for the field's text Name opens in: Name itself when it names a folder,
// the folder of the file Name names when that folder exists, else the same for the last file or
// folder chosen, else empty (the working folder). A bare name that is no file, such as a hint
// text, names no folder.
QString StartFolder(const QString& Name);

// Runs a widget (non-native) dialog as Dialog describes, over Parent, in the start folder of
// Edit's text; a chosen file's name goes to Edit. False when nothing was chosen. The dialog is
// made for this choice and gone when it closes: a dialog kept for later watches the folders it
// showed, and keeps the idle window busy while their files change.
bool ChooseFile(QWidget* Parent, const TOpenDialog& Dialog, QLineEdit* Edit);

// Runs a widget folder dialog titled Title in the start folder of Edit's text; a chosen folder's
// path goes to Edit. False when nothing was chosen.
bool ChooseFolder(QWidget* Parent, const QString& Title, QLineEdit* Edit);

} // namespace pardel
