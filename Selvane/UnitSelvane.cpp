/*
 * Runs the Qt window of the map viewer. OK reads the four file names from their edits and loads in
 * a fixed order: the model's traits and node grid, the responsibilities, the projected molecules,
 * then the SDF records and their field names. The LCS vectors hold the points of the chart's
 * series. Changing the record (buttons, go-to edit or a click on a point) sets CurRecord and calls
 * MolChange, which draws the molecule, moves the navy mark and rebuilds that record's node
 * bubbles. Choosing a field recolours every projected point. Handlers run inside Guard, which
 * turns any exception into a log line and an error dialog.
 */
#include "UnitSelvane.h"

#include "UBubbleGraph.h"
#include "UFormDialogs.h"
#include "UMolImage.h"
#include "USelvaneModel.h"
#include "UnitMolDrawQt.h"
#include "ui_UnitSelvane.h"

#include "ufileerror.h"
#include "unumtext.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QScrollBar>

#include <exception>

using namespace pardel;

const char* const TFormSelvane::ProgramName = "xSelvane";

namespace {

const char* const FilterXML = "XML|*.xml;*.xml|All|*.*";
const char* const FilterPrj = "MAT|*.mat;*.MAT|All|*.*";
const char* const FilterR = "SVM|*.svm;*.SVM|All|*.*";
const char* const FilterSDF = "SDF|*.sdf;*.SDF|All|*.*";
// The field box's text while no field is chosen.
const char* const FieldPlaceholder = "SDF Field";

// A filter of the form "name|patterns|name|patterns" as Qt writes it; "*.*" means any file.
QString QtFilter(const QString& Filter) {
  // Pairs are read as name then patterns, and an odd last part is ignored; for example
  // "XML|*.xml;*.xml|All|*.*" gives "XML (*.xml);;All (*)", with the repeated pattern removed.
  const QStringList parts = Filter.split('|');
  QStringList filters;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns = parts[i + 1].split(';');
    for (QString& p : patterns)
      if (p == "*.*") p = "*";
    patterns.removeDuplicates();
    filters << parts[i] + " (" + patterns.join(' ') + ")";
  }
  return filters.join(";;");
}

QString Q(const std::string& S) {
  return QString::fromStdString(S);
}

// Axis margins in pixels, fixed so that the plot area keeps one size and the axes one scale.
constexpr int MarginLeft = 50, MarginRight = 12, MarginTop = 12, MarginBottom = 36;
// How far from a point's centre, beyond its bubble, a click or the crosshair still finds it.
constexpr double GrabRadius = 4.0;
// The latent space of a map, shown when no series is active.
constexpr double LatentExtent = 1.0;

const QColor Navy(0, 0, 128);

// The mark of the current molecule: a navy ring with a white rim, so that it stands out on
// dark points as well as on the white background.
QPixmap EmphasizeMark() {
  // The white ring of width 5 is drawn first and the navy ring of width 2.5 over it on the same
  // circle, so 1.25 pixels of white show on each side of the navy.
  QPixmap mark(18, 18);
  mark.fill(Qt::transparent);
  QPainter p(&mark);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(Qt::white, 5));
  p.drawEllipse(QPointF(9, 9), 6, 6);
  p.setPen(QPen(Navy, 2.5));
  p.drawEllipse(QPointF(9, 9), 6, 6);
  return mark;
}

void SetGraphData(QCPGraph* Graph, const std::vector<RBubble>& Source) {
  // Only the centres are copied: the plain graphs of the traits and the mark take no radius or
  // colour from the bubbles.
  QVector<double> keys, values;
  for (const RBubble& b : Source) keys << b.X, values << b.Y;
  Graph->setData(keys, values);
}

} // namespace

QString TFormSelvane::Banner() {
  // Thirty '%' characters above and below the name; the log starts with this text.
  const QString frame(30, '%');
  return frame + "\n\nPardel/Selvane\n\n" + frame;
}

TFormSelvane::TFormSelvane(QWidget* Parent) : QWidget(Parent), ui(new Ui::TFormSelvane) {
  ui->setupUi(this);
  FormCreate();
}

TFormSelvane::~TFormSelvane() = default;

void TFormSelvane::FormCreate() {
  // The four plot boxes stay disabled until a load fills their series. The drawer must exist
  // before FitMoleculeToImage sizes it, and CreateSeries must run before FitAxes and Replot, which
  // read LSTraits and LSEmphasize.
  PlotItems[0] = ui->CGPlotsTraits;
  PlotItems[1] = ui->CGPlotsSamples;
  PlotItems[2] = ui->CGPlotsProjections;
  PlotItems[3] = ui->CGPlotsResponsibilities;
  for (QCheckBox* item : PlotItems) item->setEnabled(false);
  CreateDrawer();
  FitMoleculeToImage();
  // CurRecord -1 means no record is shown.
  NodeRadius = 1.0;
  CurRecord = -1;
  ShowNoField();
  KeepNavigationRoom();
  ShowNavigation(false);
  ui->MmLog->setPlainText(Banner());
  CreateSeries();
  Connect();
  FitAxes();
  Replot();
}

std::array<QWidget*, 6> TFormSelvane::Navigation() const {
  return {ui->BitBtnFirst, ui->BitBtnLeft,  ui->MaskEditGoto,
          ui->BitBtnGoTo,  ui->BitBtnRight, ui->BitBtnLast};
}

void TFormSelvane::ShowNavigation(bool Show) {
  // Hides or shows the label together with the six navigation widgets.
  for (QWidget* w : Navigation()) w->setVisible(Show);
  EnableNavigation(Show);
  ui->LblMolRec->setVisible(Show);
}

void TFormSelvane::EnableNavigation(bool Enable) {
  for (QWidget* w : Navigation()) w->setEnabled(Enable);
}

