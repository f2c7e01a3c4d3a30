// The main form of the map builder: files, map parameters, pre-processing and the run log.
#pragma once

#include "ugtm_options.h"

#include <QRect>
#include <QWidget>

#include <exception>
#include <memory>
#include <vector>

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
  void resizeEvent(QResizeEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  // How a control follows the form when it is resized.
  enum EAnchor { Fixed, Stretch, Right, Grow, BottomRight };
  struct TAnchored {
    QWidget* Control;
    QRect Design;
    EAnchor Anchor;
  };

  QString ReadFields(TRGtmOptions& Options) const;
  void RunPress();
  void Run(TRGtmOptions& Options, TRunLog& Log);
  void ShowRunError(const std::exception& Error);
  // Quit or close during a run: said in the log, done when the run ends.
  void CloseAfterRun();
  void AnchorControls();

  std::unique_ptr<Ui::TFQuillon> ui;
  std::vector<TAnchored> Anchored_;
  bool Running_ = false;      // the handler of "OK" is running a press
  bool ClosePending_ = false; // closing asked for during a run
};

} // namespace pardel
