// The viewer's window driven offscreen: loading a map and its files, loading again, and the
// errors of damaged or mistyped inputs, which must say what is wrong and leave the program
// running.
#include "SelvaneWindowTest.h"

#include "USelvaneModel.h"
#include "unitproc.h"
#include "unumtext.h"
#include "usysutils.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTemporaryDir>

#include <array>
#include <functional>
#include <map>
#include <set>

using pardel::RBubble;
using namespace pardel::test;

namespace {

const std::string Examples = PARDEL_EXAMPLES;

struct TQuietLog : pardel::TRunLog {
  void Add(const std::string&) override {}
};

// What the map builder does for a training run of the example data (400 nodes, 16 RBF
// centres, standardised descriptors), then for projecting the same data on that map.
void MakeSampleMap(const std::string& Base) {
  TQuietLog log;
  pardel::TRGtmOptions train;
  train.InputFile = Examples + "/nci200.svm";
  train.OutputBase = Base;
  train.SampleCount = -1;
  train.TraitCount = 16;
  train.Preprocess = 1;
  pardel::SetTrainDefaults(train);
  pardel::WriteTrainOptions(train, log);
  pardel::RunDriver(train, log);
  pardel::TRGtmOptions project;
  project.UseModel = true;
  project.ModelFile = Base + ".xml";
  project.ProjectFile = Examples + "/nci200.svm";
  project.OutputBase = Base;
  pardel::ReadGTMModel(project, project.ModelFile, log);
  pardel::RunDriver(project, log);
}

// The warning of the map fixture's 3 responsibility lines (%3) beside another count.
QString RespWarning(const char* Other) {
  return QString("WARNING: the responsibility file %3 holds 3 lines but the ") + Other +
         ": molecules and responsibilities do not match.";
}

// The points of a chart source, for comparing two windows.
std::vector<std::array<double, 4>> Points(const std::vector<RBubble>& Source) {
  std::vector<std::array<double, 4>> points;
  for (const RBubble& b : Source) points.push_back({b.X, b.Y, b.Radius, double(b.Color)});
  return points;
}

} // namespace

class TestSelvaneLoading : public QObject, TSelvaneWindow {
  Q_OBJECT

  QTemporaryDir sampleDir;
  QString sample; // base name of the sample map

private slots:
  void initTestCase() {
    sample = sampleDir.filePath("nci200");
    MakeSampleMap(sample.toStdString());
  }
  void init() { OpenForm(); }
  void cleanup() { form.reset(); }

  void okWithEmptyEditsOnlyEmptiesTheChart() {
    LoadMap();
    SetFiles("", "", "", "");
    ClickOK();
    for (const char* title :
         {"Projections", "Traits", "Nodes", "Current molecule", "Responsibilities"})
      QVERIFY2(form->Source(title).empty(), title);
    QCOMPARE(form->CurrentRecord(), 0); // what was kept of the SDF file stays
    QCOMPARE(Get<QPlainTextEdit>("MmLog")->toPlainText().count("Dimension: "), 1);
  }

  // After every "OK" no field is chosen, whatever was chosen before and whichever files load.
  void okShowsTheFieldPlaceholder_data() {
    QTest::addColumn<QString>("sdf"); // "same", "other" (its fields renamed) or "none"
    QTest::addColumn<QString>("listed");
    QTest::newRow("same SDF file") << "same"
                                   << "ACTIVITY";
    QTest::newRow("another SDF file") << "other"
                                      << "POTENCY";
    QTest::newRow("no SDF file") << "none"
                                 << "ACTIVITY"; // the old file's fields stay listed
  }

  void okShowsTheFieldPlaceholder() {
    QFETCH(QString, sdf);
    QFETCH(QString, listed);
    QTemporaryDir dir;
    const QString other = dir.filePath("other.sdf");
    std::string text = ReadFile(ThreeRecords);
    for (size_t at; (at = text.find("<ACTIVITY>")) != std::string::npos;)
      text.replace(at, 10, "<POTENCY>");
    WriteFile(other, text);
    LoadMap();
    ChooseField("ACTIVITY");
    auto* combo = Get<QComboBox>("CBProp");
    QCOMPARE(combo->currentText(), QString("ACTIVITY"));
    SetFiles(Map + ".xml", Map + "Prj.mat", Map + "R.svm",
             sdf == "same"    ? ThreeRecords
             : sdf == "other" ? other
                              : QString());
    ClickOK();
    QCOMPARE(combo->currentIndex(), -1);
    QCOMPARE(combo->currentText(), QString("SDF Field"));
    for (const RBubble& p : form->Source("Projections")) QCOMPARE(p.Color, pardel::clBlack);
    ChooseField(listed); // a field of the file loaded last can be chosen again
    QCOMPARE(combo->currentText(), listed);
  }