void TFormSelvane::KeepNavigationRoom() {
  for (QWidget* w : Navigation()) KeepRoomWhenHidden(w);
  KeepRoomWhenHidden(ui->LblMolRec);
}

void TFormSelvane::FitFieldList() {
  // Sizes the popup list, not the closed box: its widest item plus both frame sides and room for a
  // vertical scroll bar; an empty list gets minimum width 0.
  QAbstractItemView* list = ui->CBProp->view();
  const int widest = list->sizeHintForColumn(0);
  const int margin = 2 * list->frameWidth() + list->verticalScrollBar()->sizeHint().width();
  list->setMinimumWidth(widest > 0 ? widest + margin : 0);
}

// The field box shows a long name up to a whole letter and "…" whenever it shows a name as it
// was chosen or set, with focus or without; once the user types in it, the edit shows and
// scrolls its whole text. Answers whether it painted the box.
bool TFormSelvane::PaintElidedField() {
  QLineEdit* edit = ui->CBProp->lineEdit();
  // Text the user has typed is painted by the edit itself, as is a name that fits.
  if (edit->isModified()) return false;
  // The edit's own text area: its margins and the two pixels it keeps on each side.
  const QRect area = edit->contentsRect().marginsRemoved(edit->textMargins()).adjusted(2, 0, -2, 0);
  const QFontMetrics metrics = edit->fontMetrics();
  if (metrics.horizontalAdvance(edit->text()) <= area.width()) return false;
  // Returning true from here lets eventFilter swallow the paint event, so this text replaces the
  // edit's own painting.
  QPainter painter(edit); // the palette's colours are those of the edit's state
  painter.fillRect(edit->rect(), edit->palette().brush(QPalette::Base));
  painter.setPen(edit->palette().color(QPalette::Text));
  painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                   metrics.elidedText(edit->text(), Qt::ElideRight, area.width()));
  return true;
}

void TFormSelvane::CreateSeries() {
  QCustomPlot* chart = ui->ChGTMLatent;
  chart->setBackground(Qt::white);
  // The margins are fixed here, so FitAxes can compute the plot area from the same four constants
  // and get the size the chart really draws.
  chart->axisRect()->setAutoMargins(QCP::msNone);
  chart->axisRect()->setMargins(QMargins(MarginLeft, MarginTop, MarginRight, MarginBottom));
  for (QCPAxis* axis : {chart->xAxis, chart->yAxis}) {
    axis->grid()->setVisible(false);
    axis->grid()->setZeroLinePen(Qt::NoPen);
  }
  chart->setCursor(Qt::CrossCursor);
  chart->setMouseTracking(true); // the crosshair follows the mouse without a button held
  // Layers with buffers of their own, so that showing a record repaints only its node bubbles
  // and its mark, not the many projected molecules below them.
  QCPLayer* below = chart->layer("main");
  // Each layer is added above the one before it, giving the order main, mols, nodes, samples,
  // emphasize, crosshair from bottom to top.
  for (const char* name : {"mols", "nodes", "samples", "emphasize", "crosshair"}) {
    chart->addLayer(name, below, QCustomPlot::limAbove);
    below = chart->layer(name);
    below->setMode(QCPLayer::lmBuffered);
  }

  // Added in drawing order; the current molecule has a layer of its own above the others.
  LBMols = new BubbleGraph(chart->xAxis, chart->yAxis, &LCSMols);
  LBMols->setName("Projections");
  LBMols->setLayer("mols");
  LSTraits = chart->addGraph();
  LSTraits->setName("Traits");
  LSTraits->setLayer("mols");
  LSTraits->setLineStyle(QCPGraph::lsNone);
  LSTraits->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssPlus, QColor(160, 0, 0), 8));
  LBNodes = new BubbleGraph(chart->xAxis, chart->yAxis, &LCSResp);
  LBNodes->setName("Nodes");
  LBNodes->setLayer("nodes");
  LSEmphasize = chart->addGraph();
  LSEmphasize->setName("Current molecule");
  LSEmphasize->setLayer("emphasize");
  LSEmphasize->setLineStyle(QCPGraph::lsNone);
  LSEmphasize->setPen(QPen(Navy));
  LSEmphasize->setScatterStyle(QCPScatterStyle(EmphasizeMark()));
  // The series named "Responsibilities" sits on the samples layer, above the node bubbles; plot
  // box 1 shows and hides it.
  LBSamples = new BubbleGraph(chart->xAxis, chart->yAxis, &LCSSamples);
  LBSamples->setName("Responsibilities");
  LBSamples->setLayer("samples");
  LBSamples->setPointColours(false);
  LBSamples->setPen(QPen(QColor(70, 130, 180, 170), 0));
  LBSamples->setBrush(QColor(70, 130, 180, 60));
  // Every series starts hidden and cannot be selected; only CGPlotsItemClick shows them, one plot
  // box each.
  for (QCPAbstractPlottable* series :
       {static_cast<QCPAbstractPlottable*>(LBMols), static_cast<QCPAbstractPlottable*>(LSTraits),
        static_cast<QCPAbstractPlottable*>(LBNodes),
        static_cast<QCPAbstractPlottable*>(LSEmphasize),
        static_cast<QCPAbstractPlottable*>(LBSamples)}) {
    series->setVisible(false);
    series->setSelectable(QCP::stNone);
  }

  // Two infinite lines, each through two points one unit apart, cross at the point under the
  // mouse; they are hidden until a point is found.
  CrossH = new QCPItemStraightLine(chart);
  CrossV = new QCPItemStraightLine(chart);
  for (QCPItemStraightLine* line : {CrossH, CrossV}) {
    line->setLayer("crosshair");
    line->setPen(QPen(QColor(90, 90, 90), 0, Qt::DashLine));
    line->setSelectable(false);
    line->setVisible(false);
  }
}

