// The map builder's window, driven offscreen: controls, modes, the "OK" handler and its runs.
#include "UWindowTest.h"
#include "uxQuillon.h"

#include "unitproc.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTimer>
#include <QtTest>

#include <clocale>
#include <functional>
#include <memory>

using pardel::TFQuillon;
using pardel::test::WhenModal;

namespace {

// Folder of the sample data sets, set at build time; the end-to-end test at
// trainOnTheSampleThenProjectOnTheMap reads nci200.svm from it.
const QString Examples = PARDEL_EXAMPLES;
// Folder of the small test inputs (train.svm, counts.svm), set at build time and joined with "/"
// to each file name.
const QString Fixtures = PARDEL_FIXTURES;
// The last log line of a run that finished; most tests compare LogSinceStart().last() with it, so
// any text logged after it would fail them.
const char* const Success = "***All calculations finished successfully!***";

// Arms a handler that records the text and the title of the next message box and presses
// Button on it.
void AnswerMessage(QString* Text, QString* Title = nullptr,
                   QMessageBox::StandardButton Button = QMessageBox::Ok) {
  // The lambda copies the three arguments, so Text and Title must still point to live strings when
  // the box shows. A failing QVERIFY inside it only returns from the lambda: the failure is
  // recorded, but the test function goes on.
  WhenModal([=](QWidget* m) {
    auto* box = qobject_cast<QMessageBox*>(m);
    QVERIFY(box);
    *Text = box->text();
    if (Title) *Title = box->windowTitle();
    box->button(Button)->click();
  });
}

// Within a few pixels on every side.
bool Near(const QRect& Shown, const QRect& Design) {
  // Five pixels of slack on each edge: a design left of 8 accepts a shown left from 3 to 13, and a
  // left of 14 fails.
  const int slack = 5;
  return std::abs(Shown.left() - Design.left()) <= slack &&
         std::abs(Shown.top() - Design.top()) <= slack &&
         std::abs(Shown.right() - Design.right()) <= slack &&
         std::abs(Shown.bottom() - Design.bottom()) <= slack;
}

} // namespace

// Qt Test runs each private slot below as one test, calling init before and cleanup after each, so
// every test gets a fresh window and a fresh temporary folder.
class TestXQuillon : public QObject {
  Q_OBJECT

private:
  // findChild searches the whole widget tree by object name and type, so a control inside a group
  // box is found too.
  template <class T> T* Get(const char* Name) const {
    T* w = Form->findChild<T*>(Name);
    // qFatal aborts the whole run rather than failing one test, so a renamed or removed control
    // shows at once.
    if (!w) qFatal("no control %s", Name);
    return w;
  }
  // One entry per line of the log widget; an empty log still gives one empty entry, since
  // splitting an empty string yields one part.
  QStringList Log() const { return Get<QPlainTextEdit>("MLog")->toPlainText().split('\n'); }
  // Drops the lines that were already in the log when StartLines was last set, such as the banner.
  // mid returns an empty list once StartLines reaches the size.
  QStringList LogSinceStart() const { return Log().mid(StartLines); }
  void Set(const char* Name, const QString& Text) { Get<QLineEdit>(Name)->setText(Text); }
  // The tests read the log and the output files right after this returns, so a run started by BtOK
  // has finished inside this call.
  void Click(const char* Name) { QTest::mouseClick(Get<QPushButton>(Name), Qt::LeftButton); }
  // Every output file goes into the per-test temporary folder, which is removed in cleanup.
  QString Out(const QString& Name) const { return Dir->filePath(Name); }
  // A training run of the fixture file into the scratch folder with base "run".
  void PrepareTraining(int Preprocess) {
    Set("EdSVMfile", Fixtures + "/train.svm");
    Set("EdOut", Out("run"));
    Get<QComboBox>("CBPreprocess")->setCurrentIndex(Preprocess);
  }
  void UseMode() { Get<QRadioButton>("rbUseModel")->setChecked(true); }
  // Trains with standardizing, writing Base's files into the temporary folder, and returns the
  // model's path, which is the base plus ".xml".
  QString TrainModel(const QString& Base) {
    PrepareTraining(1);
    Set("EdOut", Out(Base));
    Click("BtOK");
    return Out(Base + ".xml");
  }

  // Recreated in init and destroyed in cleanup, so no widget state passes from one test to the
  // next.
  std::unique_ptr<TFQuillon> Form;
  std::unique_ptr<QTemporaryDir> Dir;
  // Log size at the start of the test. Tests that make a first run only to prepare a model reset
  // it so that LogSinceStart holds just the run under test.
  int StartLines = 0;

private slots:
  // Makes the C library's number conversions use "." whatever the machine's locale is, which
  // matches the expected texts such as "0.564" and the refusal of "1,5".
  void initTestCase() { std::setlocale(LC_NUMERIC, "C"); }