  void loadsTheMapAndShowsTheFirstRecord() {
    LoadMap();
    QCOMPARE(form->Source("Traits").size(), size_t(4));
    QCOMPARE(form->Source("Responsibilities").size(), size_t(18)); // a bubble and a dot per node
    QCOMPARE(form->Source("Projections").size(), size_t(3));
    QCOMPARE(form->Source("Nodes").size(), size_t(9));
    const std::vector<RBubble>& samples = form->Source("Responsibilities");
    QCOMPARE(samples[8].Radius, 1.0 / 3 + 0.003); // node 9 holds the largest sum
    QCOMPARE(samples[0].Radius, 0.16 / 3 + 0.003);
    QCOMPARE(samples[9].Radius, 0.003);
    QCOMPARE(form->Source("Projections")[2].Radius, 1.0 / 3 * 0.1);
    QCOMPARE(form->Source("Nodes")[4].Radius, 1.0 / 3); // record 1: 0.8 on node 5 is its largest
    QCOMPARE(form->Source("Nodes")[0].Radius, 0.2 / 0.8 / 3);
    const QStringList log = Get<QPlainTextEdit>("MmLog")->toPlainText().split('\n');
    QCOMPARE(log.mid(log.size() - 4), QStringList({"Dimension: 2", "Number of Nodes: 9",
                                                   "Number of RBF: 4", "RBF Width: 0.5"}));
    QCOMPARE(form->CurrentRecord(), 0);
    QCOMPARE(Label(), QString("Looking at Record: 1 -|- "));
    QVERIFY(InkPixels(form->MoleculeImage()) > 100);
    const RBubble current = form->Source("Current molecule").at(0);
    QCOMPARE(current.X, -0.6);
    QCOMPARE(current.Y, -0.8);
    for (const char* item :
         {"CGPlotsTraits", "CGPlotsSamples", "CGPlotsProjections", "CGPlotsResponsibilities"})
      QVERIFY(Get<QCheckBox>(item)->isEnabled());
    QCOMPARE(Get<QComboBox>("CBProp")->count(), 3);
    QCOMPARE(Get<QComboBox>("CBProp")->itemText(0), QString("ACTIVITY"));
  }

  void showsAMapMadeByTheMapBuilder() {
    SetFiles(sample + ".xml", sample + "Prj.mat", sample + "R.svm",
             QString::fromStdString(Examples + "/nci200.sdf"));
    ClickOK();
    const pardel::RMapModel model = pardel::ReadMapModel((sample + ".xml").toStdString());
    QCOMPARE(model.K, 400);
    QCOMPARE(form->Source("Traits").size(), size_t(16));
    QCOMPARE(form->Source("Responsibilities").size(), size_t(800));
    QCOMPARE(form->Source("Projections").size(), size_t(200));
    QCOMPARE(form->Source("Nodes").size(), size_t(400));
    const QStringList log = Get<QPlainTextEdit>("MmLog")->toPlainText().split('\n');
    QCOMPARE(
        log.mid(log.size() - 4),
        QStringList({"Dimension: 12", "Number of Nodes: 400", "Number of RBF: 16",
                     "RBF Width: " + QString::fromStdString(pardel::FloatToShort(model.Sigma))}));
    QVERIFY(InkPixels(form->MoleculeImage()) > 100);
    QCOMPARE(Get<QComboBox>("CBProp")->count(), 19); // one entry per field, not per record
    double largest = 0;
    for (const RBubble& node : form->Source("Nodes")) largest = std::max(largest, node.Radius);
    QCOMPARE(largest, 1.0 / 20); // the record's largest responsibility: a sample's radius
    QTest::mouseClick(Get<QPushButton>("BitBtnLast"), Qt::LeftButton);
    QCOMPARE(form->CurrentRecord(), 199);
    QCOMPARE(Label(), QString("Looking at Record: 200 -|- "));
    const struct {
      const char* field;
      size_t colours, cream;
    } fields[] = {{"LIPINSKI_VIOLATIONS", 4, 0}, // five values; ranks 2 and 3 share grey
                  {"NUM_RINGS", 6, 0},           // six values: the ramp
                  {"P1", 29, 170}};              // 28 values in 30 records, the rest cream
    for (const auto& f : fields) {
      ChooseField(f.field);
      std::set<pardel::TColor> colours;
      size_t cream = 0;
      for (const RBubble& b : form->Source("Projections")) {
        colours.insert(b.Color);
        cream += b.Color == pardel::clCream;
      }
      QCOMPARE(colours.size(), f.colours);
      QCOMPARE(cream, f.cream);
    }
  }