void TFormSelvane::Connect() {
  // Each connection routed through this helper runs its handler inside Guard, so an exception
  // becomes a log line and a dialog instead of escaping the event loop.
  auto on = [this](auto* sender, auto signal, void (TFormSelvane::*handler)()) {
    connect(sender, signal, this,
            [this, handler] { Guard([this, handler] { (this->*handler)(); }); });
  };
  on(ui->BtXML, &QPushButton::clicked, &TFormSelvane::BtXMLClick);
  on(ui->BtPrj, &QPushButton::clicked, &TFormSelvane::BtPrjClick);
  on(ui->BtR, &QPushButton::clicked, &TFormSelvane::BtRClick);
  on(ui->BtSDF, &QPushButton::clicked, &TFormSelvane::BtSDFClick);
  on(ui->BtOK, &QPushButton::clicked, &TFormSelvane::BtOKClick);
  on(ui->CBProp, &QComboBox::activated, &TFormSelvane::CBPropChange);
  on(ui->BitBtnGoTo, &QPushButton::clicked, &TFormSelvane::BitBtnGoToClick);
  // Pressing Return or leaving the go-to edit acts like the Go To button.
  on(ui->MaskEditGoto, &QLineEdit::editingFinished, &TFormSelvane::BitBtnGoToClick);
  for (QCheckBox* item : PlotItems) on(item, &QCheckBox::clicked, &TFormSelvane::CGPlotsItemClick);
  const struct {
    QPushButton* button;
    TNavigation move;
  } moves[] = {{ui->BitBtnFirst, TNavigation::First},
               {ui->BitBtnLeft, TNavigation::Previous},
               {ui->BitBtnRight, TNavigation::Next},
               {ui->BitBtnLast, TNavigation::Last}};
  // The move is captured by value, so each button keeps its own direction.
  for (const auto& m : moves)
    connect(m.button, &QPushButton::clicked, this,
            [this, move = m.move] { Guard([this, move] { Navigate(move); }); });
  connect(ui->ChGTMLatent, &QCustomPlot::mousePress, this,
          [this](QMouseEvent* e) { Guard([this, e] { ChartMousePress(e); }); });
  // Mouse moves are not wrapped in Guard.
  connect(ui->ChGTMLatent, &QCustomPlot::mouseMove, this, &TFormSelvane::ChartMouseMove);
  ui->ChGTMLatent->installEventFilter(this);
  ui->ImageMol->installEventFilter(this);
  connect(ui->BtQuit, &QPushButton::clicked, this, &QWidget::close);
  // The field list is as wide as its longest name, whatever fills it.
  connect(ui->CBProp->model(), &QAbstractItemModel::rowsInserted, this,
          &TFormSelvane::FitFieldList);
  connect(ui->CBProp->model(), &QAbstractItemModel::rowsRemoved, this, &TFormSelvane::FitFieldList);
  // The closed box shows a long field name from its start, as the list does, not from its end.
  connect(ui->CBProp, &QComboBox::currentIndexChanged, this,
          [this] { ui->CBProp->lineEdit()->setCursorPosition(0); });
  ui->CBProp->lineEdit()->installEventFilter(this);
}

bool TFormSelvane::eventFilter(QObject* Watched, QEvent* Event) {
  // Paint events of the field box's edit are consumed only when PaintElidedField drew the elided
  // text itself.
  if (Watched == ui->CBProp->lineEdit() && Event->type() == QEvent::Paint && PaintElidedField())
    return true;
  // Leaving the chart hides the crosshair; the null source makes ShowCrosshair hide the lines.
  if (Watched == ui->ChGTMLatent && Event->type() == QEvent::Leave) ShowCrosshair(nullptr, -1);
  // A resized image area gets a new image of its size and the current molecule redrawn into it.
  if (Watched == ui->ImageMol && Event->type() == QEvent::Resize) FitMoleculeToImage();
  // The chart follows the window; its axes keep equal scales at every size.
  if (Watched == ui->ChGTMLatent && Event->type() == QEvent::Resize) FitAxes();
  return QWidget::eventFilter(Watched, Event);
}

void TFormSelvane::Guard(const std::function<void()>& Handler) {
  try {
    Handler();
  } catch (const std::exception& e) {
    const QString text = Q(ErrorText(e));
    AppendLogLine(ui->MmLog, text);
    // The error text is first appended to the log; when ShowErrorDialog answers true the
    // application exits with code 1.
    if (ShowErrorDialog(this, ProgramName, text)) QCoreApplication::exit(1);
  }
}

bool TFormSelvane::ChooseFile(const char* Dialog, const char* Filter, std::string& FileName,
                              QLineEdit* Edit) {
  // Cancelling leaves both the member and the edit as they were; on acceptance the member takes
  // the edit's text.
  if (!pardel::ChooseFile(this, {Dialog, {}, QtFilter(Filter)}, Edit)) return false;
  FileName = Edit->text().toStdString();
  return true;
}

void TFormSelvane::BtXMLClick() {
  if (!ChooseFile("ODXML", FilterXML, XMLFileName, ui->EdtXML)) return;
  // Only the names that were guessed replace the text of their edits; an empty guess leaves
  // whatever the user entered there.
  const RGuessedNames guess = GuessFromModel(XMLFileName, FileExists);
  if (!guess.Resp.empty()) ui->EdtR->setText(Q(guess.Resp));
  if (!guess.Prj.empty()) ui->EdtPrj->setText(Q(guess.Prj));
}

void TFormSelvane::BtPrjClick() {
  if (!ChooseFile("ODPrj", FilterPrj, PrjFileName, ui->EdtPrj)) return;
  const RGuessedNames guess = GuessFromProjections(PrjFileName, FileExists);
  if (!guess.Resp.empty()) ui->EdtR->setText(Q(guess.Resp));
}