  void init() {
    Form = std::make_unique<TFQuillon>();
    Form->show();
    // Geometry and visibility are only settled once the window is exposed, so later checks wait
    // for this.
    QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
    Dir = std::make_unique<QTemporaryDir>();
    // The banner is in the log before any run, so it is excluded from LogSinceStart.
    StartLines = Log().size();
  }

  void cleanup() {
    Form.reset();
    // QTemporaryDir removes its folder and everything in it when destroyed.
    Dir.reset();
  }

  void startUpState() {
    QCOMPARE(Form->windowTitle(), QString("xQuillon"));
    // Design size of the window; the table below holds each control's design geometry as x, y,
    // width and height.
    QCOMPARE(Form->size(), QSize(787, 763));
    struct Control {
      const char* Name;
      QRect Geometry;
      bool Enabled;
    };
    // The model controls start disabled because "Train model" is the mode at start.
    const Control controls[] = {
        {"RGTrainUse", {8, 8, 113, 105}, true},  {"CBSaveInfo", {8, 118, 151, 18}, false},
        {"LblInputSVM", {182, 5, 44, 16}, true}, {"EdSVMfile", {264, 1, 425, 25}, true},
        {"BtSVMfile", {707, 1, 75, 25}, true},   {"LblOut", {182, 26, 51, 25}, true},
        {"EdOut", {269, 26, 420, 25}, true},     {"BtOut", {707, 26, 75, 25}, true},
        {"LblModel", {182, 56, 77, 16}, false},  {"EdModel", {264, 52, 425, 25}, false},
        {"BtModel", {706, 52, 75, 25}, false},   {"Lblk", {8, 146, 172, 25}, true},
        {"Edk", {190, 146, 80, 25}, true},       {"CBPreprocess", {280, 146, 238, 21}, true},
        {"Lblm", {27, 181, 153, 25}, true},      {"Edm", {190, 181, 80, 25}, true},
        {"Lblw", {118, 216, 62, 25}, true},      {"Edw", {190, 216, 80, 25}, true},
        {"Lbll", {89, 251, 91, 25}, true},       {"Edl", {190, 251, 80, 25}, true},
        {"Lbln", {8, 286, 172, 25}, true},       {"Edn", {190, 286, 80, 25}, true},
        {"LblConv", {280, 290, 222, 16}, true},  {"EdConv", {507, 287, 80, 22}, true},
        {"MLog", {7, 321, 773, 389}, true},      {"BtOK", {614, 717, 75, 25}, true},
        {"BtQuit", {691, 717, 75, 25}, true},
    };
    for (const Control& c : controls) {
      QWidget* w = Get<QWidget>(c.Name);
      // The form's layouts place each control within a few pixels of its design place.
      QVERIFY2(Near(w->geometry(), c.Geometry), c.Name);
      QCOMPARE(w->isEnabled(), c.Enabled);
      QVERIFY(w->isVisible());
    }
    QVERIFY(Get<QRadioButton>("rbTrainModel")->isChecked());
    QVERIFY(!Get<QCheckBox>("CBSaveInfo")->isChecked());
    QCOMPARE(Get<QCheckBox>("CBSaveInfo")->text(), QString("Save full informations"));
    const std::pair<const char*, const char*> texts[] = {
        {"Edk", "-1"},       {"Edm", "1"},      {"Edw", "-1"}, {"Edl", "-1"},  {"Edn", "100"},
        {"EdConv", "0.001"}, {"EdSVMfile", ""}, {"EdOut", ""}, {"EdModel", ""}};
    for (const auto& [name, text] : texts) QCOMPARE(Get<QLineEdit>(name)->text(), QString(text));
    QCOMPARE(Get<QLineEdit>("EdSVMfile")->placeholderText(), QString("Input file (SVM Format)"));
    QCOMPARE(Get<QLineEdit>("EdOut")->placeholderText(), QString("Output base name"));
    QCOMPARE(Get<QLineEdit>("EdModel")->placeholderText(), QString("File name of the model"));
    QCOMPARE(Get<QLineEdit>("Edw")->toolTip(),
             QString("Width of the RBF attached to the manifold.  The default value (-1) sets "
                     "the width to enclose O(100) sample points around any RBF."));
    QVERIFY(!Get<QLineEdit>("Edn")->toolTip().isEmpty());
    auto* pre = Get<QComboBox>("CBPreprocess");
    // -1 means no item is chosen at start, so the placeholder text shows in the combo.
    QCOMPARE(pre->currentIndex(), -1);
    QCOMPARE(pre->placeholderText(), QString("Select a pre-processing..."));
    QStringList items;
    for (int i = 0; i < pre->count(); ++i) items << pre->itemText(i);
    QCOMPARE(items,
             QStringList({"No pre-processing", "Standardize", "Center", "Normalize within [-1,1]",
                          "Normalize within [-1,1] then center"}));
    const QStringList log = Log();
    // The banner opens with a row of 45 asterisks and ends with the same row followed by six empty
    // lines.
    QCOMPARE(log.first(), QString(45, '*'));
    QCOMPARE(log[1], QString("Welcome Pardel/xQuillon"));
    QCOMPARE(log[3], QString("a graphical front end to GTM."));
    QCOMPARE(log.mid(log.size() - 7), QStringList({QString(45, '*'), "", "", "", "", "", ""}));
  }

