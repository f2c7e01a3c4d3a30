// The viewer's window driven offscreen on a small map: its first state, browsing the records,
// colouring by a field, the chart's clicks and crosshair, the layout at every size and the
// file dialogs.
#include "SelvaneWindowTest.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTemporaryDir>

using pardel::RBubble;
using namespace pardel::test;

class TestSelvaneBrowsing : public QObject, TSelvaneWindow {
  Q_OBJECT

private slots:
  void init() { OpenForm(); }
  void cleanup() { form.reset(); }

  void startsWithTheBannerAndNothingEnabled() {
    QCOMPARE(form->windowTitle(), QString("Pardel/Selvane"));
    QCOMPARE(form->size(), QSize(1025, 788));
    QCOMPARE(Get<QPlainTextEdit>("MmLog")->toPlainText(),
             QString(30, '%') + "\n\nPardel/Selvane\n\n" + QString(30, '%'));
    for (const char* item :
         {"CGPlotsTraits", "CGPlotsSamples", "CGPlotsProjections", "CGPlotsResponsibilities"})
      QVERIFY(!Get<QCheckBox>(item)->isEnabled());
    QVERIFY(!Get<QPushButton>("BitBtnFirst")->isVisible());
    QVERIFY(!Get<QLabel>("LblMolRec")->isVisible());
    QCOMPARE(Get<QComboBox>("CBProp")->currentText(), QString("SDF Field"));
  }

  void navigatesTheRecords() {
    LoadMap();
    const QImage first = form->MoleculeImage();
    auto click = [&](const char* button) {
      QTest::mouseClick(Get<QPushButton>(button), Qt::LeftButton);
    };
    click("BitBtnLeft");
    QCOMPARE(form->CurrentRecord(), 0);
    click("BitBtnRight");
    QCOMPARE(form->CurrentRecord(), 1);
    QCOMPARE(Get<QLineEdit>("MaskEditGoto")->text(), QString("2"));
    QVERIFY(form->MoleculeImage() != first);
    QCOMPARE(form->Source("Current molecule")[0].X, 0.0);
    click("BitBtnLast");
    QCOMPARE(form->CurrentRecord(), 2);
    click("BitBtnRight");
    QCOMPARE(form->CurrentRecord(), 2);
    QCOMPARE(form->Source("Nodes")[8].Radius, 1.0 / 3); // record 3: all on node 9
    click("BitBtnFirst");
    QCOMPARE(form->CurrentRecord(), 0);
    QCOMPARE(form->MoleculeImage(), first);
    auto* edit = Get<QLineEdit>("MaskEditGoto");
    for (const char* text : {"0", "4"}) {
      edit->setText(text);
      click("BitBtnGoTo");
      QCOMPARE(form->CurrentRecord(), 0);
    }
    edit->setText("3");
    click("BitBtnGoTo");
    QCOMPARE(form->CurrentRecord(), 2);
    QCOMPARE(edit->text(), QString("3"));
    QCOMPARE(Label(), QString("Looking at Record: 3 -|- "));
  }

  void coloursProjectionsByAField() {
    Get<QSlider>("TBSize")->setValue(5); // bubbles large enough to look at
    LoadMap();
    Check("CGPlotsProjections");
    ChooseField("ID"); // B, a, C
    const std::vector<RBubble>& mols = form->Source("Projections");
    QCOMPARE(mols[0].Color, pardel::clGray);
    QCOMPARE(mols[1].Color, pardel::clBlack);
    QCOMPARE(mols[2].Color, pardel::clWhite);
    QCOMPARE(PixelAt(0.0, -0.5), QColor(Qt::black)); // what the user sees follows
    QCOMPARE(PixelAt(1.0, 1.0), QColor(Qt::white));
    QCOMPARE(PixelAt(-0.6, -0.8), QColor(128, 128, 128)); // inside the current one's ring
    QCOMPARE(Label(), QString("Looking at Record: 1 -|- B"));
    for (const RBubble& node : form->Source("Nodes")) QCOMPARE(node.Color, pardel::clGray);
    ChooseField("NOTE"); // only in record 3
    QCOMPARE(mols[0].Color, pardel::clCream);
    QCOMPARE(mols[2].Color, pardel::clBlack);
    ClickOK(); // reloaded projections come back black
    QCOMPARE(form->Source("Projections")[0].Color, pardel::clBlack);
  }