void TFormSelvane::BtRClick() {
  ChooseFile("ODR", FilterR, RespFileName, ui->EdtR);
}

void TFormSelvane::BtSDFClick() {
  ChooseFile("ODSDF", FilterSDF, SDFFileName, ui->EdtSDF);
}

void TFormSelvane::BtOKClick() {
  // All chart data from the previous load is cleared first, so a file that fails or is missing
  // leaves its series empty rather than stale.
  for (auto* source : {&LCSMols, &LCSResp, &LCSSamples, &LCSTraits, &LCSEmphasize}) source->clear();
  // This radius is used for the projections when no model is loaded; a model replaces it with
  // SampleRadius(K).
  NodeRadius = 0.01;
  // The names are read from the edits, not from the members set by the dialogs, so typed names are
  // used too.
  XMLFileName = ui->EdtXML->text().toStdString();
  PrjFileName = ui->EdtPrj->text().toStdString();
  RespFileName = ui->EdtR->text().toStdString();
  SDFFileName = ui->EdtSDF->text().toStdString();
  ShowNoField();
  // Every file that exists is loaded; the names that name no file are said together at the end.
  const std::string missing =
      MissingFiles({XMLFileName, PrjFileName, RespFileName, SDFFileName}, FileExists);
  // LoadFiles sets this flag once the new SDF's first record is shown; DropEarlierSet then keeps
  // that record.
  RecordShownByLoad = false;
  try {
    LoadFiles();
  } catch (const std::exception& e) {
    FitAxes(); // the chart shows what was loaded before the error
    Replot();
    // Unless the new SDF set has been shown, the records and field list of the earlier set go, so
    // the browser never mixes two SDF files.
    DropEarlierSet();
    if (missing.empty()) throw;
    // The missing file names follow the loading error in one message.
    throw std::runtime_error(ErrorText(e) + "\n" + missing);
  }
  FitAxes();
  Replot();
  if (missing.empty()) return;
  DropEarlierSet();
  throw EFOpenError(missing);
}

void TFormSelvane::DropEarlierSet() {
  // After a load that showed its first record, every record shown belongs to the new set and
  // nothing is dropped.
  if (RecordShownByLoad) return;
  ForgetRecords();
  ShownSDFFile.clear();
  CurRecord = -1;
  // Signals are blocked so that clearing the box does not run the cursor handler connected to
  // currentIndexChanged.
  ui->CBProp->blockSignals(true);
  ui->CBProp->clear();
  ui->CBProp->blockSignals(false);
  ShowNoField();
  CurMolLines.Clear(); // a resize would draw it again
  ShowBlankMolecule();
  ui->LblMolRec->clear();
  ui->MaskEditGoto->clear();
  EnableNavigation(false);
}

void TFormSelvane::ForgetRecords() {
  // Clears every per-record table together, so that RecordStarts, the field names and the field's
  // values always describe the same SDF file.
  SDFLines.Clear();
  RecordStarts.clear();
  SDFFieldNames.clear();
  PropValues.clear();
  PropColors.clear();
  RecordPropValue.clear();
}

void TFormSelvane::LoadFiles() {
  const bool xml = FileExists(XMLFileName), prj = FileExists(PrjFileName),
             resp = FileExists(RespFileName), sdf = FileExists(SDFFileName);
  // ShownPrjFile names a projection file only after it has loaded; UnreadPrjFile keeps a name that
  // does not exist so that later no-point errors can name it.
  ShownPrjFile.clear();
  UnreadPrjFile = prj ? std::string() : PrjFileName;
  // K stays 0 without a model; responsibilities are then not read, because both responsibility
  // steps need the model.
  int K = 0;
  // The model comes first: it gives K, the node grid and NodeRadius, which the responsibility
  // bubbles and the projection radius use.
  if (xml) ReadingFile(XMLFileName, [&] { LoadModel(K); });
  if (xml && resp) LoadResponsibilities(K);
  if (xml && !resp) DropOtherMapsResponsibilities(K);
  if (prj) LoadProjections();
  int incomplete = 0;
  if (sdf) ReadingFile(SDFFileName, [&] { incomplete = LoadSDF(); });
  // The warnings come after the SDF load, because they compare its record count with the
  // projection rows and the responsibility lines.
  if (prj) WarnOnCountMismatch();
  if (xml && resp) WarnOnRespCountMismatch();
  // The first record is shown last, once the points, responsibilities and records it uses are all
  // loaded.
  if (sdf) ShowFirstRecord(incomplete);
}

void TFormSelvane::LoadModel(int& K) {
  const RMapModel model = ReadMapModel(XMLFileName);
  K = model.K;
  AppendLogLine(ui->MmLog, "Dimension: " + QString::number(model.D));
  AppendLogLine(ui->MmLog, "Number of Nodes: " + QString::number(model.K));
  AppendLogLine(ui->MmLog, "Number of RBF: " + QString::number(model.M));
  AppendLogLine(ui->MmLog, "RBF Width: " + Q(FloatToShort(model.Sigma)));
  // Trait i is drawn at columns 1 and 2 of row i of MatM; both matrices are indexed from 1.
  for (int i = 1; i <= model.M; ++i)
    LCSTraits.push_back({model.MatM[i][1], model.MatM[i][2], 0, clBlack});
  PlotItems[0]->setEnabled(true);
  DimMatrix(LatentGrid, -1, -1);
  DimMatrix(LatentGrid, K, 2);
  // Rows 1..K of LatentGrid hold the node positions that the sample, responsibility and node
  // bubbles and NodeBubblesReach all read.
  for (int k = 1; k <= K; ++k) {
    LatentGrid[k][1] = model.MatX[k][1];
    LatentGrid[k][2] = model.MatX[k][2];
  }
  NodeRadius = SampleRadius(K);
  // The plain sample bubbles; LoadResponsibilities replaces them when a responsibility file is
  // present.
  LCSSamples = SampleBubbles(LatentGrid, NodeRadius);
  PlotItems[1]->setEnabled(true);
}

