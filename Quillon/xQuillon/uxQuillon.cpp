#include "uxQuillon.h"

#include "ui_uxQuillon.h"

#include "UFormDialogs.h"
#include "UGTMXML.h"
#include "ufileerror.h"
#include "unitproc.h"
#include "unitprocsteps.h"
#include "usysutils.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>

#include <initializer_list>
#include <type_traits>

namespace pardel {

namespace {

const char* const Banner[] = {
    "*********************************************",
    "Welcome Pardel/xQuillon",
    "",
    "a graphical front end to GTM.",
    "Train a map on a descriptor file (SVM format),",
    "or project new data on a trained map.",
    "*********************************************",
    "",
    "",
    "",
    "",
    "",
    "",
};

// The run log on the form's memo; the window repaints whenever a driver asks for it.
class TMemoLog : public TRunLog {
public:
  explicit TMemoLog(QPlainTextEdit* Memo) : Memo_(Memo) {}
  void Add(const std::string& Line) override { AppendLogLine(Memo_, QString::fromStdString(Line)); }
  void ProcessEvents() override { QCoreApplication::processEvents(); }

private:
  QPlainTextEdit* Memo_;
};

// Sets Running for the lifetime of the guard, on every path out of the handler.
class TRunningGuard {
public:
  explicit TRunningGuard(bool& Running) : Running_(Running) { Running_ = true; }
  ~TRunningGuard() { Running_ = false; }
  TRunningGuard(const TRunningGuard&) = delete;
  TRunningGuard& operator=(const TRunningGuard&) = delete;

private:
  bool& Running_;
};

// The line that names a number field that does not convert, by its label, with its text.
QString NotANumber(const QLabel* Label, const QLineEdit* Field, bool Whole) {
  QString line = "The field \"" + Label->text() + "\" holds \"" + Field->text() +
                 "\", which is not a " + (Whole ? "whole number." : "number.");
  if (!Whole && Field->text().contains(','))
    line += " Numbers take \".\" as the decimal separator.";
  return line;
}

bool ToNumber(const QString& Text, int32_t& Value) {
  return TryStrToInt(Text.toStdString(), Value);
}

bool ToNumber(const QString& Text, double& Value) {
  return TryStrToFloat(Text.toStdString(), Value);
}

// A number field of the form: its label, its edit and where its value goes.
template <class T> struct TNumberField {
  const QLabel* Label;
  const QLineEdit* Field;
  T* Value;
};

// The line naming the first of Fields that does not convert, or an empty text; the fields
// before it take their values.
template <class T> QString ReadNumbers(std::initializer_list<TNumberField<T>> Fields) {
  for (const TNumberField<T>& f : Fields)
    if (!ToNumber(f.Field->text(), *f.Value))
      return NotANumber(f.Label, f.Field, std::is_integral_v<T>);
  return {};
}

const TOpenDialog ODlgSVMfile{"ODlgSVMfile", "Ouvrir un fichier SVM existant",
                              "SVM (*.svm *.SVM);;All (*)"};
const TOpenDialog ODlgModel{"ODlgModel", "Choisir un fichier XML",
                            "Model (*.xml *.XML);;All (*.*)"};

QString WithoutExtension(const QString& FileName) {
  return QString::fromStdString(ResultFileName(FileName.toStdString(), ""));
}

} // namespace

TFQuillon::TFQuillon(QWidget* Parent) : QWidget(Parent), ui(std::make_unique<Ui::TFQuillon>()) {
  ui->setupUi(this);
  QStringList banner;
  for (const char* line : Banner) banner << line;
  ui->MLog->setPlainText(banner.join('\n'));
  ui->Edk->installEventFilter(this);
  KeepParameterRoom();
}

TFQuillon::~TFQuillon() = default;

bool TFQuillon::eventFilter(QObject* Watched, QEvent* Event) {
  // The number of samples takes digits only; editing keys pass.
  if (Watched == ui->Edk && Event->type() == QEvent::KeyPress) {
    const QString text = static_cast<QKeyEvent*>(Event)->text();
    if (!text.isEmpty() && text.at(0).isPrint() && !text.at(0).isDigit()) return true;
  }
  return QWidget::eventFilter(Watched, Event);
}

void TFQuillon::closeEvent(QCloseEvent* Event) {
  if (Running_) { // the run ends first; the window closes after it
    CloseAfterRun();
    Event->ignore();
    return;
  }
  QWidget::closeEvent(Event);
}

void TFQuillon::BtQuitClick() {
  if (Running_)
    CloseAfterRun();
  else
    QCoreApplication::quit();
}

void TFQuillon::CloseAfterRun() {
  if (!ClosePending_) AppendLogLine(ui->MLog, "The window closes when the run ends.");
  ClosePending_ = true;
}

void TFQuillon::BtSVMfileClick() {
  ChooseFile(this, ODlgSVMfile, ui->EdSVMfile);
  ui->EdOut->setText(WithoutExtension(ui->EdSVMfile->text()));
}

void TFQuillon::BtOutClick() {
  ChooseFolder(this, "Choisir un nom de base", ui->EdOut);
}

void TFQuillon::BtModelClick() {
  ChooseFile(this, ODlgModel, ui->EdModel);
}

void TFQuillon::RGTrainUseSelectionChanged() {
  const bool use = ui->rbUseModel->isChecked();
  ui->EdModel->clear();
  for (QWidget* w : {static_cast<QWidget*>(ui->CBSaveInfo), static_cast<QWidget*>(ui->EdModel),
                     static_cast<QWidget*>(ui->LblModel), static_cast<QWidget*>(ui->BtModel)})
    w->setEnabled(use);
  for (QWidget* w : ParameterControls()) w->setVisible(!use);
}

std::array<QWidget*, 13> TFQuillon::ParameterControls() const {
  return {ui->Lblk, ui->Lblm, ui->Lbll, ui->Lblw, ui->LblConv, ui->Lbln,        ui->Edk,
          ui->Edm,  ui->Edl,  ui->Edw,  ui->Edn,  ui->EdConv,  ui->CBPreprocess};
}

void TFQuillon::KeepParameterRoom() {
  for (QWidget* w : ParameterControls()) KeepRoomWhenHidden(w);
}

// The options from the fields; the line naming the first number field that does not
// convert, or an empty text.
QString TFQuillon::ReadFields(TRGtmOptions& Options) const {
  Options.GtmType = BISHOP;
  Options.OutputBase = ui->EdOut->text().toStdString();
  Options.ModelFile = ui->EdModel->text().toStdString();
  Options.UseModel = ui->rbUseModel->isChecked();
  (Options.UseModel ? Options.ProjectFile : Options.InputFile) =
      ui->EdSVMfile->text().toStdString();
  if (ui->CBSaveInfo->isChecked()) Options.SaveInfo = true;
  Options.Preprocess = ui->CBPreprocess->currentIndex();
  double convergence = 0;
  QString fault = ReadNumbers<int32_t>({{ui->Lblk, ui->Edk, &Options.SampleCount},
                                        {ui->Lblm, ui->Edm, &Options.TraitCount},
                                        {ui->Lbln, ui->Edn, &Options.MaxIter}});
  if (fault.isEmpty())
    fault = ReadNumbers<double>({{ui->Lbll, ui->Edl, &Options.Regularization},
                                 {ui->Lblw, ui->Edw, &Options.RbfWidth},
                                 {ui->LblConv, ui->EdConv, &convergence}});
  // A projection trains nothing, so the hidden field is checked but not used.
  if (fault.isEmpty() && !Options.UseModel) Options.ConvPrecision = convergence;
  return fault;
}

void TFQuillon::Run(TRGtmOptions& Options, TRunLog& Log) {
  if (Options.UseModel) {
    ReadGTMModel(Options, Options.ModelFile, Log);
    Log.ProcessEvents();
  } else {
    SetTrainDefaults(Options);
    Log.ProcessEvents();
    WriteTrainOptions(Options, Log);
    Log.ProcessEvents();
  }
  RunDriver(Options, Log);
  Log.Add("***All calculations finished successfully!***");
}

void TFQuillon::ShowRunError(const std::exception& Error, bool Logged) {
  const QString text = QString::fromStdString(ErrorText(Error));
  if (!Logged) AppendLogLine(ui->MLog, text);
  if (ShowErrorDialog(this, ProgramName, text)) ClosePending_ = true;
}

bool TFQuillon::MayReplaceModel(const TRGtmOptions& Options) {
  // Only a run with an input file trains, and only a training writes a model file.
  if (Options.InputFile.empty()) return true;
  const std::string model = ModelFileName(Options.OutputBase);
  if (!FileExists(model)) return true;
  const QString name = QFileInfo(QString::fromStdString(model)).absoluteFilePath();
  const auto answer = QMessageBox::question(
      this, ProgramName,
      "Replace the model file \"" + name +
          "\"?\nThis run writes its map under that name. Choose No, then another output base "
          "name, to keep the map it holds.",
      QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
  return answer == QMessageBox::Yes;
}

void TFQuillon::RunPress() {
  TRGtmOptions options;
  if (const QString field = ReadFields(options); !field.isEmpty()) {
    QMessageBox::warning(this, ProgramName, "ERROR: invalid input.\n" + field);
    return;
  }
  if (!MayReplaceModel(options)) return;
  TMemoLog log(ui->MLog);
  try {
    Run(options, log);
  } catch (const EGTMOptionsError& e) {
    ShowRunError(e, true); // refused with its error line already in the log; nothing ran
  } catch (const std::exception& e) {
    ShowRunError(e, false);
  }
}

void TFQuillon::BtOKClick() {
  if (Running_) return;
  {
    TRunningGuard guard(Running_);
    RunPress();
  }
  if (ClosePending_) close();
}

} // namespace pardel
