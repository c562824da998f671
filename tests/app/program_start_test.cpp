// The program itself, started as a user would: from a folder of its own, with another working
// folder.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Path of the built program, fixed at compile time through the VIZOD_U_PROGRAM macro; each test
// starts this binary or a copy of it.
const QString kProgram = QStringLiteral(VIZOD_U_PROGRAM);

// Returns an empty array when the file cannot be opened, so a file that is not yet readable
// compares unequal and the retrying comparison below keeps polling instead of failing.
QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class ProgramStartTest : public QObject {
  Q_OBJECT

 private slots:
  void settingsLieInTheProgramsFolderWhateverTheWorkingFolder() {
    QTemporaryDir programFolder, workingFolder;
    const QString program = programFolder.filePath(QStringLiteral("vizod-u"));
    // The copy puts the program in a folder of its own, apart from the working folder, so the test
    // can tell which of the two folders receives the settings.
    QVERIFY(QFile::copy(kProgram, program));
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the windowed program start without a display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workingFolder.path());
    process.start(program, {});
    QVERIFY(process.waitForStarted());

    // The first activation selects Sao Paulo, which writes "gerador.ini".
    const QString gerador = programFolder.filePath(QStringLiteral("gerador.ini"));
    // The file may appear before it is fully written, so its existence is awaited first for up to
    // 10 s and its contents for up to 2 s more.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(gerador), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(ReadBytes(gerador), QByteArray("[Config]\r\nDEFAULT=SP\r\n"), 2000);
    QVERIFY(process.state() == QProcess::Running);
    process.kill();
    process.waitForFinished();
    // Besides the expected file, nothing else is written: no RPS.INI beside the program and
    // nothing at all in the working folder.
    QVERIFY(!QFile::exists(programFolder.filePath(QStringLiteral("RPS.INI"))));
    QVERIFY(QDir(workingFolder.path()).isEmpty());
  }

  void withoutADisplayItDoesNotStart() {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With all three variables removed, Qt has no display to connect to and no platform chosen by
    // the environment.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
      environment.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(environment);
    QTemporaryDir workingFolder;
    process.setWorkingDirectory(workingFolder.path());
    process.start(kProgram, {});
    QVERIFY(process.waitForFinished(10000));
    // Either an abnormal end or a non-zero exit code counts as refusing to start.
    QVERIFY(process.exitStatus() == QProcess::CrashExit || process.exitCode() != 0);
    QVERIFY(process.readAllStandardError().contains("platform plugin"));
  }
};

// No application object with a GUI is needed here, because the program under test runs in its own
// process.
QTEST_GUILESS_MAIN(ProgramStartTest)
#include "program_start_test.moc"