  void theTrackBarActsAtTheNextOK() {
    LoadMap();
    Get<QSlider>("TBSize")->setValue(3);
    QCOMPARE(form->Source("Projections")[0].Radius, 1.0 / 3 * 0.1);
    ClickOK();
    QCOMPARE(form->Source("Projections")[0].Radius, 1.0 / 3 * 0.1 * 3);
  }

  // Every source of the chart for each record in turn.
  std::vector<std::vector<std::array<double, 4>>> SeriesOfEveryRecord() {
    std::vector<std::vector<std::array<double, 4>>> shown;
    for (int r = 0; r < 3; ++r) {
      for (const char* title :
           {"Projections", "Traits", "Nodes", "Current molecule", "Responsibilities"})
        shown.push_back(Points(form->Source(title)));
      QTest::mouseClick(Get<QPushButton>("BitBtnRight"), Qt::LeftButton);
    }
    return shown;
  }

  void aSecondLoadShowsWhatAFreshWindowShows() {
    // The first map names every node on more lines than the second has; the second names
    // fewer nodes and has all its latent samples at 0, 0.
    QTemporaryDir dir;
    const QString denseR = dir.filePath("denseR.svm");
    const std::string line = "-1 1:0.1 2:0.1 3:0.1 4:0.1 5:0.1 6:0.1 7:0.1 8:0.1 9:0.1\n";
    WriteFile(denseR, line + line + line + line);
    std::string xml = ReadFile(Map + ".xml");
    const size_t from = xml.find("  <LatentSamples>") + 17;
    std::string samples;
    for (int k = 0; k < 9; ++k) samples += "0,0\n";
    xml.replace(from, xml.find("</LatentSamples>") - from, samples);
    const QString second = dir.filePath("second.xml");
    WriteFile(second, xml);

    SetFiles(Map + ".xml", Map + "Prj.mat", denseR, ThreeRecords);
    ClickOK();
    SetFiles(second, Map + "Prj.mat", Map + "R.svm", ThreeRecords);
    ClickOK();
    const auto reused = SeriesOfEveryRecord();
    init(); // a fresh window
    SetFiles(second, Map + "Prj.mat", Map + "R.svm", ThreeRecords);
    ClickOK();
    QVERIFY(reused == SeriesOfEveryRecord());
  }

  void loadErrorsNameTheirCause() {
    QTemporaryDir dir;
    // Only a structure file whose first record the reader rejects: its error, not the one
    // of the projection point that the record lacks.
    const QString sdf = dir.filePath("bad.sdf");
    std::string text = ReadFile(ThreeRecords);
    text.replace(text.find("    1.2990"), 10, "    1.2x90");
    WriteFile(sdf, text);
    const QString missing = dir.filePath("missing.xml");
    const auto Unreadable = [](const QString& File) {
      return "Unable to read file \"" + File + "\" (Input/output error)";
    };
    const QString xml = Map + ".xml", prj = Map + "Prj.mat", r = Map + "R.svm";
    const struct {
      QString xml, prj, r, sdf, error;
      QString unread = {}; // a file whose first read fails
    } cases[] = {
        {"", "", "", sdf,
         "ERROR: reading sdf entry ethanol\nIn record 1.\nFile: " + sdf + ", line 6"},
        {missing, "", "", "", "Unable to open file \"" + missing + "\""},
        {xml, prj, r, ThreeRecords, Unreadable(xml), xml},
        {xml, prj, r, ThreeRecords, Unreadable(prj), prj},
        {xml, prj, r, ThreeRecords, Unreadable(r), r},
        {xml, prj, r, ThreeRecords, Unreadable(ThreeRecords), ThreeRecords},
    };
    for (const auto& c : cases) {
      SetFiles(c.xml, c.prj, c.r, c.sdf);
      pardel::FailFileReadForTests(c.unread.toStdString(), 1);
      QString error;
      AnswerError(error);
      ClickOK();
      QCOMPARE(error, c.error);
    }
    pardel::FailFileReadForTests({}, 0);
  }