  void controlsFollowTheForm() {
    // Widget geometry is relative to its parent, so the positions compare directly before and
    // after the resize.
    auto at = [this](const char* Name) { return Get<QWidget>(Name)->geometry(); };
    const QRect edit = at("EdSVMfile"), button = at("BtSVMfile"), log = at("MLog"),
                quit = at("BtQuit"), samples = at("Edk");
    // 100 pixels wider and taller than the design size of 787 x 763.
    Form->resize(887, 863);
    // The file edit takes all the extra width, its button moves right by it, the log grows both
    // ways, Quit follows the bottom-right corner, and Edk keeps its place.
    QCOMPARE(at("EdSVMfile"), edit.adjusted(0, 0, 100, 0));
    QCOMPARE(at("BtSVMfile"), button.translated(100, 0));
    QCOMPARE(at("MLog"), log.adjusted(0, 0, 100, 100));
    QCOMPARE(at("BtQuit"), quit.translated(100, 100));
    QCOMPARE(at("Edk"), samples);
  }

  // Every control in the window, none over another, down to a laptop screen and 800 x 600.
  void everyControlFitsTheWindow_data() { pardel::test::AddScreenSizes(QSize(787, 763)); }

  void everyControlFitsTheWindow() {
    QFETCH(QSize, size);
    Form->resize(size);
    QCOMPARE(Form->size(), size); // no smallest size holds the window larger
    // Each mode hides different controls, so the layout is checked in both modes.
    for (bool use : {false, true}) {
      Get<QRadioButton>(use ? "rbUseModel" : "rbTrainModel")->setChecked(true);
      const QList<QWidget*> shown = pardel::test::ShownControls(*Form);
      // The controls table in startUpState lists 27 controls; "Use model" hides the 13 parameters
      // listed in modeSwitching, leaving 27 - 13 = 14.
      QVERIFY(shown.size() >= (use ? 14 : 27));
      // An empty string from LayoutFault passes; any other text is printed by QCOMPARE when it
      // fails.
      QCOMPARE(pardel::test::LayoutFault(*Form, shown), QString());
    }
  }

  // However few lines the log shows, the last one added is in view: the banner, longer than a
  // small window's log, does not hold the view at the top.
  void logShowsItsLastLine_data() {
    pardel::test::AddScreenSizes(QSize(787, 763));
    // Added to the shared screen sizes: 800 x 600 with 60 pixels taken by the title bar and the
    // panel.
    QTest::newRow("800 x 600 less title bar and panel") << QSize(800, 540);
  }

  void logShowsItsLastLine() {
    QFETCH(QSize, size);
    Form->resize(size);
    PrepareTraining(1);
    Click("BtOK");
    QCOMPARE(LogSinceStart().last(), QString(Success));
    auto* log = Get<QPlainTextEdit>("MLog");
    // A cursor at the document's very end; its rectangle inside the viewport means the last line
    // is scrolled into view.
    QTextCursor end(log->document());
    end.movePosition(QTextCursor::End);
    QVERIFY(log->viewport()->rect().contains(log->cursorRect(end)));
  }

  // Hiding the parameters in "Use model" mode moves nothing else.
  void modeSwitchKeepsTheLayout() {
    // Recorded in train mode, before the switch.
    const QRect log = Get<QWidget>("MLog")->geometry(), ok = Get<QWidget>("BtOK")->geometry();
    UseMode();
    QCOMPARE(Get<QWidget>("MLog")->geometry(), log);
    QCOMPARE(Get<QWidget>("BtOK")->geometry(), ok);
  }

  void numberOfSamplesTakesDigitsOnly() {
    auto* edk = Get<QLineEdit>("Edk");
    edk->clear();
    // Letters, the minus sign and the dot are refused as they are typed, so only the digits 1, 2
    // and 5 remain.
    QTest::keyClicks(edk, "1a-2.5");
    QCOMPARE(edk->text(), QString("125"));
  }

  void modeSwitching() {
    Set("EdModel", "x.xml");
    UseMode();
    for (const char* name : {"CBSaveInfo", "EdModel", "LblModel", "BtModel"})
      QVERIFY(Get<QWidget>(name)->isEnabled());
    const char* const parameters[] = {"Lblk", "Lblm",   "Lbll",        "Lblw", "LblConv",
                                      "Lbln", "Edk",    "Edm",         "Edl",  "Edw",
                                      "Edn",  "EdConv", "CBPreprocess"};
    for (const char* name : parameters) QVERIFY(!Get<QWidget>(name)->isVisible());
    QCOMPARE(Get<QLineEdit>("EdModel")->text(), QString());
    // Ticked and filled in "Use model" mode, so the switch back shows what train mode does to each
    // of them.
    Get<QCheckBox>("CBSaveInfo")->setChecked(true);
    Set("EdModel", "y.xml");
    Get<QRadioButton>("rbTrainModel")->setChecked(true);
    for (const char* name : {"CBSaveInfo", "EdModel", "LblModel", "BtModel"})
      QVERIFY(!Get<QWidget>(name)->isEnabled());
    for (const char* name : parameters) QVERIFY(Get<QWidget>(name)->isVisible());
    QCOMPARE(Get<QLineEdit>("EdModel")->text(), QString());
    QVERIFY(Get<QCheckBox>("CBSaveInfo")->isChecked()); // the tick stays, disabled
  }

