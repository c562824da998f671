/*
 * Checks the window's two dump choosers, BitBtn2 for the MF and BitBtn3 for the MFD, through
 * RecordingServices. Each click records what the file-open dialog was given and takes the answer
 * set in answerOpenDialog; the tests then read the path edits, the recorded messages and the bytes
 * of RPS.INI in the window's own temporary folder. The last two cases skip the window: they set up
 * a real QFileDialog from an OpenDialog with ConfigureFileDialog and read the choice back with
 * TakeChoice. Each case builds its own WindowUnderTest, so no settings carry over between cases.
 */
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPushButton>

#include "app/start_up.h"
#include "app_test_support.h"
#include "tests/run/run_fakes.h"

namespace {

const QString kMfFilter = QStringLiteral("Todos (*.*)|*.*|Dispositivos de MF (*.MF)|*.MF");
const QString kMfdFilter = QStringLiteral("Todos (*.*)|*.*|Dispositivos de MFD (*.MFD)|*.MFD");

// The files a dialog's folder view lists in `folder`.
QStringList ListedFiles(QFileSystemModel& model, const QString& folder) {
  // QFileSystemModel loads a folder in the background, so rowCount can be zero at first; the
  // caller polls with QTRY_COMPARE until the listing fills.
  const QModelIndex parent = model.index(folder);
  QStringList names;
  for (int row = 0; row < model.rowCount(parent); ++row)
    names << model.fileName(model.index(row, 0, parent));
  // Sorted so that the comparison does not depend on the order in which the model adds rows.
  names.sort();
  return names;
}

}  // namespace

class DumpChoosersTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { InitialiseApplication(); }

  // No answer is set, so answerOpenDialog is empty and RecordingServices cancels both dialogs.
  void firstUseOffersTheHomeFolderAndTheDumpEntry() {
    WindowUnderTest w;
    QVERIFY(w.ShowAndActivate());
    QTest::mouseClick(Control<QPushButton>(*w.form, "BitBtn2"), Qt::LeftButton);
    QTest::mouseClick(Control<QPushButton>(*w.form, "BitBtn3"), Qt::LeftButton);

    QCOMPARE(w.services.openedDialogs.size(), std::size_t{2});
    const OpenedDialog& mf = w.services.openedDialogs[0];
    // With no RPS.INI, the expected initial folder is HOME with a slash appended: a HOME of
    // /home/u gives /home/u/.
    QCOMPARE(mf.initialDir, QString::fromLocal8Bit(qgetenv("HOME")) + u'/');
    QCOMPARE(mf.filter, kMfFilter);
    QCOMPARE(mf.filterIndex, 2);
    QVERIFY(mf.fileName.isEmpty());
    QCOMPARE(w.services.openedDialogs[1].filter, kMfdFilter);
    QCOMPARE(w.services.openedDialogs[1].filterIndex, 2);
    // Cancelled: nothing changes and nothing is written.
    QVERIFY(Control<QLineEdit>(*w.form, "txtCaminhoBinMF")->text().isEmpty());
    // A cancelled choice writes no settings, so the file is still absent.
    QVERIFY(!QFile::exists(w.Path("RPS.INI")));
  }

  void choiceFillsTheEditAndRemembersItsFolder() {
    WindowUnderTest w;
    // The file starts with a [CONFIG] section, so the check below can see [PATH] appended after it
    // with the CRLF line ends kept.
    QVERIFY(WriteBytes(w.Path("RPS.INI"), "[CONFIG]\r\nDEFAULT=RJ\r\n"));
    QVERIFY(w.ShowAndActivate());
    // The working folder plays no part.
    QTemporaryDir elsewhere;
    // The working folder is moved to an empty folder. If the window resolved any path against it,
    // a file would appear there and the isEmpty check below would fail.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(elsewhere.path());
    const QString chosen = w.Path("Dumps/ECF1.MF");  // need not exist
    w.services.answerOpenDialog = Choose(chosen);
    Control<QPushButton>(*w.form, "BitBtn2")->click();

    QCOMPARE(Control<QLineEdit>(*w.form, "txtCaminhoBinMF")->text(), chosen);
    QCOMPARE(Control<QLineEdit>(*w.form, "txtCaminhoBinMF")->toolTip(), chosen);
    // The folder of the chosen file, trailing slash included, encoded as QFile::encodeName gives
    // it, because the settings file holds bytes.
    const QByteArray folder = QFile::encodeName(w.Path("Dumps/"));
    // The remembered folder is the chosen path cut after its last slash: for .../Dumps/ECF1.MF it
    // is .../Dumps/.
    QCOMPARE(ReadBytes(w.Path("RPS.INI")),
             "[CONFIG]\r\nDEFAULT=RJ\r\n[PATH]\r\nBinarios=" + folder + "\r\n");
    QVERIFY(QDir(elsewhere.path()).isEmpty());

    // The next chooser starts there, empty: Enter cannot take the other dump by mistake.
    w.services.answerOpenDialog = nullptr;
    // answerOpenDialog was cleared just above, so this second dialog is cancelled and only what it
    // was given matters.
    Control<QPushButton>(*w.form, "BitBtn3")->click();
    const OpenedDialog& mfd = w.services.openedDialogs.back();
    QCOMPARE(mfd.initialDir, w.Path("Dumps/"));
    QVERIFY(mfd.fileName.isEmpty());
    QCOMPARE(mfd.filter, kMfdFilter);
    QVERIFY(Control<QLineEdit>(*w.form, "txtCaminhoBinMFD")->text().isEmpty());
    // Puts back the working folder saved at the start, so that later cases do not run in the
    // temporary one.
    QDir::setCurrent(previous);
    QVERIFY(w.services.messages.empty());
  }

  // The MF chosen in the MFD's field is named as such at once, and the field stays as it was;
  // chosen in its own field, it is taken.
  void dumpOfTheOtherKindIsNamedWhenChosen() {
    WindowUnderTest w;
    const QString mf = w.Path("ECF1.MF");
    QVERIFY(WriteBytes(mf, "dump"));
    vizod::testing::Log log;
    // The fake library is told that mf is the MF dump. The window reaches the library through
    // services.DeviceLibrary, which throws while library is null.
    vizod::testing::FakeDeviceLibrary library(log);
    library.mfPath = mf.toStdString();
    w.services.library = &library;
    QVERIFY(w.ShowAndActivate());
    w.services.answerOpenDialog = Choose(mf);

    // QTRY_VERIFY keeps processing events until the window no longer reports itself as running.
    Control<QPushButton>(*w.form, "BitBtn3")->click();
    QTRY_VERIFY(!w.form->Running());
    QCOMPARE(w.services.messages.size(), std::size_t{1});
    QCOMPARE(w.services.messages[0].caption, QStringLiteral("Atenção"));
    QCOMPARE(w.services.messages[0].icon, QMessageBox::Warning);
    QCOMPARE(w.services.messages[0].text,
             QStringLiteral("Este arquivo é a MF da impressora; escolha a MFD.\r\nArquivo "
                            "escolhido no campo da MFD: ") +
                 mf);
    // The MFD field stays empty: the file of the wrong kind is named in the warning and not taken.
    QVERIFY(Control<QLineEdit>(*w.form, "txtCaminhoBinMFD")->text().isEmpty());

    // Chosen in its own field, the same file is taken without any further message, so the count
    // stays at one.
    Control<QPushButton>(*w.form, "BitBtn2")->click();
    QTRY_VERIFY(!w.form->Running());
    QCOMPARE(Control<QLineEdit>(*w.form, "txtCaminhoBinMF")->text(), mf);
    QCOMPARE(w.services.messages.size(), std::size_t{1});
  }

  void cancelAfterAChoiceChangesNothing() {
    WindowUnderTest w;
    QVERIFY(w.ShowAndActivate());
    w.services.answerOpenDialog = Choose(w.Path("a/ECF1.MFD"));
    Control<QPushButton>(*w.form, "BitBtn3")->click();
    // The settings bytes after the one accepted choice; the cancelled dialogs that follow must
    // leave them exactly as they are.
    const QByteArray settings = ReadBytes(w.Path("RPS.INI"));
    // Text typed by hand into the MF edit must also survive a cancelled choice.
    Control<QLineEdit>(*w.form, "txtCaminhoBinMF")->setText(QStringLiteral("typed"));

    w.services.answerOpenDialog = nullptr;
    Control<QPushButton>(*w.form, "BitBtn2")->click();
    Control<QPushButton>(*w.form, "BitBtn3")->click();
    QCOMPARE(Control<QLineEdit>(*w.form, "txtCaminhoBinMF")->text(), QStringLiteral("typed"));
    QCOMPARE(Control<QLineEdit>(*w.form, "txtCaminhoBinMFD")->text(), w.Path("a/ECF1.MFD"));
    QCOMPARE(ReadBytes(w.Path("RPS.INI")), settings);
    // The window's own OpenDialog, found by its object name, keeps no file name after the
    // cancelled opening.
    QVERIFY(Control<OpenDialog>(*w.form, "OpenDialog1")->FileName.isEmpty());
  }

  void emptyRememberedFolderIsGivenAsIs() {
    WindowUnderTest w;
    // The section and key are written in lower case with an empty value, yet the window still
    // finds them.
    QVERIFY(WriteBytes(w.Path("RPS.INI"), "[path]\r\nbinarios=\r\n"));
    QVERIFY(w.ShowAndActivate());
    Control<QPushButton>(*w.form, "BitBtn2")->click();
    // The empty value is passed on as an empty initial folder; it is not replaced with HOME.
    QCOMPARE(w.services.openedDialogs.back().initialDir, QString());
  }

  void secondEntryIsSelectedAtEveryOpening() {
    WindowUnderTest w;
    QVERIFY(w.ShowAndActivate());
    // Each answer switches to the first pair. The next opening is still expected at index 2, so
    // the user's switch is not carried over.
    w.services.answerOpenDialog = [&](OpenDialog& dialog) {
      dialog.FilterIndex = 1;  // the user switched to "Todos (*.*)"
      dialog.FileName = w.Path("x/ECF1");
      return true;
    };
    Control<QPushButton>(*w.form, "BitBtn2")->click();
    Control<QPushButton>(*w.form, "BitBtn2")->click();
    QCOMPARE(w.services.openedDialogs.back().filterIndex, 2);
  }

  void failedWriteKeepsTheChosenPathAndReports() {
    WindowUnderTest w;
    // A folder named RPS.INI stands where the settings file would go, so the settings write fails.
    QVERIFY(QDir(w.folder.path()).mkdir(QStringLiteral("RPS.INI")));
    QVERIFY(w.ShowAndActivate());
    w.services.answerOpenDialog = Choose(w.Path("d/ECF1.MF"));
    Control<QPushButton>(*w.form, "BitBtn2")->click();
    // The edit keeps the chosen path even though the write failed; a single Critical message names
    // the full path, followed by a full stop.
    QCOMPARE(Control<QLineEdit>(*w.form, "txtCaminhoBinMF")->text(), w.Path("d/ECF1.MF"));
    QCOMPARE(w.services.messages.size(), std::size_t{1});
    QCOMPARE(w.services.messages[0].text,
             QStringLiteral("Unable to write to ") + w.Path("RPS.INI") + u'.');
    QCOMPARE(w.services.messages[0].icon, QMessageBox::Critical);
  }

  void fileDialogGetsTheFiltersFolderAndName() {
    QTemporaryDir folder;
    OpenDialog settings;
    settings.Filter = kMfFilter;
    settings.FilterIndex = 2;
    settings.InitialDir = folder.path();
    settings.FileName = folder.filePath(QStringLiteral("ECF1.MF"));
    QFileDialog dialog;
    // ConfigureFileDialog is exercised on its own, on a plain QFileDialog with no window around
    // it.
    ConfigureFileDialog(dialog, settings);

    // "*.*" means every file also where names need not have a dot.
    QCOMPARE(dialog.nameFilters(),
             (QStringList{QStringLiteral("Todos (*.*) (*)"),
                          QStringLiteral("Dispositivos de MF (*.MF) (*.MF)")}));
    // With FilterIndex 2 the second entry is selected, and it is expected here without its
    // repeated pattern.
    QCOMPARE(dialog.selectedNameFilter(), QStringLiteral("Dispositivos de MF (*.MF)"));
    QVERIFY(dialog.testOption(QFileDialog::HideNameFilterDetails));
    // AnyFile lets a name that does not exist be accepted; the NOVO step below relies on it.
    QCOMPARE(dialog.fileMode(), QFileDialog::AnyFile);
    QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptOpen);
    QCOMPARE(dialog.directory().absolutePath(), QDir(folder.path()).absolutePath());
    // There is no default suffix, so a name typed without an extension comes back exactly as
    // typed.
    QVERIFY(dialog.defaultSuffix().isEmpty());

    // The user switches to the first entry and names a file that does not exist.
    dialog.selectNameFilter(dialog.nameFilters().constFirst());
    dialog.selectFile(folder.filePath(QStringLiteral("NOVO")));
    // TakeChoice copies the dialog's state back into settings: the first entry gives index 1, and
    // the file name comes back with native separators.
    TakeChoice(dialog, settings);
    QCOMPARE(settings.FilterIndex, 1);
    QCOMPARE(settings.FileName, QDir::toNativeSeparators(folder.filePath(QStringLiteral("NOVO"))));
  }

  // The MFD chooser opened after an MF choice: the MF file stays in the name field but is not
  // listed among the MFD dumps.
  void dumpEntryListsOnlyItsOwnDumps() {
    QTemporaryDir folder;
    for (const char* name : {"SAMPLE.MF", "SAMPLE.MFD", "NOTES.TXT"})
      QVERIFY(WriteBytes(folder.filePath(QString::fromLatin1(name)), "x"));
    OpenDialog settings;
    settings.Filter = kMfdFilter;
    settings.FilterIndex = 2;
    settings.InitialDir = folder.path();
    settings.FileName = folder.filePath(QStringLiteral("SAMPLE.MF"));
    QFileDialog dialog;
    ConfigureFileDialog(dialog, settings);
    // The dialog is shown so that its folder model starts loading the folder.
    dialog.show();
    auto* model = dialog.findChild<QFileSystemModel*>();
    QVERIFY(model);
    // Of the three files, only SAMPLE.MFD matches *.MFD. The MF dump and the text file are both
    // left out.
    QTRY_COMPARE(ListedFiles(*model, folder.path()), QStringList{QStringLiteral("SAMPLE.MFD")});
    // The name field still holds the MF path from settings, although that file is filtered out of
    // the listing.
    QCOMPARE(Control<QLineEdit>(dialog, "fileNameEdit")->text(), settings.FileName);
  }
};

// QTEST_MAIN creates the application and runs every private slot in order. The moc include
// supplies the Q_OBJECT code for a class defined in this .cpp file.
QTEST_MAIN(DumpChoosersTest)
#include "dump_choosers_test.moc"
