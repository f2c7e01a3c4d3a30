// The manifold viewer's main form: three file names, "OK" to build the scene, and mouse and
// keyboard navigation in the 3D view.
#pragma once

#include "uCamera.h"

#include <QWidget>

#include <memory>
#include <string>

class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

namespace Ui {
class OmbrelForm;
}

// The program's name, which titles its message boxes.
inline constexpr const char* ProgramName = "Ombrel";

class OmbrelForm : public QWidget {
  Q_OBJECT

public:
  explicit OmbrelForm(QWidget* parent = nullptr);
  ~OmbrelForm() override;

  const pardel::TNavigation& navigation() const { return Nav; }

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private slots:
  void RadioBackground1Change();
  void RadioBackground2Change();
  void TrackBar1Change(int Position);
  void BtDataPointsClick();
  void BtWPhiClick();
  void BtXMLClick();
  void BtQuitClick();
  void BtOKClick();

private:
  void FormCreate();
  void GLSViewerKeyDown(QKeyEvent* Event);
  void GLSViewerKeyUp();
  void GLSViewerMouseDown(QMouseEvent* Event);
  void GLSViewerMouseMove(QMouseEvent* Event);
  void GLSViewerMouseUp();
  void GLSViewerMouseWheel(QWheelEvent* Event);
  void GLSViewerMouseWheelDown();
  void GLSViewerMouseWheelUp();

  void ApplyBackground();
  void ShowError(const std::string& Message);

  std::unique_ptr<Ui::OmbrelForm> ui;
  pardel::TNavigation Nav;
  // Wheel turns in eighths of a degree not yet worth a whole notch (touchpads send less).
  int wheelRest = 0;
};
