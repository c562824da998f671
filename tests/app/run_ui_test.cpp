/*
 * Checks that QtRunUi turns each kind of message and the folder choice into calls on
 * RecordingServices, which records them instead of opening any window. Each slot builds its own
 * RecordingServices and QtRunUi, makes the calls, then compares what was recorded in call order.
 * The folder test then hands the recorded BrowseRequest to ConfigureFolderDialog and inspects the
 * QFileDialog it sets up. This ties the request that SelectFolder builds to what the Qt browser
 * shows.
 */
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>

#include "app/folder_dialog.h"
#include "app/qt_run_ui.h"
#include "app/start_up.h"
#include "app_test_support.h"

class RunUiTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs once, before any test slot builds a QtRunUi.
  void initTestCase() { InitialiseApplication(); }

  void messagesCarryTheirCaptionAndIcon() {
    RecordingServices services;
    QtRunUi ui(services, nullptr);
    ui.ShowError("Período inválido!");
    ui.ShowPlain("Gerado o arquivo /x/RPS_1.TXT");
    // The flag picks the icon: true gives Critical and false gives NoIcon, both under the same
    // caption.
    ui.ShowDetection("ECF não detectado, verifique a impressora!", true);
    ui.ShowDetection("ECF detectado!", false);

    // Listed in call order, because the loop below compares recorded message i with entry i.
    const std::vector<std::tuple<QString, QString, QMessageBox::Icon>> expected = {
        {"Erro", "Período inválido!", QMessageBox::Critical},
        {kApplicationTitle, "Gerado o arquivo /x/RPS_1.TXT", QMessageBox::NoIcon},
        {"Detecção Automática", "ECF não detectado, verifique a impressora!",
         QMessageBox::Critical},
        {"Detecção Automática", "ECF detectado!", QMessageBox::NoIcon}};
    // A QCOMPARE that fails returns from the slot, so the loop never indexes past a short list.
    QCOMPARE(services.messages.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      QCOMPARE(services.messages[i].caption, std::get<0>(expected[i]));
      QCOMPARE(services.messages[i].text, std::get<1>(expected[i]));
      QCOMPARE(services.messages[i].icon, std::get<2>(expected[i]));
    }
  }

  // Captioned as done or as calling for attention, and carrying the folder to open.
  void completionCarriesCaptionIconAndFolder() {
    RecordingServices services;
    QtRunUi ui(services, nullptr);
    // The flag picks the caption and icon (true: Concluído with Information; false: Atenção with
    // Warning), and the third argument is recorded as the folder.
    ui.ShowCompletion("Gerado o arquivo /x/RPS_1.TXT", true, "/x");
    ui.ShowCompletion("Gerado o arquivo /y/RPS_1.TXT", false, "/y");
    QCOMPARE(services.messages.size(), std::size_t{2});
    QCOMPARE(services.messages[0].caption, QStringLiteral("Concluído"));
    QCOMPARE(services.messages[0].icon, QMessageBox::Information);
    QCOMPARE(services.messages[0].folder, QStringLiteral("/x"));
    QCOMPARE(services.messages[1].caption, QStringLiteral("Atenção"));
    QCOMPARE(services.messages[1].icon, QMessageBox::Warning);
    QCOMPARE(services.messages[1].text, QStringLiteral("Gerado o arquivo /y/RPS_1.TXT"));
    QCOMPARE(services.messages[1].folder, QStringLiteral("/y"));
  }

  // Each row gives the initial folder, whether new folders may be made, and the flags the request
  // must carry for them.
  void folderChoiceGoesThroughTheBrowser_data() {
    QTest::addColumn<QByteArray>("initialFolder");
    QTest::addColumn<bool>("allowNewFolder");
    QTest::addColumn<uint>("flags");
    QTest::newRow("run's call") << QByteArray("/") << true << 0x41u;
    // An empty folder means no preselection, so the request must carry no callback.
    QTest::newRow("no new folders, no preselection") << QByteArray() << false << 0x241u;
  }
  void folderChoiceGoesThroughTheBrowser() {
    QFETCH(QByteArray, initialFolder);
    QFETCH(bool, allowNewFolder);
    QFETCH(uint, flags);
    RecordingServices services;
    // The recording services return this as the user's choice, so SelectFolder must pass it
    // straight back.
    services.browseAnswer = "/out";
    QtRunUi ui(services, nullptr);
    const std::string chosen = ui.SelectFolder("Selecione a pasta para salvar o(s) arquivo(s)",
                                               initialFolder.toStdString(), allowNewFolder);
    QCOMPARE(chosen, std::string("/out"));
    QCOMPARE(services.browseRequests.size(), std::size_t{1});
    const vizod::BrowseRequest& request = services.browseRequests[0];
    QCOMPARE(request.title, std::string("Selecione a pasta para salvar o(s) arquivo(s)"));
    QCOMPARE(request.flags, flags);
    // A callback is present only when there is a folder to preselect.
    QCOMPARE(request.hasCallback, !initialFolder.isEmpty());
    QCOMPARE(services.browseInitialFolders[0], initialFolder.toStdString());

    // The Qt browser shows folders only, preselects with the callback, and makes no new
    // folder when that is not allowed.
    QFileDialog dialog;
    ConfigureFolderDialog(dialog, request);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Selecione a pasta para salvar o(s) arquivo(s)"));
    // Also inside the dialog, above the folders, where no window manager can cut it.
    auto* instruction = dialog.findChild<QLabel*>(QStringLiteral("instruction"));
    QVERIFY(instruction);
    QCOMPARE(instruction->text(), dialog.windowTitle());
    int row, column, rowSpan, columnSpan;
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    // Row 0 of the dialog's grid puts the instruction above every other part of the dialog.
    grid->getItemPosition(grid->indexOf(instruction), &row, &column, &rowSpan, &columnSpan);
    QCOMPARE(row, 0);
    QCOMPARE(dialog.fileMode(), QFileDialog::Directory);
    QVERIFY(dialog.testOption(QFileDialog::ShowDirsOnly));
    QVERIFY(dialog.testOption(QFileDialog::DontUseNativeDialog));
    // The dialog is read-only exactly when making new folders is not allowed.
    QCOMPARE(dialog.testOption(QFileDialog::ReadOnly), !allowNewFolder);
    // With a callback, the dialog opens on the initial folder, "/".
    if (request.hasCallback) QCOMPARE(dialog.directory().absolutePath(), QStringLiteral("/"));
  }
};

// Because Q_OBJECT is declared in this .cpp, the moc output included below must be compiled with
// it.
QTEST_MAIN(RunUiTest)
#include "run_ui_test.moc"