  // The damaged and mistyped files of the table below, written into the test's folder by key:
  // "" leaves the edit empty, "good" is the map's own file, "mistyped" names no file.
  QString DamagedFile(const QString& Key, const QString& Good, const QTemporaryDir& Dir) {
    if (Key.isEmpty()) return QString();
    if (Key == "good") return Good;
    if (Key == "mistyped") return Dir.filePath("mistyped" + QFileInfo(Good).fileName());
    const std::string sdf = ReadFile(ThreeRecords);
    const size_t third = sdf.find("methylamine");
    const std::string prj = ReadFile(Map + "Prj.mat");
    std::string line = "-1 1:1\n";
    for (int i = 0; i < 15; ++i) line += line; // 32768 lines
    const std::map<QString, std::string> texts = {
        {"cutPrj.mat", prj.substr(0, prj.find("1.00000,1.00000") + 8)}, // inside a row
        {"onePrj.mat",
         prj.substr(0, prj.find("0.00000,-0.50000")) + ".*.*.*.*.\\ Proj /.*.*.*.*.\n"},
        {"badR.svm", "-1 1:1 9:0\n? 2:0.5 9:0.5\n-2 3:0.5x 9:0\n"},
        {"cutR.svm", "-1 1:1 9:0\n? 2:0.5 9:"},
        {"nodeR.svm", "-1 1:1 9:0\n? 10:0.5\n"},
        {"bigR.svm", line},
        {"cut1.sdf", sdf.substr(0, sdf.find("    1.2990"))},
        {"cut3.sdf", sdf.substr(0, sdf.find("    1.2990", third) + 6)},
        {"short2.sdf",
         sdf.substr(0, sdf.find("acetic acid")) + "acetic acid\n$$$$\n" + sdf.substr(third)},
        {"bad1.sdf", sdf.substr(0, 60) + "x" + sdf.substr(61)},
    };
    const QString name = Dir.filePath(Key);
    WriteFile(name, texts.at(Key));
    return name;
  }

  // Each damaged or mistyped input says what is wrong and where, once; what exists still loads,
  // and nothing of the record shown before stays drawn under the new one.
  void damagedInputsSayWhatAndWhere_data() {
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("prj");
    QTest::addColumn<QString>("r");
    QTest::addColumn<QString>("sdf");
    QTest::addColumn<bool>("next");     // "Next Mol" after "OK"
    QTest::addColumn<QString>("error"); // %1 the model, %2 projections, %3 responsibilities, %4 SDF
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("drawn");
    QTest::addColumn<QString>("warning"); // the log's warning lines, in order
    const QString noPoint = "List index (0) out of bounds\nNo projection file is loaded, so "
                            "record 1 has no point on the map.";
    const QString cutShort = "The file \"%2\" looks cut short: its last line is not the footer "
                             "of a named block.\nFile: %2, line 4";
    const QString record1 = "Looking at Record: 1 -|- ";
    QTest::newRow("mistyped model")
        << "mistyped"
        << "good"
        << "good"
        << "good" << false << "Unable to open file \"%1\"" << record1 << true << "";
    QTest::newRow("mistyped projections and SDF")
        << "good"
        << "mistyped"
        << "good"
        << "mistyped" << false << "Unable to open file \"%2\"\nUnable to open file \"%4\""
        << "" << false << "";
    QTest::newRow("mistyped projections")
        << "good"
        << "mistyped"
        << "good"
        << "good" << false
        << "List index (0) out of bounds\nThe projection file \"%2\" could not be read, so "
           "record 1 has no point on the map.\nUnable to open file \"%2\""
        << record1 << true << "";
    QTest::newRow("no projection file") << "good"
                                        << ""
                                        << "good"
                                        << "good" << false << noPoint << record1 << true << "";
    QTest::newRow("projections cut inside a row")
        << "good"
        << "cutPrj.mat"
        << "good"
        << "good" << false << cutShort << "" << false << "";
    QTest::newRow("bad responsibility value")
        << "good"
        << "good"
        << "badR.svm"
        << "good" << false
        << "\"0.5x\" is an invalid float\nThe line holds the pair \"3:0.5x\", whose value is "
           "not a number.\nFile: %3, line 3"
        << "" << false << "";
    QTest::newRow("responsibility node beyond the map")
        << "good"
        << "good"
        << "nodeR.svm"
        << "good" << false
        << QString(pardel::ENonExistingNodes) + "\nThis map has the nodes 1 to 9; the pair "
                                                "\"10:0.5\" names node 10.\nFile: %3, line 2"
        << "" << false << "";
    QTest::newRow("more responsibility lines than a matrix holds")
        << "good"
        << "good"
        << "bigR.svm"
        << "good" << false
        << "ERROR: number of lines (32768) over the maximum allowed (32767)\nFile: %3"
        << "" << false << "";
    QTest::newRow("responsibilities cut inside a pair")
        << "good"
        << "good"
        << "cutR.svm"
        << "good" << false
        << "The file \"%3\" looks cut short: its last line has no line end, which the writer "
           "puts after every line.\nFile: %3, line 2"
        << "" << false << "";
    QTest::newRow("SDF cut inside record 1")
        << "good"
        << "good"
        << "good"
        << "cut1.sdf" << false
        << "List index (1) out of bounds\nThe last record (1) is incomplete: the file ends before "
           "its \"$$$$\" line.\nFile: %4, line 1"
        << "" << false
        << "WARNING: the SDF file holds 0 records but the projection file 3 rows: "
           "molecules and points do not match.\n" +
               RespWarning("SDF file %4 0 records");
    QTest::newRow("SDF cut inside the atoms of record 3")
        << "good"
        << "good"
        << "good"
        << "cut3.sdf" << false
        << "The last record (3) is incomplete: the file ends before its \"$$$$\" line.\nFile: "
           "%4, line 37"
        << record1 << true
        << "WARNING: the SDF file holds 2 records but the projection file 3 "
           "rows: molecules and points do not match.\n" +
               RespWarning("SDF file %4 2 records");
    QTest::newRow("record 2 without its lines")
        << "good"
        << "good"
        << "good"
        << "short2.sdf" << true
        << "List index (3) out of bounds\nRecord 2 has too few lines: its counts line or some of "
           "its atom and bond lines are missing.\nFile: %4, line 19"
        << "Looking at Record: 2 -|- " << false << "";
    QTest::newRow("record 1 with a bad number")
        << "good"
        << "good"
        << "good"
        << "bad1.sdf" << false << "ERROR: reading sdf entry ethanol\nIn record 1.\nFile: %4, line 5"
        << record1 << false << "";
    QTest::newRow("fewer projection rows than records")
        << "good"
        << "onePrj.mat"
        << "good"
        << "good" << true
        << "List index (1) out of bounds\nRecord 2 has no row in the projection file.\nFile: %2"
        << "Looking at Record: 2 -|- " << true
        << "WARNING: the SDF file holds 3 records but the projection file 1 rows: molecules and "
           "points do not match.\n" +
               RespWarning("projection file %2 1 rows");
  }

