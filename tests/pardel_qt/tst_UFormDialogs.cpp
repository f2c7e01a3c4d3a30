// The shared file dialogs: each opens in the folder of the file its field names, or of the last
// file chosen in any dialog.
#include "UFormDialogs.h"
#include "UWindowTest.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>
#include <memory>

using pardel::test::WhenModal;

namespace {

void Touch(const QString& Name) {
  QFile file(Name);
  QVERIFY(file.open(QIODevice::WriteOnly));
}

} // namespace

class TestFormDialogs : public QObject {
  Q_OBJECT

  QTemporaryDir root;
  QString chosenDir, fieldDir, chosen, named;

  // Chooses Name in a file dialog run from a field, as a user would; the folder it opened in goes
  // to Opened.
  static bool ChooseThrough(QLineEdit& Field, const QString& Name, QString* Opened = nullptr) {
    QWidget parent;
    pardel::test::AnswerFileDialog(Opened, Name);
    return pardel::ChooseFile(&parent, {"ODTest", {}, {}}, &Field);
  }

private slots:
  void initTestCase() {
    QVERIFY(root.isValid());
    chosenDir = root.filePath("chosen");
    fieldDir = root.filePath("field");
    QVERIFY(QDir().mkpath(chosenDir) && QDir().mkpath(fieldDir));
    chosen = chosenDir + "/a.svm";
    named = fieldDir + "/b.svm";
    Touch(chosen);
    Touch(named);
  }

  void startFolderBeforeAnyChoice() {
    // Nothing chosen yet: only the field's own folder counts.
    QCOMPARE(pardel::StartFolder(named), fieldDir);
    QCOMPARE(pardel::StartFolder(""), QString());
    QCOMPARE(pardel::StartFolder("GTM model file (.xml)"), QString());
  }

  void choosingAFileFillsTheFieldAndIsRemembered() {
    QLineEdit field;
    QVERIFY(ChooseThrough(field, chosen));
    QCOMPARE(field.text(), chosen);
    QLineEdit other;
    QVERIFY(!ChooseThrough(other, "")); // cancelled: the field keeps its text
    QCOMPARE(other.text(), QString());
  }

  // A dialog lives only while it is shown: one kept for later would go on watching its folder.
  void noDialogOutlivesItsChoice() {
    QWidget parent;
    QLineEdit field;
    for (const QString& choose : {chosen, QString()}) {
      int whileShown = 0;
      QString title;
      WhenModal([&](QWidget* m) {
        whileShown = int(parent.findChildren<QFileDialog*>().size());
        title = m->windowTitle();
        pardel::test::AnswerFileDialog(nullptr, choose);
      });
      pardel::ChooseFile(&parent, {"ODTest", "Choisir", "Text (*.txt)"}, &field);
      QCOMPARE(whileShown, 1);
      QCOMPARE(title, QString("Choisir"));
      QVERIFY(parent.findChildren<QFileDialog*>().isEmpty());
      QVERIFY(parent.findChildren<QObject*>().isEmpty());
    }
    QCOMPARE(field.text(), chosen);
  }

  // Listing a folder reads no file: the type shown comes from the name (reading the start of
  // each file held the dialog for seconds in a folder of thousands), and no folder is watched.
  void dialogsTellFileTypesByName() {
    QWidget parent;
    QLineEdit field;
    QString fileType, folderType;
    bool watching = true;
    auto look = [&](QWidget* m) {
      const auto* model = m->findChild<QFileSystemModel*>();
      QVERIFY(model != nullptr);
      fileType = model->iconProvider()->type(QFileInfo(chosen));
      folderType = model->iconProvider()->type(QFileInfo(chosenDir));
      watching = !model->testOption(QFileSystemModel::DontWatchForChanges);
      static_cast<QDialog*>(m)->reject();
    };
    WhenModal(look);
    QVERIFY(!pardel::ChooseFile(&parent, {"ODTest", {}, {}}, &field));
    QCOMPARE(fileType, QString("svm File"));
    QCOMPARE(folderType, QString("Folder"));
    QVERIFY(!watching);
    watching = true;
    WhenModal(look);
    QVERIFY(!pardel::ChooseFolder(&parent, "Choisir un nom de base", &field));
    QVERIFY(!watching);
  }