  void checkGroupTogglesTheSeries() {
    LoadMap();
    const struct {
      const char* item;
      QStringList series;
    } items[] = {{"CGPlotsTraits", {"Traits"}},
                 {"CGPlotsSamples", {"Responsibilities"}},
                 {"CGPlotsProjections", {"Projections", "Current molecule"}},
                 {"CGPlotsResponsibilities", {"Nodes"}}};
    for (const auto& i : items) {
      for (const QString& s : i.series) QVERIFY(!Series(s)->visible());
      Check(i.item);
      for (const QString& s : i.series) QVERIFY2(Series(s)->visible(), qPrintable(s));
    }
    ClickOK(); // "OK" leaves the series as they are
    QVERIFY(Series("Traits")->visible());
    Check("CGPlotsProjections");
    QVERIFY(!Series("Projections")->visible());
    QVERIFY(!Series("Current molecule")->visible());
    QVERIFY(Series("Nodes")->visible());
  }

  void chartClickSelectsAProjectionWhileShown() {
    LoadMap();
    Check("CGPlotsResponsibilities");
    ClickPoint(1.0, 1.0); // projection 3 hides under node 9, but projections are not shown
    QCOMPARE(form->CurrentRecord(), 0);
    Check("CGPlotsProjections");
    ClickPoint(0.0, -0.5);
    QCOMPARE(form->CurrentRecord(), 1);
    QCOMPARE(Get<QLineEdit>("MaskEditGoto")->text(), QString("2"));
    ClickPoint(1.0, 1.0);
    QCOMPARE(form->CurrentRecord(), 2);
    ClickPoint(-1.0, 0.0); // a node, not a molecule
    QCOMPARE(form->CurrentRecord(), 2);
  }

  // After a load is refused before it shows a record of its own, nothing of the set browsed
  // before can be drawn again: the record buttons stay in view, disabled, the field box holds
  // no field of the earlier file, and a click where its points were selects nothing. Nothing
  // says anything after the refusal, until a load shows records again.
  void aRefusedLoadLeavesNothingToBrowse_data() {
    QTest::addColumn<QString>("r");   // "good", or "cut": cut short inside its last pair
    QTest::addColumn<QString>("sdf"); // "other" (a copy of the SDF), "mistyped" or none
    QTest::newRow("responsibilities cut short") << "cut"
                                                << "other";
    QTest::newRow("a mistyped SDF file") << "good"
                                         << "mistyped";
    QTest::newRow("responsibilities cut short, no SDF file named") << "cut"
                                                                   << "";
  }

  void aRefusedLoadLeavesNothingToBrowse() {
    QFETCH(QString, r);
    QFETCH(QString, sdf);
    QTemporaryDir dir;
    const QString cutR = dir.filePath("cutR.svm"), other = dir.filePath("other.sdf");
    WriteFile(cutR, "-1 1:1 9:0\n? 2:0.5 9:");
    WriteFile(other, ReadFile(ThreeRecords));
    const QString named = sdf == "other"      ? other
                          : sdf == "mistyped" ? dir.filePath("mistyped.sdf")
                                              : QString();
    LoadMap();
    Check("CGPlotsProjections");
    Check("CGPlotsResponsibilities");
    QTest::mouseClick(Get<QPushButton>("BitBtnLast"), Qt::LeftButton);
    ChooseField("ID");
    QCOMPARE(Label(), QString("Looking at Record: 3 -|- C"));

    SetFiles(Map + ".xml", Map + "Prj.mat", r == "cut" ? cutR : Map + "R.svm", named);
    QString refusal;
    AnswerError(refusal);
    ClickOK();
    QVERIFY(refusal.contains(r == "cut" ? cutR : named));

    QString later;
    AnswerError(later, 1500);
    for (QWidget* w : Navigation()) {
      QVERIFY2(w->isVisible(), qPrintable(w->objectName()));
      QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    }
    for (const char* button :
         {"BitBtnFirst", "BitBtnLeft", "BitBtnGoTo", "BitBtnRight", "BitBtnLast"})
      QTest::mouseClick(Get<QPushButton>(button), Qt::LeftButton);
    auto* field = Get<QComboBox>("CBProp");
    QCOMPARE(field->count(), 0);
    field->lineEdit()->clear();
    QTest::keyClicks(field->lineEdit(), "ID");
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    for (const QPointF& point : {QPointF(-0.6, -0.8), QPointF(0.0, -0.5), QPointF(1.0, 1.0)})
      ClickPoint(point.x(), point.y());
    QTest::qWait(1600);
    QVERIFY2(later.isEmpty(), qPrintable(later));
    QVERIFY(Get<QPlainTextEdit>("MmLog")->toPlainText().endsWith(refusal));
    QCOMPARE(form->CurrentRecord(), -1);
    QCOMPARE(InkPixels(form->MoleculeImage()), 0);
    QCOMPARE(Label(), QString());
    QCOMPARE(Get<QLineEdit>("MaskEditGoto")->text(), QString());
    QVERIFY(form->Source("Current molecule").empty());
    QVERIFY(form->Source("Nodes").empty());

    LoadMap(); // a load that shows its records gives the buttons back
    for (QWidget* w : Navigation()) QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
    QTest::mouseClick(Get<QPushButton>("BitBtnRight"), Qt::LeftButton);
    QCOMPARE(Label(), QString("Looking at Record: 2 -|- "));
  }