  void damagedInputsSayWhatAndWhere() {
    QFETCH(QString, xml);
    QFETCH(QString, prj);
    QFETCH(QString, r);
    QFETCH(QString, sdf);
    QFETCH(bool, next);
    QFETCH(QString, error);
    QFETCH(QString, label);
    QFETCH(bool, drawn);
    QFETCH(QString, warning);
    // Record 3 is shown before: its drawing, label and number must not stay under another.
    LoadMap();
    QTest::mouseClick(Get<QPushButton>("BitBtnLast"), Qt::LeftButton);
    QTemporaryDir dir;
    const QString files[] = {
        DamagedFile(xml, Map + ".xml", dir), DamagedFile(prj, Map + "Prj.mat", dir),
        DamagedFile(r, Map + "R.svm", dir), DamagedFile(sdf, ThreeRecords, dir)};
    SetFiles(files[0], files[1], files[2], files[3]);
    QString shown;
    AnswerError(shown);
    ClickOK();
    if (next) {
      QVERIFY2(shown.isEmpty(), qPrintable(shown)); // the error comes with the record
      QTest::mouseClick(Get<QPushButton>("BitBtnRight"), Qt::LeftButton);
    }
    for (int i = 0; i < 4; ++i) {
      error.replace("%" + QString::number(i + 1), files[i]);
      warning.replace("%" + QString::number(i + 1), files[i]);
    }
    QCOMPARE(shown, error);
    QCOMPARE(Label(), label);
    QCOMPARE(InkPixels(form->MoleculeImage()) > 100, drawn);
    const QSize image = form->MoleculeImage().size();
    form->resize(800, 560); // a smaller image: the record shown is drawn again at its size
    QTRY_VERIFY(form->MoleculeImage().size() != image);
    QCOMPARE(InkPixels(form->MoleculeImage()) > 100, drawn);
    const int record = form->CurrentRecord();
    if (label.isEmpty()) QCOMPARE(Get<QLineEdit>("MaskEditGoto")->text(), QString());
    if (!label.isEmpty())
      QVERIFY(label.startsWith("Looking at Record: " + QString::number(record + 1)));
    // The mark and the node bubbles show the current record or nothing.
    const std::vector<RBubble>& mark = form->Source("Current molecule");
    const std::vector<RBubble>& mols = form->Source("Projections");
    if (record >= static_cast<int>(mols.size())) {
      QVERIFY(mark.empty());
      QVERIFY(form->Source("Nodes").empty());
    } else if (!mark.empty()) {
      QCOMPARE(mark[0].X, mols[record].X);
      QCOMPARE(mark[0].Y, mols[record].Y);
    }
    const QString log = Get<QPlainTextEdit>("MmLog")->toPlainText();
    QVERIFY(log.endsWith(shown));
    if (!warning.isEmpty()) QVERIFY2(log.contains(warning + "\n"), qPrintable(log));
    QCOMPARE(log.count("WARNING"), warning.count("WARNING"));
  }