void TFormSelvane::LoadResponsibilities(int K) {
  // Recomputed from K so that it does not depend on what LoadModel left in NodeRadius.
  NodeRadius = SampleRadius(K);
  TVector sums;
  ReadingFile(RespFileName, [&] {
    ReadResponsibilities(LoadResponsibilityLines(RespFileName), K, RespMatrix, sums, RespFileName);
  });
  ScaleNodeSums(sums);
  // These bubbles replace LoadModel's sample bubbles in the same series, each node's bubble
  // growing with its scaled sum.
  LCSSamples = ResponsibilityBubbles(LatentGrid, sums, NodeRadius);
  PlotItems[1]->setEnabled(true);
}

void TFormSelvane::DropOtherMapsResponsibilities(int K) {
  // Responsibilities kept from an earlier "OK" stay for the same map; over another number of
  // nodes they belong to another map, and their columns would be drawn on this map's nodes.
  if (RespMatrix.Empty() || RespMatrix.ColHigh() == K) return;
  AppendLogLine(ui->MmLog, "The responsibilities kept from the earlier map (" +
                               QString::number(RespMatrix.ColHigh()) +
                               " nodes) are dropped: this map has " + QString::number(K) +
                               " nodes.");
  // Dimensioned with -1, -1, which is the state RespMatrix.Empty() checks for.
  DimMatrix(RespMatrix, -1, -1);
}

void TFormSelvane::LoadProjections() {
  try {
    ReadingFile(PrjFileName, [&] {
      TStringList lines;
      lines.LoadFromFile(PrjFileName);
      // The track bar sets the bubble size of every projected molecule, scaled from NodeRadius;
      // without a model NodeRadius is 0.01 from BtOKClick.
      ReadProjections(lines, ProjectionRadius(NodeRadius, ui->TBSize->value()), LCSMols,
                      PrjFileName);
    });
  } catch (const std::exception&) {
    // A projection file that fails to load is named in later no-point errors, and ShownPrjFile
    // stays empty.
    UnreadPrjFile = PrjFileName;
    throw;
  }
  ShownPrjFile = PrjFileName;
  PlotItems[2]->setEnabled(true);
}

int TFormSelvane::LoadSDF() {
  // The old records go before the new file is read, so a file that fails to load leaves no records
  // of the earlier one.
  ForgetRecords();
  SDFLines.LoadFromFile(SDFFileName);
  ShownSDFFile = SDFFileName;
  RecordStarts = FindRecordStarts(SDFLines);
  SDFFieldNames = CollectFieldNames(SDFLines);
  // Entry r + 1 holds the chosen field's value for record r; every entry is empty until a field is
  // chosen.
  RecordPropValue.assign(RecordStarts.size(), std::string());
  ui->CBProp->blockSignals(true);
  ui->CBProp->clear();
  for (const std::string& name : SDFFieldNames) ui->CBProp->addItem(Q(name));
  ui->CBProp->blockSignals(false);
  ShowNoField();
  // A positive result is the number, counted from 1, of a record cut short at the end of the file;
  // ShowFirstRecord reports it.
  return IncompleteRecord(SDFLines, RecordStarts);
}

void TFormSelvane::WarnOnCountMismatch() {
  // RecordStarts has one more entry than there are records; for example four starts give three
  // records, and five projection rows would then be logged as a mismatch.
  const int records = static_cast<int>(RecordStarts.size()) - 1;
  const int rows = static_cast<int>(LCSMols.size());
  if (RecordStarts.empty() || records == rows) return; // no SDF file yet, or counts agree
  AppendLogLine(ui->MmLog, Q(CountMismatchText(records, rows)));
}

// Line r of the responsibility file belongs to record r and to row r of the projections: from a
// line dropped or doubled on, every molecule would show another one's nodes.
void TFormSelvane::WarnOnRespCountMismatch() {
  // The responsibility matrix has one row per line of the file, numbered from 1, so High is its
  // line count; an empty matrix counts as 0.
  const int lines = RespMatrix.Empty() ? 0 : RespMatrix.High();
  const int rows = static_cast<int>(LCSMols.size());
  const int records = static_cast<int>(RecordStarts.size()) - 1;
  // Each comparison is made only when the other file was loaded; a missing projection or SDF file
  // warns of nothing.
  if (!ShownPrjFile.empty() && rows != lines)
    AppendLogLine(ui->MmLog, Q(RespCountMismatchText(RespFileName, lines, "projection file",
                                                     ShownPrjFile, rows, "rows")));
  if (!RecordStarts.empty() && records != lines)
    AppendLogLine(ui->MmLog, Q(RespCountMismatchText(RespFileName, lines, "SDF file", ShownSDFFile,
                                                     records, "records")));
}

void TFormSelvane::ShowFirstRecord(int Incomplete) {
  RecordShownByLoad = true;
  ShowNavigation(true);
  CurRecord = 0;
  // The go-to edit shows "1" only when there is at least one record.
  ui->MaskEditGoto->setText(RecordStarts.size() > 1 ? "1" : "");
  MolChange();
  PlotItems[3]->setEnabled(true);
  // The whole records before it are shown and browsed all the same.
  if (Incomplete > 0)
    RefuseAt(ShownSDFFile, RecordStarts.back() + 1, ECutShort(IncompleteRecordText(Incomplete)));
}

void TFormSelvane::ShowNoField() {
  ui->CBProp->blockSignals(true);
  // The current index becomes -1, so CBPropChange refuses to run until a real field is chosen;
  // signals are blocked so the cursor handler does not run.
  ui->CBProp->setCurrentIndex(-1);
  ui->CBProp->setEditText(FieldPlaceholder);
  ui->CBProp->blockSignals(false);
}