  void crosshairFollowsTheMouseOverShownProjections() {
    LoadMap();
    QCustomPlot* chart = Get<QCustomPlot>("ChGTMLatent");
    auto crosshair = [&] {
      int shown = 0;
      for (int i = 0; i < chart->itemCount(); ++i) shown += chart->item(i)->visible();
      return shown;
    };
    auto moveTo = [&](double X, double Y) {
      const QPointF at(chart->xAxis->coordToPixel(X), chart->yAxis->coordToPixel(Y));
      QMouseEvent move(QEvent::MouseMove, at, chart->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                       Qt::NoModifier);
      QApplication::sendEvent(chart, &move);
    };
    moveTo(0.0, -0.5);
    QCOMPARE(crosshair(), 0); // the tool is off until "Projections" is shown
    Check("CGPlotsProjections");
    moveTo(0.0, -0.5);
    QCOMPARE(crosshair(), 2);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(chart, &leave);
    QCOMPARE(crosshair(), 0);
    moveTo(0.0, -0.5);
    Check("CGPlotsProjections");
    QCOMPARE(crosshair(), 0);
  }

  // Every control in the window, none over another, from the default size down to a laptop
  // screen and 800 x 600.
  void everyControlFitsTheWindow_data() { pardel::test::AddScreenSizes(QSize(1025, 788)); }

  void everyControlFitsTheWindow() {
    QFETCH(QSize, size);
    LoadMap(); // the record navigation shows
    form->resize(size);
    QCOMPARE(form->size(), size); // no smallest size holds the window larger
    const QList<QWidget*> shown = pardel::test::ShownControls(*form);
    QVERIFY(shown.size() >= 27);
    QCOMPARE(pardel::test::LayoutFault(*form, shown), QString());
  }

  // The chart takes what the window gives, with one scale on both axes at every size; the
  // molecule stays whole.
  void chartFollowsTheWindow() {
    LoadMap();
    Check("CGPlotsSamples");
    QCustomPlot* chart = Get<QCustomPlot>("ChGTMLatent");
    auto scales = [chart] {
      return std::pair(chart->xAxis->coordToPixel(1) - chart->xAxis->coordToPixel(0),
                       chart->yAxis->coordToPixel(0) - chart->yAxis->coordToPixel(1));
    };
    const QSize start = chart->size();
    QCOMPARE(start, QSize(566, 550));
    form->resize(1366, 768);
    QCOMPARE(chart->size(), start + QSize(1366 - 1025, 768 - 788));
    form->resize(800, 600);
    QVERIFY(chart->width() < start.width() && chart->height() < start.height());
    for (QSize size : {QSize(1366, 768), QSize(800, 600), QSize(1025, 788)}) {
      form->resize(size);
      const auto [x, y] = scales();
      QVERIFY2(std::abs(x - y) < 0.01 * x, qPrintable(QString("%1 against %2").arg(x).arg(y)));
      // Every node of the map is inside the plot area.
      for (const RBubble& b : form->Source("Responsibilities"))
        QVERIFY(chart->axisRect()->rect().contains(QPoint(
            qRound(chart->xAxis->coordToPixel(b.X)), qRound(chart->yAxis->coordToPixel(b.Y)))));
    }
    QCOMPARE(form->MoleculeImage().size(), QSize(422, 400)); // the designed size again
  }

