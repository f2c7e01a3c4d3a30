// The map viewer's window: four file names, the latent-space chart with its five series, the
// molecule image and the record browsing.
#pragma once

#include "USelvaneView.h"
#include "UnitMolDraw.h"

#include <QImage>
#include <QWidget>

#include <array>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class BubbleGraph;
class QCheckBox;
class QCPGraph;
class QCPItemStraightLine;
class QCPRange;
class QLineEdit;
class QMouseEvent;
namespace Ui {
class TFormSelvane;
}

class TFormSelvane : public QWidget {
  Q_OBJECT
public:
  explicit TFormSelvane(QWidget* Parent = nullptr);
  ~TFormSelvane() override;

  // The title of the error dialog.
  static const char* const ProgramName;
  // The log banner shown at start.
  static QString Banner();

  // Read access for tests: the chart's sources and the current record.
  const std::vector<pardel::RBubble>& Source(const QString& Title) const;
  int CurrentRecord() const { return CurRecord; }
  const QImage& MoleculeImage() const { return MolImage; }

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void FormCreate();
  // The record navigation and its label, hidden until an SDF file is loaded.
  std::array<QWidget*, 6> Navigation() const;
  void ShowNavigation(bool Show);
  void EnableNavigation(bool Enable);
  // The hidden navigation keeps its room, so that the window's smallest size does not change.
  void KeepNavigationRoom();
  // Widens the field box's list to its longest field name.
  void FitFieldList();
  bool PaintElidedField();
  // The field box with no field chosen: its placeholder text shows.
  void ShowNoField();
  void CreateSeries();
  void Connect();

  void BtXMLClick();
  void BtPrjClick();
  void BtRClick();
  void BtSDFClick();
  void BtOKClick();
  void CBPropChange();
  void MolChange();
  void CGPlotsItemClick();
  void Navigate(pardel::TNavigation Move);
  // The change of record of the record buttons and of a click on a point: the record box shows
  // its number, and MolChange shows it.
  void ChangeRecord(int Rec);
  void BitBtnGoToClick();
  void ChartMousePress(QMouseEvent* Event);
  void ChartMouseMove(QMouseEvent* Event);

  // The steps of "OK".
  void LoadFiles();
  void LoadModel(int& K);
  void LoadResponsibilities(int K);
  void DropOtherMapsResponsibilities(int K);
  void LoadProjections();
  // Reads the SDF file's lines, records and fields; returns the number of an incomplete last
  // record, or 0.
  int LoadSDF();
  void WarnOnCountMismatch();
  void WarnOnRespCountMismatch();
  void ShowFirstRecord(int Incomplete);

  // The two services of other libraries: the model's fields, and a record drawn into the image.
  void CreateDrawer();
  // Sizes the drawing to the molecule image as it is shown and draws the current record again,
  // so that atom labels keep their pixel size in a small window.
  void FitMoleculeToImage();
  void DrawRecord(const pardel::TStringList& Lines);

  pardel::TColor RecordColor(int Rec) const;
  // Draws record CurRecord; returns the error of a record the molecule reader rejects, and
  // raises the error of a record the file does not hold.
  std::exception_ptr DrawCurrentRecord();
  void ShowBlankMolecule();
  // After a refused load that showed no record of its own, nothing of the set shown before stays
  // to browse: not its records or fields, nor the drawing, label and number of its record. The
  // record buttons stay in view, disabled, until a load shows records of its own.
  void DropEarlierSet();
  // Empties the SDF file's lines, records and fields, and the values of the field chosen.
  void ForgetRecords();
  void ShowRecordLabel();
  // The error of record Rec (from 0) without a point on the map, naming its cause.
  [[noreturn]] void ThrowNoPoint(int Rec) const;
  // The axes take in every bubble of the shown series, whole, with one scale on both.
  void FitAxes();
  // Widens X and Y to where the node bubbles of any record can reach: every node of the map
  // with the largest radius a record gives, so that browsing the records keeps the axes.
  void NodeBubblesReach(QCPRange& X, QCPRange& Y) const;
  void Replot();
  // Repaints only what a record changes: its node bubbles and its mark.
  void ReplotRecord();
  // Runs the file dialog named Dialog with its filter ("name|patterns|..."); a chosen name goes
  // to FileName and to the edit.
  bool ChooseFile(const char* Dialog, const char* Filter, std::string& FileName, QLineEdit* Edit);
  // Runs a handler; an error is shown in the error dialog, whose Abort ends the program.
  void Guard(const std::function<void()>& Handler);
  // The sources of the active series, in drawing order.
  std::vector<const std::vector<pardel::RBubble>*> VisibleSources() const;
  // The point of an active series nearest to a chart pixel, within grab reach.
  bool NearestPoint(const QPointF& Pixel, const std::vector<pardel::RBubble>*& Source,
                    int& Index) const;
  // Crosshair lines through a point, or none (Source null).
  void ShowCrosshair(const std::vector<pardel::RBubble>* Source, int Index);

  std::unique_ptr<Ui::TFormSelvane> ui;

  std::string XMLFileName, PrjFileName, SDFFileName, RespFileName;
  // The files whose points and records are shown, for the errors that they cause later; no
  // projection file when its name is empty.
  std::string ShownPrjFile, ShownSDFFile;
  // The projection file named at the last "OK" that could not be opened or was refused: why the
  // records have no point on the map.
  std::string UnreadPrjFile;
  pardel::TStringList SDFLines;
  pardel::TStringList CurMolLines;
  std::vector<int32_t> RecordStarts;
  std::vector<std::string> SDFFieldNames;
  std::vector<std::string> PropValues;
  // The colour of each of PropValues.
  std::vector<pardel::TColor> PropColors;
  std::vector<std::string> RecordPropValue;
  std::unique_ptr<pardel::TMol2DVec> MolDrawer;
  int CurRecord = -1;
  // True once the current "OK" has shown the first record of its SDF file.
  bool RecordShownByLoad = false;
  pardel::TMatrix RespMatrix;
  pardel::TMatrix LatentGrid;
  double NodeRadius = 1.0;

  // The chart's list sources and series.
  std::vector<pardel::RBubble> LCSMols, LCSResp, LCSSamples, LCSTraits, LCSEmphasize;
  BubbleGraph *LBMols = nullptr, *LBNodes = nullptr, *LBSamples = nullptr;
  QCPGraph *LSTraits = nullptr, *LSEmphasize = nullptr;
  QCPItemStraightLine *CrossH = nullptr, *CrossV = nullptr;
  bool CrosshairEnabled = false;
  QCheckBox* PlotItems[4] = {};
  QImage MolImage;
};