void TFormSelvane::CreateDrawer() {
  MolDrawer = std::make_unique<TMol2DVec>();
}

void TFormSelvane::FitMoleculeToImage() {
  const QSize size = ui->ImageMol->size();
  // The drawer is given the widget's current size before anything is drawn at that size.
  MolDrawer->SetWidth(size.width());
  MolDrawer->SetHeight(size.height());
  MolImage = QImage(size, QImage::Format_RGB32);
  MolImage.fill(Qt::white);
  // DrawRecord shows the image itself, hence the return; when the drawing fails, the blank image
  // is shown below.
  if (CurMolLines.Count() > 0) {
    try {
      DrawRecord(CurMolLines);
      return;
    } catch (const std::runtime_error&) {
      // A record the reader rejects stays blank; its error was shown when it was selected.
    }
  }
  ui->ImageMol->setImage(MolImage);
}

void TFormSelvane::DrawRecord(const TStringList& Lines) {
  MolDrawer->ClearPage();
  MolDrawer->DrawMol(Lines);
  WriteToImage(*MolDrawer, MolImage);
  ui->ImageMol->setImage(MolImage);
}

TColor TFormSelvane::RecordColor(int Rec) const {
  // Record Rec's value is entry Rec + 1; the check on Rec + 1 keeps a negative record from
  // reaching the size_t index.
  const size_t r = static_cast<size_t>(Rec + 1);
  const std::string value = Rec + 1 >= 0 && r < RecordPropValue.size() ? RecordPropValue[r] : "";
  const size_t rank = static_cast<size_t>(RankOf(PropValues, value));
  // A rank from 1 picks PropColors[rank - 1]; rank 0, meaning no value, or any rank beyond the
  // colours gives cream, as for record 2 with an empty entry 3.
  return rank >= 1 && rank <= PropColors.size() ? PropColors[rank - 1] : clCream;
}

void TFormSelvane::CBPropChange() {
  PropValues.clear();
  PropColors.clear();
  // The earlier field's values and colours are cleared first, so a failure below leaves no record
  // with the earlier field's value.
  for (std::string& value : RecordPropValue) value.clear();
  const int item = ui->CBProp->currentIndex();
  // The placeholder state has index -1 and is refused here.
  if (item < 0 || item >= static_cast<int>(SDFFieldNames.size())) throw ListIndexError(item);
  RFieldValues values;
  try {
    values = CollectFieldValues(SDFLines, SDFFieldNames[item], RecordPropValue.size());
  } catch (const EListError&) { // only a header on the last line has no value line
    ThrowInFile(ShownSDFFile, SDFLines.Count(), "The data header on the last line has no value.");
  }
  PropValues = std::move(values.Values);
  PropColors = FieldColors(PropValues);
  RecordPropValue = std::move(values.RecordValue);
  const int n = static_cast<int>(RecordStarts.size()) - 1;
  // Record r - 1 takes its colour from projection row r - 1; the first record without a row stops
  // the loop with a no-point error, after the earlier points were coloured and replotted.
  for (int r = 1; r <= n; ++r) {
    if (r - 1 >= static_cast<int>(LCSMols.size())) {
      Replot(); // the points coloured so far stay coloured
      ThrowNoPoint(r - 1);
    }
    LCSMols[r - 1].Color = RecordColor(r - 1);
  }
  Replot();
  // Recolours the current record's node bubbles and rewrites its label with the new field's value.
  MolChange();
}

void TFormSelvane::MolChange() {
  std::exception_ptr drawError;
  // The molecule is drawn and labelled even for a record without a point; its drawing error is
  // held back until the map has been updated.
  if (!RecordStarts.empty()) drawError = DrawCurrentRecord();
  if (!RecordStarts.empty()) ShowRecordLabel();
  // A record without a projection row has no point to mark, so the map keeps neither the mark nor
  // node bubbles.
  if (CurRecord < 0 || CurRecord >= static_cast<int>(LCSMols.size())) {
    // The mark and the node bubbles of the record shown before would stay on the map.
    LCSEmphasize.clear();
    LCSResp.clear();
    ReplotRecord();
    if (drawError) std::rethrow_exception(drawError); // what is wrong with the record first
    ThrowNoPoint(CurRecord);
  }
  // The mark is a single point, created the first time a record is shown and only moved after
  // that.
  if (LCSEmphasize.empty()) LCSEmphasize.push_back({0, 0, 0, clBlack});
  LCSEmphasize[0].X = LCSMols[CurRecord].X;
  LCSEmphasize[0].Y = LCSMols[CurRecord].Y;
  LCSResp.clear();
  // The bubbles take the record's field colour, so they match its point on the map.
  LCSResp = NodeBubbles(RespMatrix, LatentGrid, CurRecord, NodeRadius, RecordColor(CurRecord));
  ReplotRecord();
  if (drawError) std::rethrow_exception(drawError);
}