  // Every bubble of the shown series is whole inside the frame, for every record and at every
  // size, nodes at the map's edge included; the axes keep one scale.
  void bubblesAreWholeInTheFrame() {
    LoadMap();
    Get<QSlider>("TBSize")->setValue(5);
    ClickOK(); // the largest projection bubbles
    for (const char* item : {"CGPlotsSamples", "CGPlotsProjections", "CGPlotsResponsibilities"})
      Check(item);
    QCustomPlot* chart = Get<QCustomPlot>("ChGTMLatent");
    for (QSize size : {QSize(1025, 788), QSize(1366, 768), QSize(800, 600)}) {
      form->resize(size);
      const QRectF frame = chart->axisRect()->rect();
      for (const char* button : {"BitBtnFirst", "BitBtnRight", "BitBtnLast"}) {
        QTest::mouseClick(Get<QPushButton>(button), Qt::LeftButton);
        for (const char* title : {"Responsibilities", "Projections", "Nodes"})
          for (const RBubble& b : form->Source(title)) {
            if (!(b.Radius > 0)) continue; // not drawn
            const double cx = chart->xAxis->coordToPixel(b.X);
            const double cy = chart->yAxis->coordToPixel(b.Y);
            const double r = chart->xAxis->coordToPixel(b.X + b.Radius) - cx;
            QVERIFY2(std::abs(r - (cy - chart->yAxis->coordToPixel(b.Y + b.Radius))) < 0.01 * r,
                     "one scale on both axes");
            const QRectF circle(cx - r, cy - r, 2 * r, 2 * r);
            QVERIFY2(frame.contains(circle),
                     qPrintable(QString("%1 bubble at %2, %3 of radius %4 beyond %5 x %6")
                                    .arg(title)
                                    .arg(b.X)
                                    .arg(b.Y)
                                    .arg(b.Radius)
                                    .arg(frame.width())
                                    .arg(frame.height())));
          }
      }
    }
  }

  // The molecule is drawn at the size it is shown at: a small window shows a smaller drawing
  // whose atom labels are as high as in a large one, not a drawing scaled down.
  void moleculeIsDrawnAtTheSizeShown() {
    LoadMap(); // record 1, ethanol: one red O
    QWidget* image = Get<QWidget>("ImageMol");
    auto labelHeight = [image] {
      const QImage shown = image->grab().toImage();
      int top = shown.height(), bottom = -1;
      for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
          const QColor c = shown.pixelColor(x, y);
          if (c.red() > 200 && c.green() < 120 && c.blue() < 120)
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
      return bottom - top + 1;
    };
    form->resize(1366, 768);
    const QSize large = image->size();
    const int high = labelHeight();
    QVERIFY2(high >= 7, qPrintable(QString::number(high)));
    form->resize(800, 600);
    QVERIFY(image->height() < large.height());
    QVERIFY2(
        std::abs(labelHeight() - high) <= 1,
        qPrintable(
            QString("%1 px high at 800 x 600, %2 px at 1366 x 768").arg(labelHeight()).arg(high)));
    QCOMPARE(form->MoleculeImage().size(), image->size());
  }