  // Only the input, the output base and the pre-processing are set; every other field keeps its
  // start value, such as -1 for Edk and Edw.
  void okWithStartValuesTrainsADefaultMap() {
    PrepareTraining(1);
    Click("BtOK");
    const QStringList log = LogSinceStart();
    QVERIFY(log.contains("Width of rbf: 4"));
    QVERIFY(log.contains(
        "Number of traits of the latent probability distribution (e.g. rbf centers): 1"));
    QVERIFY(log.contains("Number of samples of the probability distribution: 25"));
    QVERIFY(log.contains("Regularization coefficient: 1"));
    QVERIFY(log.contains("Input attributes are standardized."));
    QCOMPARE(log.last(), QString(Success));
    QVERIFY(QFile::exists(Out("run.xml")));
    QVERIFY(QFile::exists(Out("runR.svm")));
  }

  // The input's name gives the base, and the base without its extension gives the model: two
  // inputs that differ only in their last extension share one model file. A run that would
  // replace it asks first, naming it; No changes nothing, Yes runs.
  void replacingAModelAsksFirst() {
    // Two copies whose names differ only in their last extension.
    QFile::copy(Fixtures + "/train.svm", Out("mols.descA.svm"));
    QFile::copy(Fixtures + "/train.svm", Out("mols.descB.svm"));
    Get<QComboBox>("CBPreprocess")->setCurrentIndex(1);
    Set("EdSVMfile", Out("mols.descA.svm"));
    Set("EdOut", Out("mols.descA"));
    Click("BtOK"); // no model yet: nothing is asked
    QCOMPARE(LogSinceStart().last(), QString(Success));
    // "mols.descA" and "mols.descB" both lose their last extension to give "mols", so both runs
    // write mols.xml and molsR.svm.
    const QString model = Out("mols.xml");
    auto bytes = [](const QString& Name) {
      QFile f(Name);
      return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray first = bytes(model), firstR = bytes(Out("molsR.svm"));
    QVERIFY(!first.isEmpty() && !firstR.isEmpty());
    // A second map with another trait count, so a model replaced by the Yes run differs in its
    // bytes from the first one.
    Set("Edm", "2"); // another map
    Set("EdSVMfile", Out("mols.descB.svm"));
    Set("EdOut", Out("mols.descB"));
    // The log size before answering No; comparing it after shows the refused run added no line at
    // all.
    const int logged = Log().size();
    QString question, title;
    AnswerMessage(&question, &title, QMessageBox::No);
    Click("BtOK");
    QCOMPARE(title, QString("xQuillon"));
    // The question must quote the model's absolute path, whatever form the output base was typed
    // in.
    QVERIFY2(question.contains("\"" + QFileInfo(model).absoluteFilePath() + "\""),
             qPrintable(question));
    QCOMPARE(Log().size(), logged);
    QCOMPARE(bytes(model), first);
    QCOMPARE(bytes(Out("molsR.svm")), firstR);
    AnswerMessage(&question, &title, QMessageBox::Yes);
    Click("BtOK");
    QCOMPARE(LogSinceStart().last(), QString(Success));
    // After Yes, the run overwrote the first run's model.
    QVERIFY(bytes(model) != first);
  }

  void widthAndSampleRules_data() {
    // k, m and w are typed into Edk, Edm and Edw; samples and width are the values the run must
    // log.
    QTest::addColumn<QString>("k");
    QTest::addColumn<QString>("m");
    QTest::addColumn<QString>("w");
    QTest::addColumn<QString>("samples");
    QTest::addColumn<QString>("width");
    QTest::newRow("width from samples") << "100"
                                        << "1"
                                        << "-1"
                                        << "100"
                                        << "0.564";
    QTest::newRow("width kept") << "100"
                                << "1"
                                << "0.3"
                                << "100"
                                << "0.3";
    QTest::newRow("samples from traits") << "0"
                                         << "4"
                                         << "-1"
                                         << "100"
                                         << "2";
  }

  void widthAndSampleRules() {
    QFETCH(QString, k);
    QFETCH(QString, m);
    QFETCH(QString, w);
    QFETCH(QString, samples);
    QFETCH(QString, width);
    PrepareTraining(2);
    Set("Edk", k);
    Set("Edm", m);
    Set("Edw", w);
    // One iteration keeps each row short; only the logged set-up and the final line are checked.
    Set("Edn", "1");
    Click("BtOK");
    const QStringList log = LogSinceStart();
    QVERIFY(log.contains("Number of samples of the probability distribution: " + samples));
    QVERIFY(log.contains("Width of rbf: " + width));
    QCOMPARE(log.last(), QString(Success));
  }

  void refusedSetUps_data() {
    QTest::addColumn<int>("preprocess");
    QTest::addColumn<QString>("k");
    QTest::addColumn<QString>("m");
    QTest::addColumn<QString>("lastLine");
    // Index -1 leaves the pre-processing unselected, which is refused with -1 named as the value.
    QTest::newRow("no pre-processing") << -1 << "-1"
                                       << "1"
                                       << "ERROR: unsupported value for the preprocess option: -1";
    QTest::newRow("more traits than nodes")
        << 1 << "4"
        << "5"
        << "ERROR: invalid setup. The number of traits (5) cannot be larger than the number of "
           "nodes (4).";
    QTest::newRow("no samples") << 1 << "0"
                                << "0"
                                << "ERROR: invalid setup. The number of samples (0) must be 1 to "
                                   "32767.";
  }

  void refusedSetUps() {
    QFETCH(int, preprocess);
    QFETCH(QString, k);
    QFETCH(QString, m);
    QFETCH(QString, lastLine);
    PrepareTraining(preprocess);
    Set("Edk", k);
    Set("Edm", m);
    QString shown, title;
    AnswerMessage(&shown, &title);
    Click("BtOK");
    QCOMPARE(shown, lastLine); // in the error dialog, as every refused run
    QCOMPARE(title, QString("xQuillon"));
    QCOMPARE(LogSinceStart().last(), lastLine);
    // Counted exactly, so the refusal appears once in the log and not twice.
    QCOMPARE(LogSinceStart().count(lastLine), 1); // said once in the log
    // The reduced data file is absent, so the refused run wrote no output.
    QVERIFY(!QFile::exists(Out("runR.svm")));
    // The dialog was answered with Ok, and the window stays open.
    QVERIFY(Form->isVisible()); // the program goes on
  }

  // The first line as it always was; the next names the field by its label, with its text.
  void invalidInputRunsNothing_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("named");
    // Rows whose text uses a comma as decimal mark expect the extra sentence about "."; "abc" and
    // "1.5" do not.
    QTest::newRow("coefficient")
        << "Edl"
        << "1,5"
        << "The field \"Regularization\" holds \"1,5\", which is not a number. Numbers take "
           "\".\" as the decimal separator.";
    QTest::newRow("width") << "Edw"
                           << "abc"
                           << "The field \"RBF width\" holds \"abc\", which is not a number.";
    QTest::newRow("convergence")
        << "EdConv"
        << "0,001"
        << "The field \"Convergence: likelyhood difference\" holds \"0,001\", which is not a "
           "number. Numbers take \".\" as the decimal separator.";
    QTest::newRow("iterations")
        << "Edn"
        << "1.5"
        << "The field \"Max. number of iterations\" holds \"1.5\", which is not a whole number.";
  }