std::exception_ptr TFormSelvane::DrawCurrentRecord() {
  try {
    // RecordLines throws EListError when CurRecord is not a record of the file.
    CurMolLines = RecordLines(SDFLines, RecordStarts, CurRecord);
  } catch (const EListError&) {
    // No such record: nothing of the record shown before may stay.
    CurMolLines.Clear();
    ShowBlankMolecule();
    ui->LblMolRec->clear();
    LCSEmphasize.clear();
    LCSResp.clear();
    ReplotRecord();
    const int incomplete = IncompleteRecord(SDFLines, RecordStarts);
    if (incomplete != CurRecord + 1) ThrowInFile(ShownSDFFile, 0, NoRecordText());
    ThrowInFile(ShownSDFFile, RecordStarts.back() + 1, IncompleteRecordText(incomplete));
  }
  // A record the molecule reader rejects leaves the image blank; the map still follows the
  // record, and the error is shown once the record is selected.
  try {
    DrawRecord(CurMolLines);
  } catch (const std::runtime_error& e) {
    ShowBlankMolecule();
    // An EListError from the reader means it ran out of the record's lines; any other error is a
    // fault inside the record.
    const bool cut = dynamic_cast<const EListError*>(&e) != nullptr;
    try {
      ThrowInFile(ShownSDFFile, RecordFaultLine(RecordStarts, CurRecord, e),
                  cut ? ShortRecordText(CurRecord) : InRecordText(CurRecord));
    } catch (const EFileError&) {
      // The file error from ThrowInFile is caught and handed back, so MolChange can still move the
      // mark and the node bubbles before it rethrows it.
      return std::current_exception();
    }
  }
  return nullptr;
}

void TFormSelvane::ShowBlankMolecule() {
  MolImage.fill(Qt::white);
  ui->ImageMol->setImage(MolImage);
}

void TFormSelvane::ShowRecordLabel() {
  // The label takes the chosen field's value of this record, or an empty value when there is none.
  const size_t r = static_cast<size_t>(CurRecord + 1);
  ui->LblMolRec->setText(
      Q(RecordLabel(CurRecord, r < RecordPropValue.size() ? RecordPropValue[r] : std::string())));
}

void TFormSelvane::ThrowNoPoint(int Rec) const {
  // When projections are loaded, the error points at their file, since it has too few rows.
  if (!ShownPrjFile.empty()) RefuseAt(ShownPrjFile, 0, ListIndexError(Rec), NoPointText(Rec, true));
  const std::string cause =
      UnreadPrjFile.empty() ? NoPointText(Rec, false) : UnreadPointText(Rec, UnreadPrjFile);
  throw EListError(ListIndexError(Rec).what() + std::string("\n") + cause);
}

void TFormSelvane::CGPlotsItemClick() {
  // The crosshair is hidden first so that it cannot stay on a point of a series being hidden; it
  // follows the mouse only while projections are shown.
  CrosshairEnabled = false;
  ShowCrosshair(nullptr, -1);
  LSTraits->setVisible(PlotItems[0]->isChecked());
  LBSamples->setVisible(PlotItems[1]->isChecked());
  const bool projections = PlotItems[2]->isChecked();
  LBMols->setVisible(projections);
  // The current molecule's mark is shown and hidden with the projections it sits on.
  LSEmphasize->setVisible(projections);
  CrosshairEnabled = projections;
  LBNodes->setVisible(PlotItems[3]->isChecked());
  // Hidden series no longer count toward the axis ranges.
  FitAxes();
  Replot();
}

void TFormSelvane::Navigate(TNavigation Move) {
  const std::optional<int> target =
      pardel::Navigate(Move, CurRecord, static_cast<int>(RecordStarts.size()) - 1);
  if (target) ChangeRecord(*target);
}

void TFormSelvane::ChangeRecord(int Rec) {
  CurRecord = Rec;
  // The edit shows the record counted from 1.
  ui->MaskEditGoto->setText(QString::number(CurRecord + 1));
  MolChange();
}

void TFormSelvane::BitBtnGoToClick() {
  const std::optional<int> target =
      GoToRecord(ui->MaskEditGoto->text().toStdString(), static_cast<int>(RecordStarts.size()) - 1);
  // Text that is not a record number from 1 to the record count is ignored, and the edit keeps it.
  if (!target) return;
  CurRecord = *target;
  MolChange();
}

std::vector<const std::vector<RBubble>*> TFormSelvane::VisibleSources() const {
  // The chart's series paired with their point lists, so a hit on the chart can be traced back to
  // its source vector.
  std::vector<const std::vector<RBubble>*> sources;
  const struct {
    const QCPAbstractPlottable* series;
    const std::vector<RBubble>* points;
  } all[] = {{LBMols, &LCSMols},
             {LSTraits, &LCSTraits},
             {LBNodes, &LCSResp},
             {LSEmphasize, &LCSEmphasize},
             {LBSamples, &LCSSamples}};
  for (const auto& s : all)
    if (s.series->visible()) sources.push_back(s.points);
  return sources;
}

bool TFormSelvane::NearestPoint(const QPointF& Pixel, const std::vector<RBubble>*& Source,
                                int& Index) const {
  const QCPAxis* x = ui->ChGTMLatent->xAxis;
  const QCPAxis* y = ui->ChGTMLatent->yAxis;
  double best = std::numeric_limits<double>::infinity();
  Source = nullptr;
  Index = -1;
  for (const std::vector<RBubble>* points : VisibleSources()) {
    for (size_t i = 0; i < points->size(); ++i) {
      const RBubble& b = (*points)[i];
      const double cx = x->coordToPixel(b.X), cy = y->coordToPixel(b.Y);
      const double d = std::hypot(Pixel.x() - cx, Pixel.y() - cy);
      // A point is reached within its bubble's radius in pixels or within GrabRadius, whichever is
      // larger; for example a radius of 0.05 at 200 pixels per unit reaches 10 pixels, and a plain
      // point reaches 4.
      const double reach =
          std::max(GrabRadius, b.Radius > 0 ? std::abs(x->coordToPixel(b.X + b.Radius) - cx) : 0.0);
      // The closest centre wins; on equal distances the list visited first, the projections, keeps
      // the point.
      if (d <= reach && d < best) {
        best = d;
        Source = points;
        Index = static_cast<int>(i);
      }
    }
  }
  return Source != nullptr;
}