  // A field name longer than the box: the open list shows it whole, the box its start up to a
  // whole letter and "…", the moment it is chosen as well as later.
  void longFieldNameShowsItsStart() {
    QTemporaryDir dir;
    const QString longName = "b_mmffld_Minimized_Energy_Converged-OPLS_2005";
    const QString text =
        QString::fromStdString(ReadFile(ThreeRecords)).replace("<ACTIVITY>", "<" + longName + ">");
    const QString sdf = dir.filePath("long.sdf");
    WriteFile(sdf, text.toStdString());
    SetFiles(Map + ".xml", Map + "Prj.mat", Map + "R.svm", sdf);
    ClickOK();
    auto* combo = Get<QComboBox>("CBProp");
    QVERIFY(combo->findText(longName) >= 0);
    combo->showPopup();
    QAbstractItemView* list = combo->view();
    QVERIFY(list->isVisible());
    QVERIFY2(
        list->viewport()->width() >= list->sizeHintForColumn(0),
        qPrintable(
            QString("%1 for %2").arg(list->viewport()->width()).arg(list->sizeHintForColumn(0))));
    combo->hidePopup();
    // Chosen while the box has the focus, as a choice from its list leaves it.
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QLineEdit* shown = combo->lineEdit();
    shown->setFocus();
    ChooseField(longName);
    QVERIFY(shown->hasFocus());
    QCOMPARE(shown->text(), longName);
    QVERIFY(shown->fontMetrics().horizontalAdvance(longName) > shown->width()); // cut somewhere
    const QImage chosen = shown->grab().toImage();
    shown->clearFocus();
    const QImage closed = shown->grab().toImage();
    // Both show what the edit shows for the name up to a whole letter and "…".
    const QString elided =
        shown->fontMetrics().elidedText(longName, Qt::ElideRight, shown->width() - 4);
    QVERIFY(elided.endsWith(QChar(0x2026)) && elided.size() > 10);
    shown->setText(elided);
    const QImage expected = shown->grab().toImage();
    QCOMPARE(chosen, expected);
    QCOMPARE(closed, expected);
    // Typed in, the edit shows its whole text again, from its cursor.
    shown->setText(longName);
    shown->setFocus();
    QTest::keyClick(shown, Qt::Key_End);
    QTest::keyClicks(shown, "x");
    QCOMPARE(shown->text(), longName + "x");
    const QImage typed = shown->grab().toImage();
    QVERIFY(typed != expected);
    // The text shown ends where the name ends: the cursor is at the far right.
    const QRect cursor = shown->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    QVERIFY2(cursor.right() > shown->width() / 2,
             qPrintable(QString("text cursor at x = %1").arg(cursor.right())));
  }

  // Each dialog opens in the folder of its field's file; with none, in that of the last choice.
  void dialogsOpenWhereTheFilesAre() {
    auto opens = [this](const char* Button, const QString& Choose = {}) {
      QString folder;
      AnswerFileDialog(&folder, Choose);
      QTest::mouseClick(Get<QPushButton>(Button), Qt::LeftButton);
      return folder;
    };
    const QString mapFolder = QFileInfo(Map).absolutePath();
    const QString fixtures = QFileInfo(ThreeRecords).absolutePath();
    SetFiles("", Map + "Prj.mat", "", "");
    QCOMPARE(opens("BtPrj"), mapFolder);
    opens("BtSDF", ThreeRecords);
    QCOMPARE(Get<QLineEdit>("EdtSDF")->text(), ThreeRecords);
    QCOMPARE(opens("BtR"), fixtures); // the last file chosen
    QCOMPARE(opens("BtXML"), fixtures);
    QCOMPARE(opens("BtPrj"), mapFolder); // its own file still first
  }

  void dialogsFillTheEditsAndGuessNames() {
    const struct {
      const char *button, *dialog;
      QStringList filters;
    } dialogs[] = {{"BtXML", "ODXML", {"XML (*.xml)", "All (*)"}},
                   {"BtPrj", "ODPrj", {"MAT (*.mat *.MAT)", "All (*)"}},
                   {"BtR", "ODR", {"SVM (*.svm *.SVM)", "All (*)"}},
                   {"BtSDF", "ODSDF", {"SDF (*.sdf *.SDF)", "All (*)"}}};
    for (const auto& d : dialogs) {
      QString name;
      QStringList filters;
      pardel::test::WhenModal([&](QWidget* m) {
        auto* dialog = qobject_cast<QFileDialog*>(m);
        name = dialog->objectName();
        filters = dialog->nameFilters();
        dialog->reject();
      });
      QTest::mouseClick(Get<QPushButton>(d.button), Qt::LeftButton);
      QCOMPARE(name, QString(d.dialog));
      QCOMPARE(filters, d.filters);
      // Gone once closed: a dialog kept for later would go on watching its folder.
      QVERIFY(form->findChildren<QFileDialog*>().isEmpty());
    }
    AnswerFileDialog(nullptr, Map + ".xml");
    QTest::mouseClick(Get<QPushButton>("BtXML"), Qt::LeftButton);
    QCOMPARE(Get<QLineEdit>("EdtXML")->text(), Map + ".xml");
    QCOMPARE(Get<QLineEdit>("EdtR")->text(), Map + "R.svm");
    QCOMPARE(Get<QLineEdit>("EdtPrj")->text(), Map + "Prj.mat");
    QVERIFY(Get<QLineEdit>("EdtSDF")->text().isEmpty()); // never guessed
  }
};

int main(int argc, char** argv) {
  return RunWindowTest<TestSelvaneBrowsing>(argc, argv);
}

#include "tst_SelvaneBrowsing.moc"