  void startFolder_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("folder");
    // The last choice above was chosen/a.svm.
    QTest::newRow("existing file") << named << fieldDir;
    QTest::newRow("existing folder") << fieldDir << fieldDir;
    QTest::newRow("new file in an existing folder") << fieldDir + "/new.svm" << fieldDir;
    QTest::newRow("empty field") << "" << chosenDir;
    QTest::newRow("hint text") << "File of 3D PCA coordinates of instances (.mat)" << chosenDir;
    QTest::newRow("folder that is gone") << root.filePath("gone/c.svm") << chosenDir;
  }

  void startFolder() {
    QFETCH(QString, field);
    QFETCH(QString, folder);
    QCOMPARE(pardel::StartFolder(field), folder);
  }

  void dialogOpensInTheStartFolder() {
    QLineEdit field;
    field.setText(named);
    QString opened;
    QVERIFY(!ChooseThrough(field, "", &opened));
    QCOMPARE(opened, fieldDir);
    field.clear();
    QVERIFY(!ChooseThrough(field, "", &opened));
    QCOMPARE(opened, chosenDir);
  }

  void folderDialogOpensInTheStartFolderAndRemembers() {
    QWidget parent;
    QLineEdit field;
    field.setText(fieldDir + "/run"); // a base name in the field's folder
    QString opened;
    WhenModal([&](QWidget* m) {
      auto* d = qobject_cast<QFileDialog*>(m);
      opened = d->directory().absolutePath();
      d->setDirectory(chosenDir);
      static_cast<QDialog*>(d)->accept(); // "Choose" in the folder
    });
    QVERIFY(pardel::ChooseFolder(&parent, "Choisir un nom de base", &field));
    QCOMPARE(opened, fieldDir);
    QCOMPARE(field.text(), chosenDir);
    // The folder chosen, not the one holding it, is where the next dialog opens.
    QCOMPARE(pardel::StartFolder(""), chosenDir);
    QLineEdit empty;
    QVERIFY(!ChooseThrough(empty, "", &opened));
    QCOMPARE(opened, chosenDir);
  }

  // A form designed larger than the screen starts within it, title bar included; one that
  // fits keeps its size, and none goes below its smallest size.
  void formsStartOnTheScreen() {
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    const int titleBar = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const QSize room(free.width(), free.height() - titleBar);
    const QSize larger = free.size() + QSize(200, 200);
    const struct {
      QSize Design, Smallest, Shown;
    } cases[] = {
        {larger, QSize(300, 200), room},
        {QSize(400, 300), QSize(300, 200), QSize(400, 300)},
        {larger, free.size() + QSize(100, 100), free.size() + QSize(100, 100)},
    };
    for (const auto& c : cases) {
      QWidget form;
      auto* layout = new QVBoxLayout(&form);
      layout->setContentsMargins(0, 0, 0, 0);
      auto* body = new QWidget;
      body->setMinimumSize(c.Smallest);
      layout->addWidget(body);
      form.setGeometry(QRect(free.topLeft() + QPoint(387, 32), c.Design));
      pardel::ShowOnScreen(form);
      QVERIFY(form.isVisible());
      QCOMPARE(form.size(), c.Shown);
      if (c.Shown.width() <= room.width() && c.Shown.height() <= room.height())
        QVERIFY(free.contains(QRect(form.pos(), form.size() + QSize(0, titleBar))));
    }
  }
};

QTEST_MAIN(TestFormDialogs)
#include "tst_UFormDialogs.moc"
