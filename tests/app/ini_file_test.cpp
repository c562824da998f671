/*
 * Tests the INI helpers ReadIniString and WriteIniString against fixture files, and the
 * Windows-1252 conversions ToCp1252 and FromCp1252. Paths are passed as std::string in the file
 * system's 8-bit encoding through Native, and values as raw bytes, so bytes above 127 go through
 * unchanged. Each write is compared byte for byte with an expected fixture and then read back. The
 * folder must afterwards hold only the target file, because a write goes through a temporary file.
 * Failing writes are expected to throw vizod::UserError naming the full path.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "app/cp1252.h"
#include "base/ini_file.h"
#include "base/errors.h"

namespace {

// The fixtures live in the folder that the build passes in as the VIZOD_APP_TEST_DATA macro.
QString Fixture(const QString& name) {
  return QStringLiteral(VIZOD_APP_TEST_DATA "/ini/") + name;
}

// A missing or unreadable file gives an empty array, so a comparison with a fixture fails instead
// of aborting the test.
QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QFile::encodeName gives the bytes that the file system expects for the path.
std::string Native(const QString& path) {
  return QFile::encodeName(path).toStdString();
}

// Every write goes through a temporary file; none may be left behind.
QStringList FolderEntries(const QString& folder) {
  // Hidden is included so that a leftover temporary file whose name starts with a dot would also
  // be counted.
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

}  // namespace

class IniFileTest : public QObject {
  Q_OBJECT

 private slots:
  void reads_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("expected");
    // Adds one data row. expected is a QByteArray so that bytes above 127 are compared raw.
    const auto row = [](const char* name, const char* file, const char* section, const char* key,
                        QByteArray expected) {
      QTest::newRow(name) << QString::fromLatin1(file) << QByteArray(section) << QByteArray(key)
                          << expected;
    };
    row("exact names", "read.ini", "CONFIG", "DEFAULT", "SP");
    row("names in another case", "read.ini", "config", "default", "SP");
    row("blanks around name and value", "read.ini", "CONFIG", "spaced", "padded value");
    row("double quotes, inner blanks kept", "read.ini", "CONFIG", "Quoted", " inner blanks ");
    row("single quotes", "read.ini", "CONFIG", "Single", "single");
    // The value opens with a double quote and closes with a single one, so neither is stripped.
    row("quotes that do not pair", "read.ini", "CONFIG", "Unmatched", "\"abc'");
    row("present but empty", "read.ini", "CONFIG", "Empty", "");
    row("Windows-1252 bytes unchanged", "read.ini", "CONFIG", "Latin", "S\xE3o Paulo");
    row("equals sign in the value", "read.ini", "CONFIG", "Equals", "a=b");
    row("backslashes", "read.ini", "PATH", "Binarios", "D:\\Dumps\\");
    row("same key, other section", "read.ini", "PATH", "DEFAULT", "from path");
    // The default that reads() passes in, "<default>", comes back for a missing key, a missing
    // section or a missing file.
    row("missing key", "read.ini", "CONFIG", "Binarios", "<default>");
    row("missing section", "read.ini", "Config2", "DEFAULT", "<default>");
    row("LF line ends", "read-lf.ini", "a", "K", "v");
    row("last line without line end", "read-lf.ini", "B", "k", "w");
    row("missing file", "no-such.ini", "CONFIG", "DEFAULT", "<default>");
  }
  void reads() {
    QFETCH(QString, file);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, expected);
    const std::string value = vizod::ReadIniString(Native(Fixture(file)), section.toStdString(),
                                                   key.toStdString(), "<default>");
    QCOMPARE(QByteArray::fromStdString(value), expected);
    // Checks the fixtures themselves: read.ini must exist and no-such.ini must not, or those rows
    // would not test what they claim to.
    QVERIFY(QFile::exists(Fixture("read.ini")));
    QVERIFY(!QFile::exists(Fixture("no-such.ini")));
  }

  void readsAtMost2047Characters() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("long.ini"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The quoted value holds 3000 characters; it reads back as its first 2047.
    file.write("[S]\r\nK=\"" + QByteArray(3000, 'x') + "\"\r\n");
    file.close();
    QCOMPARE(vizod::ReadIniString(Native(path), "S", "K", ""), std::string(2047, 'x'));
  }

  void readsAFolderAsAMissingFile() {
    QTemporaryDir folder;
    // A path that names a folder reads like a missing file, so the default "d" comes back.
    QCOMPARE(vizod::ReadIniString(Native(folder.path()), "S", "K", "d"), std::string("d"));
  }

  void writes_data() {
    QTest::addColumn<QString>("input");  // empty: no file before the write
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("expected");
    const auto row = [](const char* name, const char* input, const char* section, const char* key,
                        const char* value, const char* expected) {
      QTest::newRow(name) << QString::fromLatin1(input) << QByteArray(section) << QByteArray(key)
                          << QByteArray(value) << QString::fromLatin1(expected);
    };
    // An empty input means there is no file before the write, so the write has to create it.
    row("new file", "", "PATH", "Binarios", "/d/", "new-file.out.ini");
    row("key changed in place, other lines kept", "change-key.in.ini", "Config", "DEFAULT", "SP",
        "change-key.out.ini");
    row("key added after the section's last line", "add-key.in.ini", "path", "Binarios", "/d/",
        "add-key.out.ini");
    row("section added after a last line without end", "add-section.in.ini", "PATH", "Binarios",
        "/d/", "add-section.out.ini");
    row("key added to an empty last section", "empty-section.in.ini", "PATH", "Binarios", "/d/",
        "empty-section.out.ini");
    row("Windows-1252 bytes unchanged", "", "PATH", "Binarios", "/S\xE3o Paulo/", "latin.out.ini");
  }
  void writes() {
    QFETCH(QString, input);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);
    QFETCH(QString, expected);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("settings.ini"));
    // The fixture is copied into the temporary folder, so the write changes the copy and never the
    // fixture.
    if (!input.isEmpty()) QVERIFY(QFile::copy(Fixture(input), path));
    vizod::WriteIniString(Native(path), section.toStdString(), key.toStdString(),
                          value.toStdString());
    QCOMPARE(ReadBytes(path), ReadBytes(Fixture(expected)));
    // Only settings.ini may remain: no temporary file from the write is left behind.
    QCOMPARE(FolderEntries(folder.path()), QStringList{QStringLiteral("settings.ini")});
    // What was written reads back.
    QCOMPARE(vizod::ReadIniString(Native(path), section.toStdString(), key.toStdString(), "?"),
             value.toStdString());
  }

  void failedWriteNamesTheFullPathAndLeavesNothing_data() {
    QTest::addColumn<QString>("relativePath");
    QTest::addColumn<bool>("pathIsFolder");
    // The parent folder does not exist, and the write must not create it.
    QTest::newRow("folder that does not exist") << "missing/gerador.ini" << false;
    QTest::newRow("a folder in the file's place") << "gerador.ini" << true;
  }
  void failedWriteNamesTheFullPathAndLeavesNothing() {
    QFETCH(QString, relativePath);
    QFETCH(bool, pathIsFolder);
    QTemporaryDir folder;
    const QString path = folder.filePath(relativePath);
    // In the folder case, that folder has to be the only entry left afterwards.
    if (pathIsFolder) QVERIFY(QDir(folder.path()).mkdir(relativePath));
    try {
      vizod::WriteIniString(Native(path), "Config", "DEFAULT", "SP");
      // Reached only if WriteIniString returned normally.
      QFAIL("the write did not fail");
    } catch (const vizod::UserError& error) {
      // The error text names the full path with no full stop. In the window's messages the full
      // stop is added by ErrorReportText.
      QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("Unable to write to ") + path);
    }
    const QStringList expected = pathIsFolder ? QStringList{relativePath} : QStringList{};
    QCOMPARE(FolderEntries(folder.path()), expected);
  }

  void cp1252RoundTrip_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ASCII") << "C:\\Dumps\\" << QByteArray("C:\\Dumps\\");
    QTest::newRow("Latin-1 range") << "São Paulo-SP ç" << QByteArray("S\xE3o Paulo-SP \xE7");
    QTest::newRow("0x80 block") << "€ – “x” Š" << QByteArray("\x80 \x96 \x93x\x94 \x8A");
    // A byte that the code page leaves unassigned maps to the code point of the same value, and
    // back again.
    QTest::newRow("unassigned byte") << QString(QChar(0x81)) << QByteArray("\x81");
  }
  void cp1252RoundTrip() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    // Both directions are checked for every row.
    QCOMPARE(QByteArray::fromStdString(vizod::ToCp1252(text)), bytes);
    QCOMPARE(vizod::FromCp1252(bytes.toStdString()), text);
  }

  void cp1252MarksWhatItCannotHold() {
    // Each character outside the code page becomes a single question mark. That includes the
    // character outside the Basic Multilingual Plane, which takes two UTF-16 units.
    QCOMPARE(vizod::ToCp1252(QStringLiteral("a\u4E2Db\U0001F600c")), std::string("a?b?c"));
  }
};

// QTEST_MAIN creates the application and runs the private slots in order; the moc include supplies
// the Q_OBJECT code.
QTEST_MAIN(IniFileTest)
#include "ini_file_test.moc"
