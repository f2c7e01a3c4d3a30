// Helpers of the manifold viewer's window tests.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>

inline QString FixturePath(const char* Name) {
  return QString(PARDEL_FIXTURES) + "/" + Name;
}

// Runs Handler on the next modal widget while this object lives. Create it before the action
// that opens the modal, which blocks until the handler closes it; it must not outlive the
// action, so that a modal that never came does not meet a later test.
class TModalAnswer {
public:
  explicit TModalAnswer(std::function<void(QWidget*)> Handler) : handler_(std::move(Handler)) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        timer_.stop();
        handler_(modal);
      }
    });
    timer_.start();
  }

private:
  std::function<void(QWidget*)> handler_;
  QTimer timer_;
};
