#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <clocale>

#include "app/start_up.h"
#include "app_test_support.h"
#include "device/device_library.h"

// The Generate button on the sample printer writes the same RPS file, byte for byte, as
// `vizod-cli generate` given the same inputs, and leaves no COTEPE file behind.
class WindowGenerateTest : public QObject {
  Q_OBJECT

 private:
  static QString SamplePath(const char* name) {
    return QDir::cleanPath(QStringLiteral(VIZOD_SAMPLES "/printer/") + QLatin1String(name));
  }

  // The RPS file that vizod-cli writes into `folder`, or an empty path.
  static QString GenerateWithCli(const QString& folder, bool discount) {
    QStringList args = {"generate",
                        "--mf",
                        SamplePath("SAMPLE.MF"),
                        "--mfd",
                        SamplePath("SAMPLE.MFD"),
                        "--from",
                        "2026-11-01",
                        "--to",
                        "2026-11-30",
                        "--out",
                        folder};
    if (!discount) args << "--no-discount";
    // A register of its own for each run: with and without discounts the lines differ.
    const QTemporaryDir registerFolder;
    args << "--register" << registerFolder.path();
    QProcess cli;
    cli.start(QCoreApplication::applicationDirPath() + "/vizod-cli", args);
    if (!cli.waitForFinished(60000) || cli.exitCode() != 0) return {};
    const QStringList written = QDir(folder).entryList({"RPS_*"}, QDir::Files);
    return written.size() == 1 ? folder + u'/' + written[0] : QString();
  }

 private slots:
  void initTestCase() { InitialiseApplication(); }

  void windowAndCommandLineWriteTheSameRpsFile_data() {
    QTest::addColumn<bool>("discount");
    QTest::newRow("discount for ISSQN") << true;
    QTest::newRow("no discount") << false;
  }
  void windowAndCommandLineWriteTheSameRpsFile() {
    QFETCH(bool, discount);
    QTemporaryDir windowOut, cliOut;
    QVERIFY(windowOut.isValid() && cliOut.isValid());
    const std::unique_ptr<vizod::DeviceLibrary> library = vizod::OpenDeviceLibrary();

    WindowUnderTest window;
    window.services.library = library.get();
    window.services.browseAnswer = QFile::encodeName(windowOut.path()).toStdString();
    QVERIFY(window.ShowAndActivate());
    MainWindow& form = *window.form;
    QVERIFY(Control<QRadioButton>(form, "rbSelecionaBin")->isChecked());
    Control<QLineEdit>(form, "txtCaminhoBinMF")->setText(SamplePath("SAMPLE.MF"));
    Control<QLineEdit>(form, "txtCaminhoBinMFD")->setText(SamplePath("SAMPLE.MFD"));
    Control<QDateTimeEdit>(form, "dtpDataIniMFD")->setDate(QDate(2026, 11, 1));
    Control<QDateTimeEdit>(form, "dtpDataFinMFD")->setDate(QDate(2026, 11, 30));
    Control<QCheckBox>(form, "DescontoHabilitado")->setChecked(discount);
    QTest::mouseClick(Control<QPushButton>(form, "BitBtn4"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!form.Running(), 30000);

    const QStringList written = QDir(windowOut.path()).entryList({"RPS_*"}, QDir::Files);
    QCOMPARE(written.size(), 1);
    const QString rps = windowOut.path() + u'/' + written[0];
    QCOMPARE(window.services.messages.size(), std::size_t{1});
    QCOMPARE(window.services.messages[0].caption, QStringLiteral("Concluído"));
    // The summary follows the first line; the window can offer the folder the run wrote to.
    QVERIFY(window.services.messages[0].text.startsWith("Gerado o arquivo " + rps + "\r\n\r\n"));
    QCOMPARE(window.services.messages[0].icon, QMessageBox::Information);
    QCOMPARE(window.services.messages[0].folder, windowOut.path());
    // The period's report is offered, and its verdict shown: with the discount the printer gives,
    // the batch agrees with its Z reductions; without it, the batch is worth more than they.
    const QString report = windowOut.path() + "/RELATORIO_KV0820190004711_20261101_20261130.html";
    QCOMPARE(window.services.reports, QStringList{report});
    QVERIFY(QFileInfo::exists(report));
    const QString verdict =
        discount ? QStringLiteral("\r\n\r\nConferido com as reduções Z: sem diferença\r\n")
                 : QStringLiteral("\r\n\r\nDiferença em ");
    QVERIFY2(window.services.messages[0].text.contains(verdict),
             qPrintable(window.services.messages[0].text));

    const QString cliRps = GenerateWithCli(cliOut.path(), discount);
    QVERIFY(!cliRps.isEmpty());
    QCOMPARE(QFileInfo(cliRps).fileName(), written[0]);
    const QByteArray bytes = ReadBytes(rps);
    QVERIFY(!bytes.isEmpty());
    QVERIFY(bytes == ReadBytes(cliRps));
  }

  // A user whose locale writes decimal commas: QApplication hands that locale to the C library,
  // and the charts of the report the window writes must still have points in their numbers.
  void reportChartsKeepDecimalPointsUnderBrazilianLocale() {
    if (std::setlocale(LC_ALL, "pt_BR.UTF-8") == nullptr) QSKIP("no pt_BR.UTF-8 locale here");
    InitialiseApplication();
    QTemporaryDir out;
    QVERIFY(out.isValid());
    const std::unique_ptr<vizod::DeviceLibrary> library = vizod::OpenDeviceLibrary();
    WindowUnderTest window;
    window.services.library = library.get();
    window.services.browseAnswer = QFile::encodeName(out.path()).toStdString();
    QVERIFY(window.ShowAndActivate());
    MainWindow& form = *window.form;
    Control<QLineEdit>(form, "txtCaminhoBinMF")->setText(SamplePath("SAMPLE.MF"));
    Control<QLineEdit>(form, "txtCaminhoBinMFD")->setText(SamplePath("SAMPLE.MFD"));
    Control<QDateTimeEdit>(form, "dtpDataIniMFD")->setDate(QDate(2026, 11, 1));
    Control<QDateTimeEdit>(form, "dtpDataFinMFD")->setDate(QDate(2026, 11, 30));
    QTest::mouseClick(Control<QPushButton>(form, "BitBtn4"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!form.Running(), 30000);
    std::setlocale(LC_ALL, "C");

    const QString html = QString::fromUtf8(
        ReadBytes(out.path() + "/RELATORIO_KV0820190004711_20261101_20261130.html"));
    const qsizetype svg = html.indexOf("<svg");
    QVERIFY(svg >= 0);
    const QString charts = html.mid(svg, html.lastIndexOf("</svg>") - svg);
    QVERIFY(
        charts.contains(QRegularExpression("<rect x=\"\\d+\\.\\d\" y=\"\\d+\\.\\d\" width=\"")));
    const QRegularExpressionMatch comma = QRegularExpression("=\"[-\\d.]*,\\d").match(charts);
    QVERIFY2(!comma.hasMatch(), qPrintable(comma.captured()));
  }
};

QTEST_MAIN(WindowGenerateTest)
#include "window_generate_test.moc"