  // After a projection file that could not be opened, every step to a record says that file
  // could not be read, never that no projection file is loaded; the list-index line stays first.
  void aMistypedProjectionFileIsTheReasonAtEveryStep() {
    LoadMap();
    QTemporaryDir dir;
    const QString mistyped = dir.filePath("mapPrj.mta");
    SetFiles(Map + ".xml", mistyped, Map + "R.svm", ThreeRecords);
    const auto reason = [&](int Record) {
      return QString("List index (%1) out of bounds\nThe projection file \"%2\" could not be "
                     "read, so record %3 has no point on the map.")
          .arg(Record - 1)
          .arg(mistyped)
          .arg(Record);
    };
    QString shown;
    AnswerError(shown);
    ClickOK();
    QCOMPARE(shown, reason(1) + "\nUnable to open file \"" + mistyped + "\"");
    auto* edit = Get<QLineEdit>("MaskEditGoto");
    const struct {
      const char* what;
      std::function<void()> step;
      int record;  // the record the message names, from 1
      int current; // the current record after the step, from 0
    } steps[] = {
        {"Next Mol", [&] { QTest::mouseClick(Get<QPushButton>("BitBtnRight"), Qt::LeftButton); }, 2,
         1},
        {"Last Mol", [&] { QTest::mouseClick(Get<QPushButton>("BitBtnLast"), Qt::LeftButton); }, 3,
         2},
        {"Previous Mol", [&] { QTest::mouseClick(Get<QPushButton>("BitBtnLeft"), Qt::LeftButton); },
         2, 1},
        {"First Mol", [&] { QTest::mouseClick(Get<QPushButton>("BitBtnFirst"), Qt::LeftButton); },
         1, 0},
        {"Go to Record",
         [&] {
           edit->setText("3");
           QTest::mouseClick(Get<QPushButton>("BitBtnGoTo"), Qt::LeftButton);
         },
         3, 2},
        // Colouring stops at the first record without a point.
        {"a field chosen", [&] { ChooseField("ID"); }, 1, 2},
    };
    for (const auto& s : steps) {
      shown.clear();
      AnswerError(shown);
      s.step();
      QVERIFY2(!shown.isEmpty(), s.what);
      QCOMPARE(shown, reason(s.record));
      QCOMPARE(form->CurrentRecord(), s.current);
    }
  }

