/*
 * Implements the main form. It connects the buttons, radio buttons and slider to their slots, and
 * filters the 3D view's events to drive the navigation object, which is handed the view's camera.
 * OK reads the three files named in the edits into a new scene through LoadScene and gives it to
 * the view even when loading stopped part-way, then reports the error. Wheel turns are collected
 * into whole notches, and each notch goes to the navigation.
 */
#include "uOmbrel.h"

#include "UFormDialogs.h"
#include "uOmbrelScene.h"
#include "ufileerror.h"
#include "ui_uOmbrel.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

using namespace pardel;

namespace {

// One notch of a mouse wheel, in eighths of a degree.
constexpr int WheelNotch = 120;

// The three file dialogs, for any file.
const TOpenDialog ODDataPoints{"ODDataPoints", {}, {}};
const TOpenDialog ODWPhi{"ODWPhi", {}, {}};
const TOpenDialog ODXML{"ODXML", {}, {}};

} // namespace

OmbrelForm::OmbrelForm(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::OmbrelForm>()) {
  ui->setupUi(this);
  // The form now sees the view's events before the view handles them.
  ui->GLSViewer->installEventFilter(this);
  // toggled fires both for the button losing the check and for the one gaining it. ApplyBackground
  // reads the checked state, so either call applies the same colour.
  connect(ui->RadioBackground1, &QRadioButton::toggled, this, &OmbrelForm::RadioBackground1Change);
  connect(ui->RadioBackground2, &QRadioButton::toggled, this, &OmbrelForm::RadioBackground2Change);
  connect(ui->TrackBar1, &QSlider::valueChanged, this, &OmbrelForm::TrackBar1Change);
  connect(ui->BtDataPoints, &QPushButton::clicked, this, &OmbrelForm::BtDataPointsClick);
  connect(ui->BtWPhi, &QPushButton::clicked, this, &OmbrelForm::BtWPhiClick);
  connect(ui->BtXML, &QPushButton::clicked, this, &OmbrelForm::BtXMLClick);
  connect(ui->BtQuit, &QPushButton::clicked, this, &OmbrelForm::BtQuitClick);
  connect(ui->BtOK, &QPushButton::clicked, this, &OmbrelForm::BtOKClick);
  // Runs after setupUi, so ApplyBackground can read the radio buttons' initial state.
  FormCreate();
}

OmbrelForm::~OmbrelForm() = default;

void OmbrelForm::FormCreate() {
  Nav.BTRANSLATE = false;
  // If neither radio button is checked, the view keeps its default black.
  ApplyBackground();
}

// Watches the view's events; each one goes on to the toolkit as usual.
bool OmbrelForm::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == ui->GLSViewer) {
    switch (Event->type()) {
    case QEvent::KeyPress:
      GLSViewerKeyDown(static_cast<QKeyEvent*>(Event));
      break;
    case QEvent::KeyRelease:
      GLSViewerKeyUp();
      break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: // the second press of a double click
      GLSViewerMouseDown(static_cast<QMouseEvent*>(Event));
      break;
    case QEvent::MouseMove:
      GLSViewerMouseMove(static_cast<QMouseEvent*>(Event));
      break;
    case QEvent::MouseButtonRelease:
      GLSViewerMouseUp();
      break;
    case QEvent::Wheel:
      GLSViewerMouseWheel(static_cast<QWheelEvent*>(Event));
      break;
    default:
      break;
    }
  }
  return QWidget::eventFilter(Watched, Event);
}

void OmbrelForm::GLSViewerKeyDown(QKeyEvent* Event) {
  // Shift counts as held when Shift itself is pressed and when it modifies another key.
  Nav.KeyDown(Event->key() == Qt::Key_Shift || (Event->modifiers() & Qt::ShiftModifier));
}

void OmbrelForm::GLSViewerKeyUp() {
  Nav.KeyUp();
}

void OmbrelForm::GLSViewerMouseDown(QMouseEvent* Event) {
  const QPoint p = Event->position().toPoint();
  // The modifier test converts to a bool, so it is true whenever Shift is held.
  Nav.MouseDown(p.x(), p.y(), Event->modifiers() & Qt::ShiftModifier);
}

void OmbrelForm::GLSViewerMouseMove(QMouseEvent* Event) {
  const QPoint p = Event->position().toPoint();
  const bool left = Event->buttons() & Qt::LeftButton;
  Nav.MouseMove(p.x(), p.y(), left, ui->GLSViewer->camera(), ui->GLSViewer->height());
  // Repaints only while the left button drags; moves without it still reach the navigation.
  if (left) ui->GLSViewer->update();
}

void OmbrelForm::GLSViewerMouseUp() {
  Nav.MouseUp();
}

void OmbrelForm::GLSViewerMouseWheel(QWheelEvent* Event) {
  // A touchpad sending 40 three times reaches 120 on the third event, gives one notch up and
  // leaves 0. A single delta of 240 gives two notches, and -120 gives one notch down.
  wheelRest += Event->angleDelta().y();
  for (; wheelRest >= WheelNotch; wheelRest -= WheelNotch) GLSViewerMouseWheelUp();
  for (; wheelRest <= -WheelNotch; wheelRest += WheelNotch) GLSViewerMouseWheelDown();
}

void OmbrelForm::GLSViewerMouseWheelDown() {
  Nav.WheelDown(ui->GLSViewer->camera());
  ui->GLSViewer->update();
}

void OmbrelForm::GLSViewerMouseWheelUp() {
  Nav.WheelUp(ui->GLSViewer->camera());
  ui->GLSViewer->update();
}

void OmbrelForm::ApplyBackground() {
  // Each check is separate, so with neither checked nothing changes.
  if (ui->RadioBackground1->isChecked()) ui->GLSViewer->setBackground(Qt::black);
  if (ui->RadioBackground2->isChecked()) ui->GLSViewer->setBackground(Qt::white);
}

void OmbrelForm::RadioBackground1Change() {
  ApplyBackground();
}

void OmbrelForm::RadioBackground2Change() {
  ApplyBackground();
}

void OmbrelForm::TrackBar1Change(int Position) {
  // Slider position 0 gives 5-pixel points, position 3 gives 8.
  ui->GLSViewer->setPointSize(static_cast<float>(Position + 5));
}

void OmbrelForm::BtDataPointsClick() {
  pardel::ChooseFile(this, ODDataPoints, ui->EdDataPoints);
}

void OmbrelForm::BtWPhiClick() {
  pardel::ChooseFile(this, ODWPhi, ui->EdWPhi);
}

void OmbrelForm::BtXMLClick() {
  pardel::ChooseFile(this, ODXML, ui->EdXML);
}

void OmbrelForm::BtQuitClick() {
  close();
}

void OmbrelForm::BtOKClick() {
  ui->GLSViewer->setPointSize(5);
  TOmbrelScene scene;
  std::string error;
  try {
    LoadScene(ui->EdDataPoints->text().toStdString(), ui->EdWPhi->text().toStdString(),
              ui->EdXML->text().toStdString(), scene);
  } catch (const std::exception& e) {
    error = ErrorText(e);
  }
  // What was built before an error is shown all the same.
  ui->GLSViewer->setScene(std::move(scene));
  // The error is shown after setScene, so the partly loaded scene is already in the view.
  if (!error.empty()) ShowError(error);
}

void OmbrelForm::ShowError(const std::string& Message) {
  // A true answer ends the application with exit code 1; otherwise the form stays open.
  if (ShowErrorDialog(this, ProgramName, QString::fromStdString(Message)))
    QCoreApplication::exit(1);
}
