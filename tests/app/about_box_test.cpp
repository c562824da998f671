/*
 * Qt Test cases for the about dialog, AboutBox, where each test builds its own box, or a whole
 * main window through WindowUnderTest, after initTestCase has set up the application once. They
 * check the fixed texts and their pixel places inside the panel Panel1, that no label is cut or
 * overlaps another, the fixed size and default OK button, and that Enter and Escape close the box
 * and a reopened box stays where it was left. The last test checks that the Sobre1 menu action
 * shows this box as a modal dialog and leaves the form's fields as they were. Widgets are looked
 * up by object name, so renaming one breaks these tests.
 */
#include <QAction>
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
  // Qt Test calls initTestCase before the first test function, so every box below is built in an
  // application that is already set up.
  void initTestCase() { InitialiseApplication(); }

  // Each row gives a label's object name, its top-left corner inside Panel1 and its text, and
  // showsTheFixedTexts runs once for each row.
  void showsTheFixedTexts_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPoint>("place");
    QTest::addColumn<QString>("text");
    QTest::newRow("ProductName") << "ProductName" << QPoint(66, 16)
                                 << "VIZOD-U (Registro Provisório de Serviços NFS-e)";
    // The title wraps onto a second line in the fonts we ship, 13 pixels that the two lines below
    // it move down by (from 32 and 51).
    QTest::newRow("Version") << "Version" << QPoint(66, 45) << "Versão 1.0.0.1";
    QTest::newRow("Label2") << "Label2" << QPoint(67, 64) << "libkvmfd.so (1.27.4.0)";
    QTest::newRow("Comments") << "Comments" << QPoint(8, 128)
                              << "Aplicativo gerador do arquivo digital para ECFs térmicos.";
  }
  void showsTheFixedTexts() {
    QFETCH(QString, name);
    QFETCH(QPoint, place);
    QFETCH(QString, text);
    AboutBox box;
    auto* label = box.findChild<QLabel*>(name);
    QVERIFY(label);
    // pos() is relative to the parent widget, so the label must sit directly in Panel1 for the
    // expected place to mean anything.
    QCOMPARE(label->parentWidget(), Control<QFrame>(box, "Panel1"));
    QCOMPARE(label->pos(), place);
    QCOMPARE(label->text(), text);
  }

  // The library the program would load: the build's, beside the test program.
  void namesTheLibraryInUse() {
    AboutBox box;
    auto* label = Control<QLabel>(box, "LibraryInUse");
    QCOMPARE(label->toolTip(),
             "Em uso: " + QCoreApplication::applicationDirPath() + "/libkvmfd.so");
    QVERIFY(label->text().startsWith("Em uso: "));
  }

  // Every text shows whole in the fonts the box is shown in: a label of one line as wide as its
  // text, a wrapped one as tall as its lines, each inside the panel and none over another.
  void noTextIsCut() {
    AboutBox box;
    auto* panel = Control<QFrame>(box, "Panel1");
    const QList<QLabel*> labels = panel->findChildren<QLabel*>();
    QVERIFY(labels.size() >= 5);
    for (QLabel* label : labels) {
      const QByteArray name = label->objectName().toLatin1();
      if (label->text().isEmpty()) continue;  // the icon
      if (label->wordWrap()) {
        QVERIFY2(label->heightForWidth(label->width()) <= label->height(), name);
      } else {
        QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(), name);
      }
      QVERIFY2(panel->contentsRect().contains(label->geometry()), name);
      // Every label is compared with every other one except itself, and QRect::intersects only
      // counts a shared area, so labels that merely touch still pass.
      for (QLabel* other : labels)
        QVERIFY2(other == label || !other->geometry().intersects(label->geometry()), name);
    }
  }

  void isAFixedDialogWithADefaultOkButton() {
    AboutBox box;
    QCOMPARE(box.objectName(), QStringLiteral("AboutBox"));
    QCOMPARE(box.windowTitle(), QStringLiteral("Sobre"));
    QCOMPARE(box.size(), QSize(317, 217));
    // Equal minimum and maximum sizes make the dialog fixed, so the user cannot resize it.
    QCOMPARE(box.minimumSize(), box.maximumSize());
    QVERIFY(!(box.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(Control<QFrame>(box, "Panel1")->geometry(), QRect(8, 8, 305, 169));
    QCOMPARE(Control<QLabel>(box, "ProgramIcon")->geometry(), QRect(8, 8, 44, 44));
    QVERIFY(Control<QLabel>(box, "ProgramIcon")->hasScaledContents() &&
            !Control<QLabel>(box, "ProgramIcon")->pixmap().isNull());
    QCOMPARE(Control<QLabel>(box, "Copyright")->geometry(), QRect(8, 89, 193, 33));
    QVERIFY(Control<QLabel>(box, "Copyright")->wordWrap() &&
            Control<QLabel>(box, "Comments")->wordWrap());
    QCOMPARE(Control<QPushButton>(box, "OKButton")->geometry(), QRect(214, 183, 75, 25));
    QCOMPARE(Control<QPushButton>(box, "OKButton")->text(), QStringLiteral("OK"));
    QVERIFY(Control<QPushButton>(box, "OKButton")->isDefault());
    QCOMPARE(Control<QLabel>(box, "ProductName")->font().pixelSize(), 11);
  }

  void enterAndEscClose() {
    AboutBox box;
    // open() returns at once, so the test waits for the window to be exposed before it sends keys.
    box.open();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QTest::keyClick(&box, Qt::Key_Escape);
    QVERIFY(!box.isVisible());
    box.open();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QTest::keyClick(&box, Qt::Key_Return);
    QVERIFY(!box.isVisible());
    // Return activates the default OK button, which accepts the dialog.
    QCOMPARE(box.result(), int(QDialog::Accepted));
    const QPoint offCentre =
        box.frameGeometry().center() - box.screen()->availableGeometry().center();
    // The box's frame must be centred on the screen's available area to within 2 pixels, counting
    // both axes together.
    QVERIFY(offCentre.manhattanLength() <= 2);
    // Shown again, it is the same box with the same texts, where it was left.
    box.move(box.pos() + QPoint(40, 30));
    const QPoint left = box.pos();
    box.open();
    QVERIFY(box.isVisible());
    QCOMPARE(box.pos(), left);
    QCOMPARE(Control<QLabel>(box, "Version")->text(), QStringLiteral("Versão 1.0.0.1"));
    QTest::mouseClick(Control<QPushButton>(box, "OKButton"), Qt::LeftButton);
    QVERIFY(!box.isVisible());
  }

  void sobreShowsTheBoxAndLeavesTheWindowAsItWas() {
    WindowUnderTest w;
    QVERIFY(w.ShowAndActivate());
    AboutBox* box = Control<AboutBox>(*w.form, "AboutBox");
    Control<QLineEdit>(*w.form, "txtCaminhoBinMF")->setText(QStringLiteral("/d/ECF1.MF"));
    const QDateTime start = Control<QDateTimeEdit>(*w.form, "dtpDataIniMFD")->dateTime();
    Control<QAction>(*w.form, "Sobre1")->trigger();
    // The window's services record each dialog shown modally, and this box must be the only one
    // recorded.
    QCOMPARE(w.services.modalDialogs, std::vector<QDialog*>{box});
    QCOMPARE(Control<QLineEdit>(*w.form, "txtCaminhoBinMF")->text(), QStringLiteral("/d/ECF1.MF"));
    QCOMPARE(Control<QDateTimeEdit>(*w.form, "dtpDataIniMFD")->dateTime(), start);
    QVERIFY(Control<QRadioButton>(*w.form, "rbSelecionaBin")->isChecked());
  }
};

// QTEST_MAIN gives the program a main function that runs every private slot in declaration order,
// and the moc include supplies the Q_OBJECT code for a class declared in this file.
QTEST_MAIN(AboutBoxTest)
#include "about_box_test.moc"
