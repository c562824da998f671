// The Qt folder browser, driven through its own controls as a user would.
#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include "app/folder_dialog.h"
#include "app/start_up.h"
#include "app_test_support.h"

namespace {

// The user's steps, one for each modal window that comes up in turn: a step gives true when the
// window on top was the one it meant and it acted on it.
class Script {
 public:
  using Step = std::function<bool(QWidget&)>;
  explicit Script(std::vector<Step> steps) : steps_(std::move(steps)) {
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal && next_ < steps_.size() && steps_[next_](*modal)) ++next_;
    });
    timer_.start();
  }

 private:
  std::vector<Step> steps_;
  std::size_t next_ = 0;
  QTimer timer_;
};

// Clears the folder field, types `text` key by key and presses Enter; `shown` receives what the
// field holds just before Enter.
Script::Step TypeAndEnter(QString text, QString* shown = nullptr) {
  return [text, shown](QWidget& modal) {
    auto* dialog = qobject_cast<QFileDialog*>(&modal);
    auto* field = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
    if (!field) return false;
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
    if (shown) *shown = field->text();
    // From the event loop: a warning that Enter brings up then opens after this tick, and the
    // next tick can answer it.
    QTimer::singleShot(0, field, [field] { QTest::keyClick(field, Qt::Key_Return); });
    return true;
  };
}

Script::Step ConfirmWarning(QString* text) {
  return [text](QWidget& modal) {
    auto* box = qobject_cast<QMessageBox*>(&modal);
    if (!box) return false;
    *text = box->text();
    box->buttons().constFirst()->click();
    return true;
  };
}

}  // namespace

class FolderDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { InitialiseApplication(); }

  // A missing folder is refused and the dialog stays open; the good folder typed next is the
  // answer, exactly, and the field holds what was typed.
  void aMissingFolderThenAGoodOneGivesTheGoodOne() {
    // ASCII only: the keys are typed one by one.
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/vizod-folder-XXXXXX"));
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("good")));
    const QString missing = root.path() + QStringLiteral("/missing");
    const QString good = root.path() + QStringLiteral("/good");
    QString warning, typedMissing, typedGood;
    Script script({TypeAndEnter(missing, &typedMissing), ConfirmWarning(&warning),
                   TypeAndEnter(good, &typedGood)});

    QtFolderBrowser browser(nullptr);
    const std::string chosen =
        browser.Browse(vizod::BuildBrowseRequest("Selecione", root.path().toStdString(), true));

    QCOMPARE(warning, FolderNotFoundMessage(missing));
    QCOMPARE(typedMissing, missing);
    QCOMPARE(typedGood, good);
    QCOMPARE(QString::fromLocal8Bit(chosen), good);
  }

  void typedTextResolvesToAnExistingFolderOrNothing() {
    QTemporaryDir root;
    const QString shown = QDir(root.path()).absolutePath();
    QVERIFY(QDir(shown).mkpath(QStringLiteral("good/inner")));
    QVERIFY(WriteBytes(shown + QStringLiteral("/file.txt"), "x"));
    const struct {
      QString typed;
      QString folder;  // empty: refused
    } cases[] = {
        {QString(), shown},
        {QStringLiteral("good"), shown + QStringLiteral("/good")},
        {shown + QStringLiteral("/good/inner/"), shown + QStringLiteral("/good/inner")},
        {QStringLiteral("good/inner/.."), shown + QStringLiteral("/good")},
        {QStringLiteral("missing"), QString()},
        {QStringLiteral("file.txt"), QString()},
        // What Qt's own selection once wrote over a typed path.
        {QStringLiteral("\"/\" \"tmp\"/good"), QString()},
    };
    for (const auto& c : cases) {
      QCOMPARE(ResolveTypedFolder(c.typed, shown), c.folder);
    }
  }
};

QTEST_MAIN(FolderDialogTest)
#include "folder_dialog_test.moc"
