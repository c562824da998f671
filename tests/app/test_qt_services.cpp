// The real dialogs and message boxes, answered by a timer in the user's place.
#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QTimer>

#include "app/start_up.h"
#include "app_test_support.h"

namespace {

// Runs `answer` on the modal dialog of type T as soon as it is open.
template <class T>
void AnswerWhenOpen(std::function<void(T&)> answer) {
  // The timer has no parent. It deletes itself with deleteLater once it finds the dialog.
  auto* timer = new QTimer;
  // The dialog opens inside a blocking call made after this function returns, so the timer polls
  // every 10 ms from within that dialog's event loop.
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, answer] {
    // qobject_cast gives null while no modal widget of type T is open, so polling goes on.
    if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
      // Stopped before `answer` runs, so the timer cannot fire again while the dialog is closing.
      timer->stop();
      timer->deleteLater();
      answer(*dialog);
    }
  });
  timer->start();
}

}  // namespace

class QtServicesTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { InitialiseApplication(); }

  void openDialogReturnsTheChoiceOrNothing() {
    QTemporaryDir folder;
    QtWindowServices services;
    TOpenDialog settings;
    settings.Filter = QStringLiteral("Todos (*.*)|*.*|Dispositivos de MF (*.MF)|*.MF");
    settings.FilterIndex = 2;
    settings.InitialDir = folder.path();

    AnswerWhenOpen<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
    QVERIFY(!services.ExecuteOpenDialog(nullptr, settings));
    // A rejected dialog returns false and leaves FileName empty.
    QVERIFY(settings.FileName.isEmpty());

    QString shownFolder;
    AnswerWhenOpen<QFileDialog>([&](QFileDialog& dialog) {
      shownFolder = dialog.directory().absolutePath();
      dialog.selectFile(QStringLiteral("ECF1.MF"));
      static_cast<QDialog&>(dialog).accept();
    });
    QVERIFY(services.ExecuteOpenDialog(nullptr, settings));
    QCOMPARE(shownFolder, QDir(folder.path()).absolutePath());
    // The chosen name comes back as an absolute path in native separators.
    QCOMPARE(settings.FileName,
             QDir::toNativeSeparators(QDir(folder.path()).absoluteFilePath("ECF1.MF")));
    QCOMPARE(settings.FilterIndex, 2);
  }

  void folderBrowserReturnsTheNativePathOrNothing() {
    QTemporaryDir folder;
    QtWindowServices services;
    const vizod::BrowseRequest request =
        vizod::BuildBrowseRequest("Selecione a pasta", folder.path().toStdString(), true);

    AnswerWhenOpen<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
    // A rejected browser returns an empty string.
    QCOMPARE(services.BrowseForFolder(nullptr, request), std::string());

    AnswerWhenOpen<QFileDialog>(
        [](QFileDialog& dialog) { static_cast<QDialog&>(dialog).accept(); });
    // Accepting with no selection returns the initial folder. Wrapping both sides in QDir lets
    // them match even when the separators differ.
    QCOMPARE(QDir(QString::fromStdString(services.BrowseForFolder(nullptr, request))),
             QDir(folder.path()));
  }

  void messageBoxShowsCaptionTextIconAndOneButton() {
    QtWindowServices services;
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    AnswerWhenOpen<QMessageBox>([&](QMessageBox& box) {
      caption = box.windowTitle();
      text = box.text();
      icon = box.icon();
      buttons = static_cast<int>(box.buttons().size());
      // Clicking the only button closes the box, which lets ShowMessage return.
      box.button(QMessageBox::Ok)->click();
    });
    services.ShowMessage(nullptr, QStringLiteral("Error"), QStringLiteral("Período inválido!"),
                         QMessageBox::Critical);
    QCOMPARE(caption, QStringLiteral("Error"));
    QCOMPARE(text, QStringLiteral("Período inválido!"));
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(buttons, 1);
  }
};

QTEST_MAIN(QtServicesTest)
#include "test_qt_services.moc"
