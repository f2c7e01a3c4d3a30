// The dialogs every window uses: the error dialog, and the file dialogs that tests can drive.
#pragma once

#include <QString>

class QFileDialog;
class QLineEdit;
class QWidget;

namespace pardel {

// Shows an error's text (ErrorText) titled Title with OK (go on) and Abort (end the program).
// True when Abort was chosen.
bool ShowErrorDialog(QWidget* Parent, const QString& Title, const QString& Text);

// A widget (non-native) dialog that opens one existing file, named Name for tests; Filter is in
// Qt's form "name (patterns);;...", empty for any file.
QFileDialog* MakeOpenDialog(QWidget* Parent, const char* Name, const QString& Filter = {});

// Runs Dialog; a chosen file's name goes to Edit. False when nothing was chosen.
bool ChooseFile(QFileDialog* Dialog, QLineEdit* Edit);

} // namespace pardel