void TFormSelvane::ChartMousePress(QMouseEvent* Event) {
  if (Event->button() != Qt::LeftButton) return;
  const std::vector<RBubble>* source = nullptr;
  int index = -1;
  if (!NearestPoint(Event->position(), source, index)) return;
  // The nearest point of all visible series must be a projected molecule; a closer node or trait
  // takes the click and nothing happens.
  if (!PlotItems[2]->isChecked() || source != &LCSMols) return;
  // Only a point that has a record selects it; projection rows beyond the SDF's records are
  // ignored.
  if (index >= 0 && index < static_cast<int>(RecordStarts.size()) - 1) ChangeRecord(index);
}

void TFormSelvane::ChartMouseMove(QMouseEvent* Event) {
  if (!CrosshairEnabled) return;
  const std::vector<RBubble>* source = nullptr;
  int index = -1;
  // With no point within reach the source stays null, and the crosshair is hidden.
  NearestPoint(Event->position(), source, index);
  ShowCrosshair(source, index);
}

void TFormSelvane::ShowCrosshair(const std::vector<RBubble>* Source, int Index) {
  const bool show = Source != nullptr && Index >= 0;
  // Hiding crosshair lines that are already hidden needs no repaint.
  if (!show && !CrossH->visible()) return;
  if (show) {
    const RBubble& b = (*Source)[Index];
    CrossH->point1->setCoords(b.X - 1, b.Y);
    CrossH->point2->setCoords(b.X + 1, b.Y);
    CrossV->point1->setCoords(b.X, b.Y - 1);
    CrossV->point2->setCoords(b.X, b.Y + 1);
  }
  CrossH->setVisible(show);
  CrossV->setVisible(show);
  // Only the buffered crosshair layer is repainted, not the projected molecules below it.
  ui->ChGTMLatent->layer("crosshair")->replot();
}

void TFormSelvane::FitAxes() {
  QCustomPlot* chart = ui->ChGTMLatent;
  // The graph data of the traits and the mark is brought up to date first, so their key and value
  // ranges below are current.
  SetGraphData(LSTraits, LCSTraits);
  SetGraphData(LSEmphasize, LCSEmphasize);
  // With no visible series that has data, the axes show the latent square -1..1.
  QCPRange x(-LatentExtent, LatentExtent), y(-LatentExtent, LatentExtent);
  bool any = false;
  for (int i = 0; i < chart->plottableCount(); ++i) {
    const QCPAbstractPlottable* series = chart->plottable(i);
    bool foundX = false, foundY = false;
    QCPRange sx = series->getKeyRange(foundX), sy = series->getValueRange(foundY);
    if (!series->visible() || !foundX || !foundY) continue;
    // The node bubbles change with the record, so their range is widened to every node plus
    // NodeRadius, the largest radius a node bubble gets; the axes then do not change when the
    // record changes.
    if (series == LBNodes) NodeBubblesReach(sx, sy);
    x = any ? QCPRange(std::min(x.lower, sx.lower), std::max(x.upper, sx.upper)) : sx;
    y = any ? QCPRange(std::min(y.lower, sy.lower), std::max(y.upper, sy.upper)) : sy;
    any = true;
  }
  // Equal scales on both axes: the wider extent per pixel sets both.
  const double w = chart->width() - MarginLeft - MarginRight;
  const double h = chart->height() - MarginTop - MarginBottom;
  // For example a plot area of 400 by 300 pixels with both ranges 2 wide gives max(0.005, 0.00667)
  // * 1.04 = 0.00693 units per pixel: x spans the centre ± 1.39 and y the centre ± 1.04, with 4 %
  // to spare.
  double perPixel = std::max(x.size() / w, y.size() / h) * 1.04;
  // Ranges of zero width, such as a single point, would give a zero scale; a span of 0.1 across
  // the shorter side is used instead.
  if (!(perPixel > 0)) perPixel = 0.1 / std::min(w, h);
  chart->xAxis->setRange(x.center() - perPixel * w / 2, x.center() + perPixel * w / 2);
  chart->yAxis->setRange(y.center() - perPixel * h / 2, y.center() + perPixel * h / 2);
}

void TFormSelvane::NodeBubblesReach(QCPRange& X, QCPRange& Y) const {
  // Rows 1..High of LatentGrid are the nodes; an empty grid leaves both ranges as they were.
  for (int k = 1; k <= LatentGrid.High(); ++k) {
    const double x = LatentGrid[k][1], y = LatentGrid[k][2];
    X = QCPRange(std::min(X.lower, x - NodeRadius), std::max(X.upper, x + NodeRadius));
    Y = QCPRange(std::min(Y.lower, y - NodeRadius), std::max(Y.upper, y + NodeRadius));
  }
}

void TFormSelvane::Replot() {
  SetGraphData(LSTraits, LCSTraits);
  SetGraphData(LSEmphasize, LCSEmphasize);
  ui->ChGTMLatent->replot();
}

void TFormSelvane::ReplotRecord() {
  // Only the mark's data and the two buffered record layers are renewed, so changing the record
  // does not repaint the projected molecules.
  SetGraphData(LSEmphasize, LCSEmphasize);
  ui->ChGTMLatent->layer("nodes")->replot();
  ui->ChGTMLatent->layer("emphasize")->replot();
}

const std::vector<RBubble>& TFormSelvane::Source(const QString& Title) const {
  // A title that names no series gets this static empty list, which stays valid after the call.
  static const std::vector<RBubble> none;
  // The titles match the names given to the series in CreateSeries, and each stands at the
  // position of its point list below.
  const QString names[] = {"Projections", "Traits", "Nodes", "Current molecule",
                           "Responsibilities"};
  const std::vector<RBubble>* sources[] = {&LCSMols, &LCSTraits, &LCSResp, &LCSEmphasize,
                                           &LCSSamples};
  for (int i = 0; i < 5; ++i)
    if (names[i] == Title) return *sources[i];
  return none;
}