  void invalidInputRunsNothing() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, named);
    // The same bad text is tried in both modes: false is "Train model", true is "Use model".
    for (bool use : {false, true}) {
      PrepareTraining(1);
      if (use) UseMode(); // the hidden fields are read too
      Set(qPrintable(field), text);
      QString shown, title;
      AnswerMessage(&shown, &title);
      Click("BtOK");
      // The dialog holds a fixed first line, then the line naming the field by its label.
      QCOMPARE(shown, "ERROR: invalid input.\n" + named);
      QCOMPARE(title, QString("xQuillon"));
      // Nothing at all is logged, not even the options header, so the check comes before any run
      // starts.
      QCOMPARE(LogSinceStart(), QStringList());
    }
  }

  // The threshold typed stops training: far above any change after one iteration, or below
  // every change so that the iteration limit does.
  void convergenceFieldStopsTraining_data() {
    // iterations is the count of log lines starting with "Iter.: ".
    QTest::addColumn<QString>("conv");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("iterations");
    QTest::newRow("stops at once") << "1000000"
                                   << "1000000" << 2;
    // With Edn at 6, a threshold that no change can fall below lets all 6 iterations run, one
    // logged line each.
    QTest::newRow("never converges") << "-1000000"
                                     << "-1000000" << 6;
  }

  void convergenceFieldStopsTraining() {
    QFETCH(QString, conv);
    QFETCH(QString, shown);
    QFETCH(int, iterations);
    PrepareTraining(1);
    Set("Edn", "6");
    Set("EdConv", conv);
    Click("BtOK");
    const QStringList log = LogSinceStart();
    // The threshold is echoed as typed.
    QVERIFY(log.contains("Convergence precision: +/- " + shown));
    QCOMPARE(log.filter(QRegularExpression("^Iter\\.: ")).size(), iterations);
    QCOMPARE(log.last(), QString(Success));
  }

  // A reader's error keeps its text as the first line of the dialog and of the log, then its
  // cause in words; the last line names the file it came from.
  void readErrorsNameTheirFile_data() {
    QTest::addColumn<bool>("use");
    // "data" breaks the input file, "model" breaks the trained model; use picks "Use model" mode.
    QTest::addColumn<QString>("bad"); // the file made bad: "data" or "model"
    QTest::addColumn<QString>("text");
    const QString index =
        "\"Pardel\" is an invalid integer\nThe descriptor index of an entry is not an integer.";
    QTest::newRow("training file") << false << "data" << index;
    QTest::newRow("file to project") << true << "data" << index;
    QTest::newRow("model file")
        << true << "model"
        << "\"x\" is an invalid float\nThe element LatentSamples holds a value that is not a "
           "number: \"x\".";
  }

  void readErrorsNameTheirFile() {
    QFETCH(bool, use);
    QFETCH(QString, bad);
    QFETCH(QString, text);
    // Every row gets a good model first, even the training row, so each broken file can be paired
    // with a good other file.
    const QString model = TrainModel("model");
    // Lines logged while training the model are excluded from the checks below.
    StartLines = Log().size();
    QString data = Fixtures + "/train.svm", modelFile = model;
    // A reference to whichever of data or modelFile is to be made bad.
    QString& broken = bad == "data" ? data : modelFile;
    QFile source(broken);
    QVERIFY(source.open(QIODevice::ReadOnly));
    QByteArray content = source.readAll();
    source.close();
    QString where; // both readers know the line they refused
    if (bad == "data") {
      where = ", line " + QString::number(content.count('\n') + 1);
      // One entry whose descriptor index is a word rather than an integer.
      content.append("1 Pardel:1\n");
    } else {
      where = ", line " +
              QString::number(content.left(content.indexOf("<LatentSamples>")).count('\n') + 1);
      // "x," becomes the first value of the latent samples, which the reader refuses as a float.
      content.replace("<LatentSamples>", "<LatentSamples>x,");
    }
    // Assigning through the reference points the chosen one of data or modelFile at the bad copy,
    // while the other keeps its good file.
    broken = Out(bad == "data" ? "bad.svm" : "bad.xml");
    QFile out(broken);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(content);
    out.close();
    if (use) {
      UseMode();
      Set("EdModel", modelFile);
    }
    Set("EdSVMfile", data);
    Set("EdOut", Out("again"));
    QString shown;
    AnswerMessage(&shown);
    Click("BtOK");
    // The reader's lines, then the file and the line number of the refused entry.
    const QString expected = text + "\nFile: " + broken + where;
    QCOMPARE(shown, expected);
    const QStringList lines = expected.split('\n');
    // The same lines close the log, in the same order.
    QCOMPARE(LogSinceStart().mid(LogSinceStart().size() - lines.size()), lines);
  }

  void unknownModelTypeIsShownInTheErrorDialog() {
    const QString model = TrainModel("model");
    QFile file(model);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Only the Type attribute changes; the rest of the model stays as trained.
    QByteArray xml = file.readAll().replace("Type=\"BISHOP\"", "Type=\"CUBIST\"");
    file.close();
    QFile odd(Out("odd.xml"));
    QVERIFY(odd.open(QIODevice::WriteOnly));
    odd.write(xml);
    odd.close();
    StartLines = Log().size();
    UseMode();
    Set("EdModel", Out("odd.xml"));
    Set("EdOut", Out("proj"));
    QString text, title;
    AnswerMessage(&text, &title);
    Click("BtOK");
    QCOMPARE(text, QString("ERROR: GTM type not recognized"));
    QCOMPARE(title, QString("xQuillon"));
    const QStringList log = LogSinceStart();
    // The reason is logged without the "ERROR: " prefix shown in the dialog.
    QVERIFY(log.contains("GTM type not recognized"));
    QVERIFY(!log.contains(Success));
    // The model is refused after the computations have started, not while the fields are read.
    QVERIFY(log.contains("***********************BEGIN COMPUTATIONS**********************"));
  }

  void errorDialogKeepsTheLogOrEndsTheProgram() {
    // Ok comes first, because after Abort the window is gone for any later pass.
    for (auto button : {QMessageBox::Ok, QMessageBox::Abort}) {
      PrepareTraining(1);
      Set("EdSVMfile", Out("missing.svm"));
      QString text;
      AnswerMessage(&text, nullptr, button);
      Click("BtOK");
      // The dialog quotes the full path of the missing input.
      QCOMPARE(text, "Unable to open file \"" + Out("missing.svm") + "\"");
      // The options are logged before the file is opened, so the options header is there although
      // the run failed.
      QVERIFY(LogSinceStart().contains(
          "**************************YOUR OPTIONS*************************"));
      QVERIFY(!LogSinceStart().contains(Success));
      // Ok leaves the window shown; Abort ends the program and the window is hidden.
      QCOMPARE(Form->isVisible(), button == QMessageBox::Ok);
    }
  }

  void trainOnTheSampleThenProjectOnTheMap() {
    Set("EdSVMfile", Examples + "/nci200.svm");
    Set("EdOut", Out("nci200"));
    // 16 traits, against the start value of 1.
    Set("Edm", "16");
    Get<QComboBox>("CBPreprocess")->setCurrentIndex(1);
    Click("BtOK");
    QStringList log = LogSinceStart();
    QVERIFY(log.contains("Number of training instances: 200"));
    QCOMPARE(log.last(), QString(Success));
    QVERIFY(QFile::exists(Out("nci200.xml")));
    QVERIFY(QFile::exists(Out("nci200R.svm")));
    UseMode();
    Get<QCheckBox>("CBSaveInfo")->setChecked(true);
    Set("EdModel", Out("nci200.xml"));
    Set("EdOut", Out("nci200prj"));
    // Only the projection run's lines are checked from here on.
    StartLines = Log().size();
    Click("BtOK");
    log = LogSinceStart();
    QVERIFY(log.contains("Load model file: " + Out("nci200.xml")));
    QVERIFY(log.contains("Number of samples of the probability distribution: 400"));
    // Exactly one likelihood line for the projected data.
    QCOMPARE(log.filter("Likelyhood of projected data: ").size(), 1);
    QCOMPARE(log.last(), QString(Success));
    // With "Save full informations" ticked, the projection writes these six files after the base
    // name.
    for (const char* f : {"R.svm", "Prj.mat", "Z.mat", "Z3D.mat", "WPhi.mat", "PC123.mat"})
      QVERIFY2(QFile::exists(Out("nci200prj") + f), f);
  }

  // The multinomial model is trained by calling RunDriver directly, so the window's log holds only
  // the projection run.
  void useModelOnAMultinomialMap() {
    pardel::TRGtmOptions train;
    train.GtmType = pardel::MULTINOMIAL;
    train.InputFile = (Fixtures + "/counts.svm").toStdString();
    train.OutputBase = Out("mn").toStdString();
    train.SampleCount = 16;
    train.TraitCount = 4;
    // Its Add drops every line, so the training run writes nothing that could be checked.
    struct : pardel::TRunLog {
      void Add(const std::string&) override {}
    } quiet;
    pardel::RunDriver(train, quiet);
    UseMode();
    Get<QCheckBox>("CBSaveInfo")->setChecked(true);
    Set("EdSVMfile", Fixtures + "/counts.svm");
    Set("EdModel", Out("mn.xml"));
    Set("EdOut", Out("proj"));
    Click("BtOK");
    const QStringList log = LogSinceStart();
    QVERIFY(log.contains("Multinomial GTM"));
    QVERIFY(log.contains("batch multinomial"));
    QCOMPARE(log.last(), QString(Success));
    QVERIFY(QFile::exists(Out("projR.svm")));
    QVERIFY(QFile::exists(Out("projPrj.mat")));
    QVERIFY(!QFile::exists(Out("projZ.mat"))); // nothing more for a multinomial map
  }

  void okDuringARunIsIgnoredAndEndingWaits_data() {
    QTest::addColumn<bool>("quitButton");
    QTest::newRow("window closed") << false;
    QTest::newRow("Quit pressed") << true;
  }

  // quitButton picks how the window is asked to end during the run: Quit or closing the window.
  void okDuringARunIsIgnoredAndEndingWaits() {
    QFETCH(bool, quitButton);
    PrepareTraining(1);
    bool visibleDuringRun = false;
    // Fires while the run processes events after its first log lines.
    QTimer::singleShot(0, Form.get(), [&] {
      // A second OK during the run; the single "YOUR OPTIONS" line checked below shows it started
      // no run.
      Click("BtOK");
      if (quitButton)
        Click("BtQuit");
      else
        Form->close();
      // Read while the run is still going, right after the request to end.
      visibleDuringRun = Form->isVisible();
    });
    Click("BtOK");
    QVERIFY(visibleDuringRun); // the run went on
    const QStringList log = LogSinceStart();
    // The notice is logged once, though OK was pressed again during the run.
    QCOMPARE(log.filter("The window closes when the run ends.").size(), 1);
    QCOMPARE(log.filter("YOUR OPTIONS").size(), 1);
    QCOMPARE(log.filter(Success).size(), 1);
    // The window closes only after the run has logged its final line.
    QVERIFY(!Form->isVisible()); // closed once the run had finished
  }

  void inputDialogSetsTheOutputBase() {
    // Cancelled with an empty input: the output base becomes empty too.
    Set("EdOut", "kept?");
    // Escape cancels the dialog, so no file name comes back.
    WhenModal([](QWidget* m) { QTest::keyClick(m, Qt::Key_Escape); });
    Click("BtSVMfile");
    QCOMPARE(Get<QLineEdit>("EdOut")->text(), QString());
    // A file chosen: its full name, and the base name is it without extension.
    QString title;
    WhenModal([&](QWidget* m) {
      title = m->windowTitle();
      // The file-name field of Qt's own file dialog; it fails the test where the dialog has no
      // such field.
      auto* edit = m->findChild<QLineEdit*>("fileNameEdit");
      QVERIFY(edit);
      edit->setText(Fixtures + "/train.svm");
      QTest::keyClick(edit, Qt::Key_Return);
    });
    Click("BtSVMfile");
    // The dialog's title is in French.
    QCOMPARE(title, QString("Ouvrir un fichier SVM existant"));
    QCOMPARE(Get<QLineEdit>("EdSVMfile")->text(), Fixtures + "/train.svm");
    // The base is the chosen path without its ".svm".
    QCOMPARE(Get<QLineEdit>("EdOut")->text(), Fixtures + "/train");
  }

  // Each dialog opens in the folder of its field's file; with none, in that of the last choice.
  void dialogsOpenWhereTheFilesAre() {
    const QString chosen = Out("data.svm");
    QFile(Fixtures + "/train.svm").copy(chosen);
    Set("EdSVMfile", Fixtures + "/train.svm");
    // Returns the folder the dialog opened in; Choose, if given, is the file picked in it.
    auto opens = [this](const char* Button, const QString& Choose = {}) {
      QString folder;
      pardel::test::AnswerFileDialog(&folder, Choose);
      Click(Button);
      return folder;
    };
    // Opens in the folder of EdSVMfile's file; picking a file in the temporary folder also sets
    // the base from it.
    QCOMPARE(opens("BtSVMfile", chosen), QDir(Fixtures).absolutePath());
    QCOMPARE(Get<QLineEdit>("EdOut")->text(), Out("data"));
    // EdOut now points into the temporary folder, so that is where its dialog opens.
    QCOMPARE(opens("BtOut"), QDir(Dir->path()).absolutePath()); // where the base name points
    UseMode();
    // EdModel is empty, so its dialog opens where the last file was chosen.
    QCOMPARE(opens("BtModel"), QDir(Dir->path()).absolutePath()); // the last file chosen
    // A folder chosen for the output: the next dialog opens in it, not in its parent.
    const QString maps = Out("maps");
    QVERIFY(QDir().mkpath(maps));
    WhenModal([&](QWidget* m) {
      auto* dialog = qobject_cast<QFileDialog*>(m);
      // BtOut's dialog is in Directory mode, so accepting with a directory set and no file chosen
      // returns that folder.
      dialog->setDirectory(maps);
      static_cast<QDialog*>(dialog)->accept(); // "Choose" in the folder
    });
    Click("BtOut");
    QCOMPARE(Get<QLineEdit>("EdOut")->text(), maps);
    // EdModel is still empty, so the folder chosen last is used.
    QCOMPARE(opens("BtModel"), maps);
    QCOMPARE(opens("BtOut"), maps); // the folder its field names
  }

  void dialogsHaveTheirTitlesAndFilters() {
    UseMode();
    struct Dialog {
      const char* Button;
      QString Title;
      QStringList Filters;
      QFileDialog::FileMode Mode;
    };
    const Dialog dialogs[] = {
        {"BtSVMfile",
         "Ouvrir un fichier SVM existant",
         {"SVM (*.svm *.SVM)", "All (*)"},
         QFileDialog::ExistingFile},
        {"BtOut", "Choisir un nom de base", {}, QFileDialog::Directory},
        {"BtModel",
         "Choisir un fichier XML",
         {"Model (*.xml *.XML)", "All (*.*)"},
         QFileDialog::ExistingFile},
    };
    for (const Dialog& d : dialogs) {
      QString title;
      QStringList filters;
      // AnyFile is none of the expected modes, so a handler that never ran fails the comparison.
      QFileDialog::FileMode mode = QFileDialog::AnyFile;
      WhenModal([&](QWidget* m) {
        auto* dialog = qobject_cast<QFileDialog*>(m);
        QVERIFY(dialog);
        title = dialog->windowTitle();
        filters = dialog->nameFilters();
        mode = dialog->fileMode();
        // Cancelled, so no field is changed.
        dialog->reject();
      });
      Click(d.Button);
      QVERIFY(Form->findChildren<QFileDialog*>().isEmpty()); // none left watching a folder
      QCOMPARE(title, d.Title);
      if (!d.Filters.isEmpty()) QCOMPARE(filters, d.Filters);
      QCOMPARE(mode, d.Mode);
    }
    // EdModel stays empty after its dialog was cancelled.
    QCOMPARE(Get<QLineEdit>("EdModel")->text(), QString()); // cancelled: nothing chosen
  }
};

// Creates the Qt application and runs every test slot of TestXQuillon.
QTEST_MAIN(TestXQuillon)
#include "tst_uxQuillon.moc"