  // A responsibility file of a line fewer or more than the projections' rows and the SDF's
  // records is read all the same (its own rules hold), and the log names each file whose count
  // differs, with both counts.
  void responsibilityLinesAreCountedAgainstTheMolecules() {
    const std::string lines[] = {"-1.5 1:0.2 5:0.8 9:0", "-2.25 2:0.5 9:0.25", "? 9:1"};
    const auto warning = [](const QString& R, int Lines, const QString& Kind, const QString& Other,
                            int Count, const char* Items) {
      return QString("WARNING: the responsibility file %1 holds %2 lines but the %3 %4 %5 %6: "
                     "molecules and responsibilities do not match.")
          .arg(R)
          .arg(Lines)
          .arg(Kind, Other)
          .arg(Count)
          .arg(Items);
    };
    QTemporaryDir dir;
    const QString r = dir.filePath("R.svm"), prj = Map + "Prj.mat";
    const struct {
      const char* what;
      std::string text;
      int lines;
      bool prj, sdf;
    } cases[] = {
        {"every line", lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n", 3, true, true},
        {"line 2 dropped", lines[0] + "\n" + lines[2] + "\n", 2, true, true},
        {"line 2 doubled", lines[0] + "\n" + lines[1] + "\n" + lines[1] + "\n" + lines[2] + "\n", 4,
         true, true},
        {"line 2 dropped, no SDF file", lines[0] + "\n" + lines[2] + "\n", 2, true, false},
        {"line 2 dropped, no projections", lines[0] + "\n" + lines[2] + "\n", 2, false, true},
    };
    for (const auto& c : cases) {
      cleanup();
      init();
      WriteFile(r, c.text);
      SetFiles(Map + ".xml", c.prj ? prj : "", r, c.sdf ? ThreeRecords : "");
      QString shown;
      if (!c.prj) AnswerError(shown); // record 1 has no point without projections
      ClickOK();
      QCOMPARE(shown.isEmpty(), c.prj);
      QStringList expected;
      if (c.lines != 3 && c.prj) expected << warning(r, c.lines, "projection file", prj, 3, "rows");
      if (c.lines != 3 && c.sdf)
        expected << warning(r, c.lines, "SDF file", ThreeRecords, 3, "records");
      const QStringList log = Get<QPlainTextEdit>("MmLog")->toPlainText().split('\n');
      QCOMPARE(log.filter("WARNING"), expected);
      if (c.sdf && c.prj) QVERIFY(!form->Source("Nodes").empty()); // record 1 shows its nodes
    }
  }

  // Responsibilities kept from an earlier "OK" stay for a map of the same nodes only.
  void responsibilitiesOfAnotherMapAreDropped() {
    const struct {
      QString xml, prj, sdf;
      bool kept;
    } cases[] = {
        {Map + ".xml", Map + "Prj.mat", ThreeRecords, true},
        {sample + ".xml", sample + "Prj.mat", QString::fromStdString(Examples + "/nci200.sdf"),
         false},
    };
    for (const auto& c : cases) {
      LoadMap();
      QCOMPARE(form->Source("Nodes")[4].Radius, 1.0 / 3);
      SetFiles(c.xml, c.prj, "", c.sdf);
      ClickOK();
      const QString log = Get<QPlainTextEdit>("MmLog")->toPlainText();
      const QString dropped = "The responsibilities kept from the earlier map (9 nodes) are "
                              "dropped: this map has 400 nodes.";
      QCOMPARE(log.endsWith(dropped), !c.kept);
      QCOMPARE(form->Source("Nodes").empty(), !c.kept);
      QTest::mouseClick(Get<QPushButton>("BitBtnRight"), Qt::LeftButton);
      QCOMPARE(form->Source("Nodes").empty(), !c.kept);
      if (c.kept) QCOMPARE(form->Source("Nodes")[1].Radius, 1.0 / 3); // record 2: most on node 2
    }
  }

  // A map without nodes is refused as the engine refuses it, before anything of it is shown;
  // so is a map without latent samples, whose nodes would all lie at 0, 0.
  void aModelWithoutNodesIsRefused() {
    QTemporaryDir dir;
    const struct {
      const char *K, *error;
    } cases[] = {
        {"0", "ERROR: number of samples K (0) below the minimum allowed (1)\nThe attribute K of "
              "the element Manifold is out of range: \"0\".\nFile: %1, line 10"},
        {"-3", "ERROR: number of samples K (-3) below the minimum allowed (1)\nThe attribute K "
               "of the element Manifold is out of range: \"-3\".\nFile: %1, line 10"},
        {"9", "The model file holds no LatentSamples element.\nFile: %1, line 2"},
    };
    for (const auto& c : cases) {
      std::string xml = ReadFile(Map + ".xml");
      xml.replace(xml.find("K=\"9\""), 5, std::string("K=\"") + c.K + "\"");
      const size_t from = xml.find("  <LatentSamples>");
      const std::string endTag = "</LatentSamples>\n";
      xml.erase(from, xml.find(endTag) + endTag.size() - from);
      const QString model = dir.filePath(QString("k%1.xml").arg(c.K));
      WriteFile(model, xml);
      SetFiles(model, Map + "Prj.mat", Map + "R.svm", ThreeRecords);
      QString error;
      AnswerError(error);
      ClickOK();
      QCOMPARE(error, QString(c.error).arg(model));
      QVERIFY(form->Source("Projections").empty());
      QVERIFY(!Get<QPlainTextEdit>("MmLog")->toPlainText().contains("Dimension:"));
    }
  }

  // After "OK" the record box and the label show record 1 of the file just loaded, with
  // nothing of a field chosen in the file before.
  void okShowsRecordOneInTheBoxAndTheLabel() {
    QTemporaryDir dir;
    const QString other = dir.filePath("other.sdf");
    std::string text = ReadFile(ThreeRecords);
    for (size_t at; (at = text.find("<ID>")) != std::string::npos;) text.replace(at, 4, "<CODE>");
    WriteFile(other, text);
    for (const QString& sdf : {ThreeRecords, other}) {
      LoadMap();
      ChooseField("ID");
      QTest::mouseClick(Get<QPushButton>("BitBtnLast"), Qt::LeftButton);
      QCOMPARE(Label(), QString("Looking at Record: 3 -|- C"));
      QCOMPARE(Get<QLineEdit>("MaskEditGoto")->text(), QString("3"));
      SetFiles(Map + ".xml", Map + "Prj.mat", Map + "R.svm", sdf);
      ClickOK();
      QCOMPARE(form->CurrentRecord(), 0);
      QCOMPARE(Get<QLineEdit>("MaskEditGoto")->text(), QString("1"));
      QCOMPARE(Label(), QString("Looking at Record: 1 -|- "));
      QTest::mouseClick(Get<QPushButton>("BitBtnRight"), Qt::LeftButton);
      QCOMPARE(Label(), QString("Looking at Record: 2 -|- "));
    }
  }

  // A data header on the last line has no value line: choosing its field says so and where.
  void aFieldHeaderOnTheLastLineNamesItsLine() {
    QTemporaryDir dir;
    const QString sdf = dir.filePath("header.sdf");
    WriteFile(sdf, ReadFile(ThreeRecords) + ">  <TAIL>\n");
    SetFiles(Map + ".xml", Map + "Prj.mat", Map + "R.svm", sdf);
    QString error;
    AnswerError(error);
    ClickOK(); // the text after the last record is an incomplete record
    QCOMPARE(error, "The last record (4) is incomplete: the file ends before its \"$$$$\" line.\n"
                    "File: " +
                        sdf + ", line 55");
    error.clear();
    AnswerError(error);
    ChooseField("TAIL");
    QCOMPARE(error, "List index (55) out of bounds\nThe data header on the last line has no "
                    "value.\nFile: " +
                        sdf + ", line 55");
  }

  void badResponsibilityNodeStopsTheLoad() {
    QTemporaryDir dir;
    const QString r = dir.filePath("badR.svm");
    WriteFile(r, "-1 1:0.5 10:0.5\n");
    SetFiles(Map + ".xml", Map + "Prj.mat", r, ThreeRecords);
    QString error;
    AnswerError(error);
    ClickOK();
    const QString text =
        QString(pardel::ENonExistingNodes) +
        "\nThis map has the nodes 1 to 9; the pair \"10:0.5\" names node 10.\nFile: " + r +
        ", line 1";
    QCOMPARE(error, text);
    QVERIFY(Get<QPlainTextEdit>("MmLog")->toPlainText().endsWith(text));
    QCOMPARE(form->Source("Traits").size(), size_t(4)); // read before the error: kept
    QVERIFY(form->Source("Projections").empty());       // after it: not loaded
    QCOMPARE(form->CurrentRecord(), -1);
    LoadMap(); // the program goes on
    QCOMPARE(form->CurrentRecord(), 0);
  }

  void malformedRecordShowsTheReaderErrorAndGoesOn() {
    QTemporaryDir dir;
    const QString sdf = dir.filePath("bad.sdf");
    std::string text = ReadFile(ThreeRecords);
    const size_t at = text.find("    1.2990    0.7500", text.find("acetic acid"));
    text.replace(at, 10, "    1.2x90");
    WriteFile(sdf, text);
    SetFiles(Map + ".xml", Map + "Prj.mat", Map + "R.svm", sdf);
    ClickOK();
    QString error;
    AnswerError(error);
    QTest::mouseClick(Get<QPushButton>("BitBtnRight"), Qt::LeftButton);
    QVERIFY(!error.isEmpty());
    QCOMPARE(form->CurrentRecord(), 1);
    QCOMPARE(InkPixels(form->MoleculeImage()), 0); // nothing drawn for it
    QCOMPARE(Label(), QString("Looking at Record: 2 -|- "));
    QTest::mouseClick(Get<QPushButton>("BitBtnRight"), Qt::LeftButton);
    QCOMPARE(form->CurrentRecord(), 2);
    QVERIFY(InkPixels(form->MoleculeImage()) > 100);
  }

  void faultsOfTheFilesGiveAnErrorNotACrash() {
    QString typed;
    AnswerError(typed, 100);
    auto* field = Get<QComboBox>("CBProp")->lineEdit();
    field->clear();
    QTest::keyClicks(field, "ID"); // a field typed before any SDF file: nothing happens
    QTest::keyClick(field, Qt::Key_Return);
    QTest::qWait(200);
    QVERIFY(typed.isEmpty());
    QCOMPARE(form->CurrentRecord(), -1);
    QTemporaryDir dir;
    const QString none = dir.filePath("none.sdf");
    WriteFile(none, "name\n\n\n  0  0  0  0  0  0  0  0  0  0999 V2000\nM  END\n");
    const QString two = dir.filePath("twoPrj.mat");
    WriteFile(two, "*.*.*.*.*/ Proj \\*.*.*.*.*\n0,0\n.*.*.*.*.\\ Proj /.*.*.*.*.\n");
    const struct {
      QString prj, sdf;
      const char* field; // chosen after "OK", or none
      QString error;     // a load's error names its file; choosing a field reads none
    } cases[] = {
        {Map + "Prj.mat", none, nullptr,
         "List index (1) out of bounds\nThe last record (1) is incomplete: the file ends before "
         "its \"$$$$\" line.\nFile: " +
             none + ", line 1"},
        {two, ThreeRecords, "ID",
         "List index (1) out of bounds\nRecord 2 has no row in the projection file.\nFile: " + two},
    };
    for (const auto& c : cases) {
      SetFiles(Map + ".xml", c.prj, Map + "R.svm", c.sdf);
      QString error;
      if (!c.field) AnswerError(error);
      ClickOK();
      if (c.field) {
        AnswerError(error);
        ChooseField(c.field);
      }
      QCOMPARE(error, c.error);
      QVERIFY(Get<QPlainTextEdit>("MmLog")->toPlainText().endsWith(c.error));
    }
    QCOMPARE(form->Source("Projections")[0].Color, pardel::clGray); // coloured up to the error
  }
};

int main(int argc, char** argv) {
  return RunWindowTest<TestSelvaneLoading>(argc, argv);
}

#include "tst_SelvaneLoading.moc"
