#include <QApplication>
#include <QDateTimeEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include "app/about_box.h"
#include "app/start_up.h"
#include "app_test_support.h"

class AboutBoxTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { InitialiseApplication(); }

  void showsTheFixedTexts_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPoint>("place");
    QTest::addColumn<QString>("text");
    QTest::newRow("ProductName") << "ProductName" << QPoint(66, 16)
                                 << "VIZOD-U (Registro Provisório de Serviços NFS-e)";
    QTest::newRow("Version") << "Version" << QPoint(66, 32) << "Versão 1.0.0.0";
    QTest::newRow("Label2") << "Label2" << QPoint(67, 51) << "KVMFD.DLL (1.27.4.0)";
    QTest::newRow("Comments") << "Comments" << QPoint(8, 128)
                              << "Aplicativo gerador do arquivo digital para ECFs térmicos.";
  }
  void showsTheFixedTexts() {
    QFETCH(QString, name);
    QFETCH(QPoint, place);
    QFETCH(QString, text);
    TAboutBox box;
    auto* label = box.findChild<QLabel*>(name);
    QVERIFY(label);
    QCOMPARE(label->parentWidget(), box.Panel1);
    QCOMPARE(label->pos(), place);
    QCOMPARE(label->text(), text);
  }

  void isAFixedDialogWithADefaultOkButton() {
    TAboutBox box;
    QCOMPARE(box.objectName(), QStringLiteral("AboutBox"));
    QCOMPARE(box.windowTitle(), QStringLiteral("Sobre"));
    QCOMPARE(box.size(), QSize(317, 217));
    QCOMPARE(box.minimumSize(), box.maximumSize());
    QVERIFY(!(box.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(box.Panel1->geometry(), QRect(8, 8, 305, 169));
    QCOMPARE(box.ProgramIcon->geometry(), QRect(8, 8, 44, 44));
    QVERIFY(box.ProgramIcon->hasScaledContents() && !box.ProgramIcon->pixmap().isNull());
    QCOMPARE(box.Copyright->geometry(), QRect(8, 89, 193, 33));
    QVERIFY(box.Copyright->wordWrap() && box.Comments->wordWrap());
    QCOMPARE(box.OKButton->geometry(), QRect(214, 183, 75, 25));
    QCOMPARE(box.OKButton->text(), QStringLiteral("OK"));
    QVERIFY(box.OKButton->isDefault());
    QCOMPARE(box.ProductName->font().pixelSize(), 11);
  }

  void enterClosesEscDoesNot() {
    TAboutBox box;
    box.open();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QTest::keyClick(&box, Qt::Key_Escape);
    QVERIFY(box.isVisible());
    QTest::keyClick(&box, Qt::Key_Return);
    QVERIFY(!box.isVisible());
    QCOMPARE(box.result(), int(QDialog::Accepted));
    const QPoint offCentre =
        box.frameGeometry().center() - box.screen()->availableGeometry().center();
    QVERIFY(offCentre.manhattanLength() <= 2);
    // Shown again, it is the same box with the same texts, where it was left.
    box.move(box.pos() + QPoint(40, 30));
    const QPoint left = box.pos();
    box.open();
    QVERIFY(box.isVisible());
    QCOMPARE(box.pos(), left);
    QCOMPARE(box.Version->text(), QStringLiteral("Versão 1.0.0.0"));
    QTest::mouseClick(box.OKButton, Qt::LeftButton);
    QVERIFY(!box.isVisible());
  }

  void sobreShowsTheBoxAndLeavesTheWindowAsItWas() {
    WindowUnderTest w;
    QVERIFY(w.ShowAndActivate());
    TAboutBox box(w.form.get());
    AboutBox = &box;
    w.form->txtCaminhoBinMF->setText(QStringLiteral("/d/ECF1.MF"));
    const QDateTime start = w.form->dtpDataIniMFD->dateTime();
    w.form->Sobre1->trigger();
    AboutBox = nullptr;
    QCOMPARE(w.services.modalDialogs, std::vector<QDialog*>{&box});
    QCOMPARE(w.form->txtCaminhoBinMF->text(), QStringLiteral("/d/ECF1.MF"));
    QCOMPARE(w.form->dtpDataIniMFD->dateTime(), start);
    QVERIFY(w.form->rbSelecionaBin->isChecked());
  }
};

QTEST_MAIN(AboutBoxTest)
#include "about_box_test.moc"
