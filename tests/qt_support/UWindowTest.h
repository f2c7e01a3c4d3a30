// What the window tests share: answering the next modal dialog or file dialog, the window sizes
// a form must fit, and the check that a form's controls all stand whole inside it, clear of one
// another.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace pardel::test {

// Runs Handler on the next modal dialog within TimeoutMs; arm it before the action that opens
// the dialog.
inline void WhenModal(std::function<void(QWidget*)> Handler, int TimeoutMs = 10000) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  auto started = std::make_shared<QElapsedTimer>();
  started->start();
  QObject::connect(timer, &QTimer::timeout, [=] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      timer->stop();
      timer->deleteLater();
      Handler(modal);
    } else if (started->elapsed() > TimeoutMs) {
      timer->stop();
      timer->deleteLater();
    }
  });
  timer->start();
}

// Arms an answer to the next modal file dialog: the folder it opened in goes to Opened (when
// given); then Choose is typed into it and accepted, or with Choose empty it is cancelled.
inline void AnswerFileDialog(QString* Opened, const QString& Choose) {
  WhenModal([=](QWidget* Modal) {
    auto* dialog = qobject_cast<QFileDialog*>(Modal);
    if (Opened) *Opened = dialog->directory().absolutePath();
    if (Choose.isEmpty()) return dialog->reject();
    auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
    edit->setText(Choose);
    QTest::keyClick(edit, Qt::Key_Return);
  });
}

// The rows of a data function's column "size": the form's Default size, a 1366 x 768 laptop
// screen whole and less its title bar and panel, and 800 x 600.
inline void AddScreenSizes(const QSize& Default) {
  QTest::addColumn<QSize>("size");
  QTest::newRow("default") << Default;
  QTest::newRow("1366 x 768") << QSize(1366, 768);
  QTest::newRow("1366 x 768 less title bar and panel") << QSize(1366, 700);
  QTest::newRow("800 x 600") << QSize(800, 600);
}

// The form's direct children that are shown.
inline QList<QWidget*> ShownControls(QWidget& Form) {
  QList<QWidget*> shown;
  for (QWidget* w : Form.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (w->isVisibleTo(&Form)) shown << w;
  return shown;
}

// Empty when every control of Controls lies whole inside Form and over no other, else the
// first fault: the control outside, or the two that overlap.
inline QString LayoutFault(const QWidget& Form, const QList<QWidget*>& Controls) {
  for (int i = 0; i < Controls.size(); ++i) {
    if (!Form.rect().contains(Controls[i]->geometry()))
      return Controls[i]->objectName() + " outside the window";
    for (int j = i + 1; j < Controls.size(); ++j)
      if (Controls[i]->geometry().intersects(Controls[j]->geometry()))
        return Controls[i]->objectName() + " on " + Controls[j]->objectName();
  }
  return {};
}

} // namespace pardel::test
