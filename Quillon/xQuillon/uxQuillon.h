// The main form of the map builder: files, map parameters, pre-processing and the run log.
#pragma once

#include "ugtm_options.h"

#include <QWidget>

#include <array>
#include <exception>
#include <memory>

namespace Ui {
class TFQuillon;
}

namespace pardel {

// The program's name, which titles its window and its message boxes.
inline constexpr const char* ProgramName = "xQuillon";

class TFQuillon : public QWidget {
  Q_OBJECT

public:
  explicit TFQuillon(QWidget* Parent = nullptr);
  ~TFQuillon() override;

public slots:
  void BtQuitClick();
  void BtSVMfileClick();
  void BtOutClick();
  void BtModelClick();
  void RGTrainUseSelectionChanged();
  void BtOKClick();

protected:
  void closeEvent(QCloseEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  QString ReadFields(TRGtmOptions& Options) const;
  void RunPress();
  // Asks before a run replaces an existing model file; true when the run may go on.
  bool MayReplaceModel(const TRGtmOptions& Options);
  void Run(TRGtmOptions& Options, TRunLog& Log);
  // The error dialog of a run; the error's text goes to the log first unless Logged.
  void ShowRunError(const std::exception& Error, bool Logged);
  // Quit or close during a run: said in the log, done when the run ends.
  void CloseAfterRun();
  // The parameter fields, hidden in "Use model" mode.
  std::array<QWidget*, 13> ParameterControls() const;
  // Hidden parameters keep their room, so that the log stays where it is in both modes.
  void KeepParameterRoom();

  std::unique_ptr<Ui::TFQuillon> ui;
  bool Running_ = false;      // the handler of "OK" is running a press
  bool ClosePending_ = false; // closing asked for during a run
};

} // namespace pardel
