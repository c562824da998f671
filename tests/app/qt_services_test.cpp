// The real dialogs and message boxes, answered by a timer in the user's place.
#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

#include "app/start_up.h"
#include "app_test_support.h"

namespace {

// Answers the modal dialog of type T in the user's place while it is open: the answer is given
// again at every tick until the dialog closes, as a loaded machine may still be filling it in.
template <class T>
class Answerer {
 public:
  // The 10 ms timer fires while the modal dialog's event loop runs, and the cast skips any other
  // modal widget, so the answer reaches only a dialog of type T.
  explicit Answerer(std::function<void(T&)> answer) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [answer] {
      if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) answer(*dialog);
    });
    timer_.start();
  }

 private:
  // Held by value, so the timer stops when the Answerer is destroyed; each block below scopes
  // which answer is active.
  QTimer timer_;
};

}  // namespace

class QtServicesTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { InitialiseApplication(); }

  void openDialogReturnsTheChoiceOrNothing() {
    QTemporaryDir folder;
    QtWindowServices services;
    OpenDialog settings;
    // The filter lists description and pattern pairs separated by '|'; index 2 must come back
    // unchanged after a choice.
    settings.Filter = QStringLiteral("Todos (*.*)|*.*|Dispositivos de MF (*.MF)|*.MF");
    settings.FilterIndex = 2;
    settings.InitialDir = folder.path();

    {
      Answerer<QFileDialog> cancel([](QFileDialog& dialog) { dialog.reject(); });
      QVERIFY(!services.ExecuteOpenDialog(nullptr, settings));
    }
    // A cancelled dialog leaves FileName empty.
    QVERIFY(settings.FileName.isEmpty());

    QString shownFolder;
    {
      Answerer<QFileDialog> choose([&](QFileDialog& dialog) {
        // The folder is recorded while the dialog is open, to check later that InitialDir was
        // honoured.
        shownFolder = dialog.directory().absolutePath();
        // Typed into the file-name field, as a user would.
        if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
          name->setText(QStringLiteral("ECF1.MF"));
        static_cast<QDialog&>(dialog).accept();
      });
      QVERIFY(services.ExecuteOpenDialog(nullptr, settings));
    }
    QCOMPARE(shownFolder, QDir(folder.path()).absolutePath());
    // The chosen name comes back as an absolute path with the platform's native separators.
    QCOMPARE(settings.FileName,
             QDir::toNativeSeparators(QDir(folder.path()).absoluteFilePath("ECF1.MF")));
    QCOMPARE(settings.FilterIndex, 2);
  }

  void folderBrowserReturnsTheNativePathOrNothing() {
    QTemporaryDir folder;
    QtWindowServices services;
    const vizod::BrowseRequest request =
        vizod::BuildBrowseRequest("Selecione a pasta", folder.path().toStdString(), true);

    {
      Answerer<QFileDialog> cancel([](QFileDialog& dialog) { dialog.reject(); });
      // Cancelling yields an empty string.
      QCOMPARE(services.BrowseForFolder(nullptr, request), std::string());
    }
    // Accepting without picking anything keeps the starting folder. Comparing through QDir ignores
    // differences in how the two paths are written.
    Answerer<QFileDialog> choose(
        [](QFileDialog& dialog) { static_cast<QDialog&>(dialog).accept(); });
    QCOMPARE(QDir(QString::fromStdString(services.BrowseForFolder(nullptr, request))),
             QDir(folder.path()));
  }

  // "Abrir pasta" opens the run's folder; "OK" only closes.
  void completionBoxOffersToOpenTheFolder() {
    // The override records the folder instead of opening it, so the test can count calls.
    struct Services : QtWindowServices {
      QStringList opened;
      void OpenFolder(const QString& folder) override { opened << folder; }
    } services;
    // The first pass answers "OK" and the second the folder button, so only one folder must be
    // recorded in the end.
    for (const bool open : {false, true}) {
      QStringList buttons;
      Answerer<QMessageBox> answer([&](QMessageBox& box) {
        // The list is rebuilt at each tick, because the answer may run more than once before the
        // box closes.
        buttons.clear();
        for (QAbstractButton* button : box.buttons()) buttons << button->text();
        // "OK" is the default choice; it is replaced only when this pass opens the folder.
        QAbstractButton* chosen = box.button(QMessageBox::Ok);
        for (QAbstractButton* button : box.buttons())
          if (open && button->text() == kOpenFolderButton) chosen = button;
        chosen->click();
      });
      services.ShowCompletion(nullptr, QStringLiteral("Error"), QStringLiteral("Gerado o arquivo"),
                              QMessageBox::Critical, QStringLiteral("/saida/rps"));
      QCOMPARE(buttons.size(), 2);
      QVERIFY(buttons.contains(kOpenFolderButton));
    }
    QCOMPARE(services.opened, QStringList{QStringLiteral("/saida/rps")});
  }

  // With a report offered, "Ver relatório" opens it, once: the next box has no such button.
  void completionBoxOffersToOpenTheReport() {
    struct Services : QtWindowServices {
      QStringList reports;
      // The override records the report path instead of opening it.
      void OpenReport(const QString& path) override { reports << path; }
    } services;
    const QString report = QStringLiteral("/saida/RELATORIO_1_20261101_20261130.html");
    QStringList buttons;
    Answerer<QMessageBox> answer([&](QMessageBox& box) {
      buttons.clear();
      QAbstractButton* chosen = box.button(QMessageBox::Ok);
      for (QAbstractButton* button : box.buttons()) {
        buttons << button->text();
        if (button->text() == kOpenReportButton) chosen = button;
      }
      chosen->click();
    });
    // The offer adds a third button to the next box only. Once that box is answered, the offer is
    // spent, so the following box has two buttons and the report is not opened again.
    services.OfferReport(report);
    services.ShowCompletion(nullptr, QStringLiteral("VIZOD-U"), QStringLiteral("Gerado o arquivo"),
                            QMessageBox::NoIcon, QStringLiteral("/saida"));
    QCOMPARE(buttons.size(), 3);
    QCOMPARE(services.reports, QStringList{report});
    services.ShowCompletion(nullptr, QStringLiteral("VIZOD-U"), QStringLiteral("Gerado o arquivo"),
                            QMessageBox::NoIcon, QStringLiteral("/saida"));
    QCOMPARE(buttons.size(), 2);
    QCOMPARE(services.reports, QStringList{report});
  }

  void messageBoxShowsCaptionTextIconAndOneButton() {
    QtWindowServices services;
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    int width = 0, captionWidth = 0;
    Answerer<QMessageBox> close([&](QMessageBox& box) {
      width = box.width();
      // The caption is measured in the box's own font while the box is shown, to compare it with
      // the box's width.
      captionWidth = CaptionWidth(box.windowTitle(), box.font());
      caption = box.windowTitle();
      text = box.text();
      icon = box.icon();
      buttons = static_cast<int>(box.buttons().size());
      box.button(QMessageBox::Ok)->click();
    });
    services.ShowMessage(nullptr, QStringLiteral("Error"), QStringLiteral("Período inválido!"),
                         QMessageBox::Critical);
    QCOMPARE(caption, QStringLiteral("Error"));
    QCOMPARE(text, QStringLiteral("Período inválido!"));
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(buttons, 1);

    // A caption longer than the text still fits the title bar.
    const QString title = QStringLiteral("VIZOD-U (Registro Provisório de Serviços NFS-e)");
    // A short text under a long caption checks that the box widens to fit its title rather than
    // its text.
    services.ShowMessage(nullptr, title, QStringLiteral("Erro: 25-"), QMessageBox::NoIcon);
    QCOMPARE(caption, title);
    QVERIFY2(width >= captionWidth, qPrintable(QString::number(width)));
  }
};

// Unlike the program-start test, this one needs a full application object, because real dialogs
// and message boxes are shown in this process.
QTEST_MAIN(QtServicesTest)
#include "qt_services_test.moc"
