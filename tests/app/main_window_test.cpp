/*
 * Drives the main window end to end through WindowUnderTest. It covers creation and the first
 * activation; the control table from window_layout, which places each control and settles its
 * enabling; fonts and text fitting; the date pickers in two locales; the menu and tab order; mode
 * switching; and the settings files RPS.INI and gerador.ini in the window's own temporary folder.
 * RecordingServices answers in place of message boxes, dialogs and document opening, so the tests
 * read what would have been shown from services.messages and services.openedDocuments. Many checks
 * come after ShowAndActivate, because the first activation sets the period, enables the file group
 * and writes gerador.ini. The last cases call ErrorReportText and RunGuarded directly.
 */
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

#include "app/error_report.h"
#include "app/start_up.h"
#include "app/status_bar.h"
#include "app_test_support.h"
#include "tests/run/run_fakes.h"
#include "ui/window_layout.h"

// A window made while the desktop's regional settings are `desktop`.
struct WindowInLocale {
  // The default locale is changed only around Create, because the pickers take their date form
  // when they are made. The previous default is restored at once so that later windows are not
  // affected.
  explicit WindowInLocale(const QLocale& desktop) {
    const QLocale before;
    QLocale::setDefault(desktop);
    window.Create();
    QLocale::setDefault(before);
  }
  // Held as a member, so the window lives exactly as long as this object.
  WindowUnderTest window;
};

class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { InitialiseApplication(); }

  void startsWithCaptionDatesAndFileGroupDisabledUntilActivated() {
    WindowUnderTest w;
    // Read before Create, so the pickers' initial time can be checked to be no earlier, allowing
    // one millisecond of slack.
    const QDateTime before = QDateTime::currentDateTime();
    w.Create();
    MainWindow& form = *w.form;
    QCOMPARE(QApplication::applicationDisplayName(),
             QStringLiteral("VIZOD-U (Registro Provisório de Serviços NFS-e)"));
    QCOMPARE(form.windowTitle(),
             QStringLiteral("Gerador de Arquivo RPS de Cupons Fiscais (NFS-e) Versão 1.0.0.1"));
    // At creation the pickers hold the current date and time.
    QVERIFY(Control<QDateTimeEdit>(form, "dtpDataIniMFD")->dateTime() >= before.addMSecs(-1));
    // The end picker is also made at creation time, no earlier than the start picker.
    QVERIFY(Control<QDateTimeEdit>(form, "dtpDataFinMFD")->dateTime() >=
            Control<QDateTimeEdit>(form, "dtpDataIniMFD")->dateTime());
    // Before activation the file group is disabled; the first activation enables it below.
    QVERIFY(!Control<QGroupBox>(form, "GroupBox1")->isEnabled());
    QVERIFY(Control<QRadioButton>(form, "rbSelecionaBin")->isChecked());
    QVERIFY(!Control<QRadioButton>(form, "rbAutomatico")->isChecked());
    QVERIFY(Control<QCheckBox>(form, "DescontoHabilitado")->isChecked());
    QVERIFY(Control<QLineEdit>(form, "txtCaminhoBinMF")->text().isEmpty() &&
            Control<QLineEdit>(form, "txtCaminhoBinMFD")->text().isEmpty());

    QVERIFY(w.ShowAndActivate());
    // A first run proposes the previous calendar month.
    const QDate first = QDate::currentDate().addMonths(-1);
    // The start is day 1 of the previous calendar month, and the end is that month's last day: for
    // a 30-day month, day 1 through day 30, both at midnight.
    const QDate start(first.year(), first.month(), 1);
    QCOMPARE(Control<QDateTimeEdit>(form, "dtpDataIniMFD")->dateTime(),
             QDateTime(start, QTime(0, 0)));
    QCOMPARE(Control<QDateTimeEdit>(form, "dtpDataFinMFD")->dateTime(),
             QDateTime(start.addDays(start.daysInMonth() - 1), QTime(0, 0)));
    QVERIFY(Control<QGroupBox>(form, "GroupBox1")->isEnabled() &&
            Control<QLabel>(form, "Label7")->isEnabled() &&
            Control<QLabel>(form, "Label8")->isEnabled());
    QVERIFY(Control<QRadioButton>(form, "rbSelecionaBin")->isChecked());
    // After activation, the focus is on the start picker.
    QVERIFY(Control<QDateTimeEdit>(form, "dtpDataIniMFD")->hasFocus());
    QVERIFY(w.services.messages.empty());
    // The window's centre may be at most 2 pixels, counted as Manhattan length, from the centre of
    // the screen's available area.
    const QPoint offCentre =
        form.frameGeometry().center() - form.screen()->availableGeometry().center();
    QVERIFY2(offCentre.manhattanLength() <= 2, "the window is centred on the desktop");
  }

  // Every control of the window's table stands in its group at its place, with its caption; the
  // status bars below the controls, as wide as the window.
  void placesEveryControlAsTheTableSays() {
    WindowUnderTest w;
    QVERIFY(w.ShowAndActivate());
    MainWindow& form = *w.form;
    QWidget* client = form.centralWidget();
    // The client area's size comes from the same table module, so the central widget has to match
    // it exactly.
    const vizod::ControlPlace area = vizod::MainWindowClientArea();
    QCOMPARE(client->size(), QSize(area.width, area.height));
    // Every control in the table must exist; QVERIFY2 names the one that is missing.
    for (const vizod::WindowControlRow& row : vizod::MainWindowControls()) {
      auto* control = form.findChild<QWidget*>(QString::fromLatin1(row.name));
      QVERIFY2(control, row.name);
      // An empty parent name means the control stands directly in the client area, so its parent
      // is not checked.
      if (*row.parent) QCOMPARE(control->parentWidget()->objectName(), QString(row.parent));
      const vizod::ControlPlace place = vizod::PlaceInClientArea(row);
      // Positions are mapped into the client area because a control inside a group box has
      // coordinates relative to the box.
      const QRect shown(control->mapTo(client, QPoint(0, 0)), control->size());
      QCOMPARE(shown.topLeft(), QPoint(place.left, place.top));
      // Controls that are sized to their text have no fixed size to compare against.
      if (!place.SizedToText()) QCOMPARE(shown.size(), QSize(place.width, place.height));
      // A null caption counts as empty text for group boxes, buttons and labels alike.
      const QString caption = row.caption ? QString::fromUtf8(row.caption) : QString();
      if (auto* box = qobject_cast<QGroupBox*>(control)) QCOMPARE(box->title(), caption);
      if (auto* button = qobject_cast<QAbstractButton*>(control)) QCOMPARE(button->text(), caption);
      if (auto* label = qobject_cast<QLabel*>(control)) QCOMPARE(label->text(), caption);
    }
    // The client area fits inside its scroll area, with no scroll bar in either direction.
    QVERIFY(!form.findChild<QScrollArea*>()->horizontalScrollBar()->isVisible());
    QVERIFY(!form.findChild<QScrollArea*>()->verticalScrollBar()->isVisible());
  }

  void fontsAndWindowFrame() {
    WindowUnderTest w;
    QVERIFY(w.ShowAndActivate());
    MainWindow& form = *w.form;
    // Fixed where the screen shows it whole, without a maximise button.
    QCOMPARE(form.minimumSize(), form.maximumSize());
    QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
    // Font sizes are checked in pixels: 13 for the window and 11 for the pickers and the status
    // bar.
    QCOMPARE(form.font().pixelSize(), 13);
    QCOMPARE(Control<QDateTimeEdit>(form, "dtpDataIniMFD")->font().pixelSize(), 11);
    QCOMPARE(Control<QLineEdit>(form, "txtCaminhoBinMF")->font().family(),
             QStringLiteral("MS Sans Serif"));
    QVERIFY(Control<QPushButton>(form, "BitBtn4")->font().bold());
    QVERIFY(Control<StatusBar>(form, "StatusBar1")->font().bold());
    QCOMPARE(Control<StatusBar>(form, "StatusBar1")->font().pixelSize(), 11);
    // Outside a run, the progress bar is hidden and at zero.
    QVERIFY(Control<QProgressBar>(form, "ProgressBar1")->isHidden());
    QCOMPARE(Control<QProgressBar>(form, "ProgressBar1")->value(), 0);
  }

  // Every caption shows whole in its control, what each label names stands clear of it, and each
  // date fits its picker beside the calendar's arrow, with the fonts the window is shown in.
  void textsStayWholeAndClearOfTheirNeighbours() {
    WindowUnderTest w;
    QVERIFY(w.ShowAndActivate());
    MainWindow& form = *w.form;
    for (const vizod::WindowControlRow& row : vizod::MainWindowControls()) {
      auto* control = form.findChild<QWidget*>(QString::fromLatin1(row.name));
      if (!control) continue;
      const QFontMetrics metrics = control->fontMetrics();
      // Each kind of control is measured in its own way. Ampersands are removed because they only
      // mark access keys and are not drawn.
      if (auto* box = qobject_cast<QGroupBox*>(control)) {
        // The title stands inset from the frame's corner on each side.
        QVERIFY2(
            metrics.horizontalAdvance(QString(box->title()).remove(u'&')) + 2 * 8 <= box->width(),
            row.name);
      } else if (auto* button = qobject_cast<QPushButton*>(control)) {
        // The style's button margin is added to the width of the button's caption.
        const QString shown = QString(button->text()).remove(u'&');
        const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        QVERIFY2(metrics.horizontalAdvance(shown) + margin <= button->width(), row.name);
        QVERIFY2(metrics.height() <= button->height(), row.name);
      } else if (auto* label = qobject_cast<QLabel*>(control)) {
        // A label's text has to fit within its own width.
        QVERIFY2(metrics.horizontalAdvance(QString(label->text()).remove(u'&')) <= label->width(),
                 row.name);
      } else if (auto* choice = qobject_cast<QAbstractButton*>(control)) {
        // Radio buttons and check boxes also draw an indicator, so their size hint is compared
        // rather than their text width.
        QVERIFY2(choice->sizeHint().width() <= choice->width(), row.name);
        QVERIFY2(choice->sizeHint().height() <= choice->height(), row.name);
      }
    }
    // The minimum gap, in pixels, between a label's drawn text and the control it names.
    constexpr int kGap = 6;
    const std::pair<const char*, const char*> labelled[] = {{"Label5", "dtpDataIniMFD"},
                                                            {"Label6", "dtpDataFinMFD"},
                                                            {"Label7", "txtCaminhoBinMF"},
                                                            {"Label8", "txtCaminhoBinMFD"}};
    for (const auto& [labelName, controlName] : labelled) {
      auto* label = Control<QLabel>(form, labelName);
      auto* control = Control<QWidget>(form, controlName);
      // The access key's ampersand is not shown.
      const int textRight =
          label->x() + label->fontMetrics().horizontalAdvance(QString(label->text()).remove(u'&'));
      // Measured from the label's left edge plus the width of its drawn text, so the label box may
      // overlap its control as long as the text keeps the gap.
      QVERIFY2(textRight + kGap <= control->x(), labelName);
      // Level with its control.
      QVERIFY2(
          label->y() >= control->y() && label->geometry().bottom() <= control->geometry().bottom(),
          labelName);
    }
    // The pickers take the regional short date form of the desktop when they are made.
    for (const QLocale& desktop : {QLocale(QLocale::Portuguese, QLocale::Brazil),
                                   QLocale(QLocale::English, QLocale::UnitedStates)}) {
      // A new window for each locale, because the date form is fixed when the picker is made.
      const WindowInLocale regional(desktop);
      auto* picker = Control<QDateTimeEdit>(*regional.window.form, "dtpDataIniMFD");
      picker->setDate(QDate(2028, 12, 28));  // the widest digits in every field
      // The picker must be at least as wide as its size hint asks for that date in that locale.
      QVERIFY2(picker->width() >= picker->sizeHint().width(), qPrintable(desktop.name()));
    }
    // Both "..." buttons stand in one column, each level with its edit.
    auto* mfButton = Control<QPushButton>(form, "BitBtn2");
    auto* mfdButton = Control<QPushButton>(form, "BitBtn3");
    // Same left edge and same size for both buttons, and each keeps the same vertical offset from
    // its edit.
    QCOMPARE(mfdButton->x(), mfButton->x());
    QCOMPARE(mfdButton->size(), mfButton->size());
    QCOMPARE(mfdButton->y() - Control<QLineEdit>(form, "txtCaminhoBinMFD")->y(),
             mfButton->y() - Control<QLineEdit>(form, "txtCaminhoBinMF")->y());
  }

  // A click on a field of a date and a number typed replace that field alone.
  void clickingADateFieldAndTypingReplacesIt_data() {
    // Each offset falls inside its field of 25/11/2026: 0 in the day, 3 in the month and 8 in the
    // year.
    QTest::addColumn<int>("field");  // index in dd/MM/yyyy
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("expected");
    QTest::newRow("day") << 0 << "07" << QDate(2026, 11, 7);
    QTest::newRow("month") << 3 << "03" << QDate(2026, 3, 25);
    QTest::newRow("year") << 8 << "2025" << QDate(2025, 11, 25);
  }
  void clickingADateFieldAndTypingReplacesIt() {
    QFETCH(int, field);
    QFETCH(QString, typed);
    QFETCH(QDate, expected);
    WindowInLocale regional(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QVERIFY(regional.window.ShowAndActivate());
    auto* picker = Control<QDateTimeEdit>(*regional.window.form, "dtpDataFinMFD");
    picker->setDate(QDate(2026, 11, 25));
    QLineEdit* edit = picker->findChild<QLineEdit*>();
    // The Brazilian locale gives the dd/MM/yyyy form that the offsets rely on.
    QCOMPARE(edit->text(), QStringLiteral("25/11/2026"));
    // The pointer between the field's first and second characters (a line edit keeps a margin
    // of 2 pixels before its text).
    const QPoint place(edit->contentsRect().left() + 2 +
                           edit->fontMetrics().horizontalAdvance(edit->text().left(field + 1)),
                       edit->height() / 2);
    // The cursor is moved to the start first, so the click alone decides which field is selected.
    edit->setCursorPosition(0);
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, place);
    QTest::keyClicks(edit, typed);
    // Only the clicked field changes: typing 03 into the month keeps day 25 and year 2026.
    QCOMPARE(picker->date(), expected);
  }

  // A whole date typed into a field, separators and all, changes that field alone and comes out
  // as typed, whatever month the field showed; a day the calendar lacks is refused.
  void typingAWholeDateChangesThatFieldAlone_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("expected");
    // Typed with its separators, the whole date is taken, not just its first digits.
    QTest::newRow("with separators") << "05/11/2026" << QDate(2026, 11, 5);
    // The field showed November, which has 30 days, yet day 31 typed with December is accepted.
    QTest::newRow("31st over a 30-day month") << "31/12/2026" << QDate(2026, 12, 31);
    // February has no day 31, so the typed date is refused and the start keeps day 30 of November.
    QTest::newRow("no such day") << "31/02/2026" << QDate(2026, 11, 30);
  }
  void typingAWholeDateChangesThatFieldAlone() {
    QFETCH(QString, typed);
    QFETCH(QDate, expected);
    WindowInLocale regional(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QVERIFY(regional.window.ShowAndActivate());
    auto* start = Control<QDateTimeEdit>(*regional.window.form, "dtpDataIniMFD");
    auto* end = Control<QDateTimeEdit>(*regional.window.form, "dtpDataFinMFD");
    // Both pickers start on the same day, so any change in the end picker would show that the
    // typing leaked into it.
    start->setDate(QDate(2026, 11, 30));
    end->setDate(QDate(2026, 11, 30));
    start->setFocus();
    start->setSelectedSection(QDateTimeEdit::DaySection);
    // Typed as the user types: into the picker, which hands the keys to its edit.
    QTest::keyClicks(start, typed);
    // Tab leaves the picker, which then accepts or refuses what was typed.
    QTest::keyClick(start, Qt::Key_Tab);
    QCOMPARE(start->date(), expected);
    QCOMPARE(end->date(), QDate(2026, 11, 30));
  }

  void menuBarHoldsProgramaAndThreeCommands() {
    WindowUnderTest w;
    w.Create();
    // Four top-level entries. Only Programa has a submenu; Sobre and Sair are expected to have
    // none.
    const QList<QAction*> bar = Control<QMenuBar>(*w.form, "MainMenu1")->actions();
    QCOMPARE(bar.size(), 4);
    QCOMPARE(bar[0]->text(), QStringLiteral("&Programa"));
    QCOMPARE(bar[0]->menu()->actions(),
             QList<QAction*>{Control<QAction>(*w.form, "NotaFiscalPaulista1")});
    // The item's text ends with a space, and the comparison includes it.
    QCOMPARE(Control<QAction>(*w.form, "NotaFiscalPaulista1")->text(),
             QStringLiteral("SP - Nota Fiscal &Paulistana "));
    QVERIFY(Control<QAction>(*w.form, "NotaFiscalPaulista1")->isCheckable());
    QCOMPARE(bar[1], Control<QAction>(*w.form, "Sobre1"));
    QCOMPARE(bar[1]->text(), QStringLiteral("&Sobre"));
    QVERIFY(!bar[1]->menu());
    QCOMPARE(bar[2], Control<QAction>(*w.form, "Ajuda1"));
    QCOMPARE(bar[2]->text(), QStringLiteral("A&juda"));
    QCOMPARE(bar[3]->text(), QStringLiteral("Sai&r"));
    QVERIFY(!bar[3]->menu());
  }

  // "Ajuda" opens the guide beside the program, the page where there is one, else its text; with
  // neither, an error says so.
  void helpOpensTheGuideBesideTheProgram() {
    WindowUnderTest w;
    QVERIFY(w.ShowAndActivate());
    QAction* help = Control<QAction>(*w.form, "Ajuda1");
    // With no docs folder, Ajuda opens nothing and shows one message captioned Erro.
    help->trigger();
    QCOMPARE(w.services.openedDocuments.size(), 0);
    QCOMPARE(w.services.messages.size(), std::size_t{1});
    QCOMPARE(w.services.messages[0].caption, QStringLiteral("Erro"));
    QVERIFY(QDir(w.folder.path()).mkdir("docs"));
    QVERIFY(WriteBytes(w.Path("docs/guia-do-usuario.md"), "# Guia"));
    // With only the .md guide present, the .md guide is opened.
    help->trigger();
    QVERIFY(WriteBytes(w.Path("docs/guia-do-usuario.html"), "<h1>Guia</h1>"));
    // Once the .html page exists it is opened in place of the .md guide, so it is the second
    // document recorded.
    help->trigger();
    QCOMPARE(w.services.openedDocuments,
             (QStringList{w.Path("docs/guia-do-usuario.md"), w.Path("docs/guia-do-usuario.html")}));
  }

  void tabOrderRunsThroughTheWorkingControls() {
    WindowUnderTest w;
    QVERIFY(w.ShowAndActivate());
    MainWindow& form = *w.form;
    // As the eye reads the window: dates, files, discount, Gera, then the mode.
    const QWidget* expected[] = {Control<QDateTimeEdit>(form, "dtpDataFinMFD"),
                                 Control<QLineEdit>(form, "txtCaminhoBinMF"),
                                 Control<QPushButton>(form, "BitBtn2"),
                                 Control<QLineEdit>(form, "txtCaminhoBinMFD"),
                                 Control<QPushButton>(form, "BitBtn3"),
                                 Control<QCheckBox>(form, "DescontoHabilitado"),
                                 Control<QPushButton>(form, "BitBtn4"),
                                 Control<QRadioButton>(form, "rbSelecionaBin"),
                                 Control<QDateTimeEdit>(form, "dtpDataIniMFD")};
    // Starting from the start picker, which has the focus after activation, each Tab moves to the
    // next control; the last step wraps back to the start picker.
    for (const QWidget* next : expected) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), next);
    }
  }

  // Enter in any field runs Gera: here, on a period that ends before it starts.
  void enterRunsGenerate() {
    WindowUnderTest w;
    QVERIFY(w.ShowAndActivate());
    MainWindow& form = *w.form;
    Control<QDateTimeEdit>(form, "dtpDataFinMFD")->setDate(QDate(2026, 10, 1));
    vizod::testing::Log log;
    // The fake library is installed so that a run could reach it. The empty log afterwards shows
    // that no device call was made.
    vizod::testing::FakeDeviceLibrary library(log);
    w.services.library = &library;
    // Enter in an edit is expected to start Gera.
    QTest::keyClick(Control<QLineEdit>(form, "txtCaminhoBinMF"), Qt::Key_Return);
    // QTRY_COMPARE keeps processing events until the single Erro message has been recorded.
    QTRY_COMPARE(w.services.messages.size(), std::size_t{1});
    QCOMPARE(w.services.messages[0].caption, QStringLiteral("Erro"));
    QVERIFY(w.services.messages[0].text.startsWith(QStringLiteral("Período inválido")));
    QTRY_VERIFY(!form.Running());
    QVERIFY(log.empty());
  }

  void municipalityAtFirstActivation_data() {
    QTest::addColumn<QByteArray>("rpsIni");  // empty: no file
    QTest::addColumn<bool>("selected");
    QTest::newRow("no RPS.INI") << QByteArray() << true;
    QTest::newRow("SP") << QByteArray("[CONFIG]\r\nDEFAULT=SP\r\n") << true;
    QTest::newRow("lower-case names") << QByteArray("[config]\r\ndefault=SP\r\n") << true;
    // Without a CONFIG section, Sao Paulo is selected, just as when there is no file.
    QTest::newRow("no CONFIG section") << QByteArray("[PATH]\r\nBinarios=/x/\r\n") << true;
    // Section and key names match in any case, but the value does not: lower-case sp leaves Sao
    // Paulo unselected.
    QTest::newRow("sp") << QByteArray("[CONFIG]\r\nDEFAULT=sp\r\n") << false;
    QTest::newRow("other code") << QByteArray("[CONFIG]\r\nDEFAULT=RJ\r\n") << false;
    // The key is present with an empty value, and that empty value leaves Sao Paulo unselected.
    QTest::newRow("empty value") << QByteArray("[CONFIG]\r\nDEFAULT=\r\n") << false;
  }
  void municipalityAtFirstActivation() {
    QFETCH(QByteArray, rpsIni);
    QFETCH(bool, selected);
    WindowUnderTest w;
    if (!rpsIni.isEmpty()) QVERIFY(WriteBytes(w.Path("RPS.INI"), rpsIni));
    QVERIFY(w.ShowAndActivate());
    MainWindow& form = *w.form;
    const QString panelText = QStringLiteral("Nota Fiscal Paulistana (São Paulo-SP)");
    // The bytes expected in gerador.ini whenever Sao Paulo is selected.
    const QByteArray gerador("[Config]\r\nDEFAULT=SP\r\n");

    QCOMPARE(Control<QAction>(form, "NotaFiscalPaulista1")->isChecked(), selected);
    QCOMPARE(Control<StatusBar>(form, "StatusBar1")->PanelText(1),
             selected ? panelText : QString());
    QCOMPARE(ReadBytes(w.Path("gerador.ini")), selected ? gerador : QByteArray());
    // RPS.INI is only read: whether it exists, and its bytes, stay as they were.
    QCOMPARE(QFile::exists(w.Path("RPS.INI")), !rpsIni.isEmpty());
    QCOMPARE(ReadBytes(w.Path("RPS.INI")), rpsIni);

    // Choosing the menu item selects Sao Paulo whatever was read, and writes again.
    QFile::remove(w.Path("gerador.ini"));
    // gerador.ini was removed just before, so its return shows that choosing the menu item writes
    // it again.
    Control<QAction>(form, "NotaFiscalPaulista1")->trigger();
    QVERIFY(Control<QAction>(form, "NotaFiscalPaulista1")->isChecked());
    QCOMPARE(Control<StatusBar>(form, "StatusBar1")->PanelText(1), panelText);
    QCOMPARE(form.Municipality(), QStringLiteral("SP"));
    QCOMPARE(ReadBytes(w.Path("gerador.ini")), gerador);
    // A second choice keeps the tick: nothing removes it.
    Control<QAction>(form, "NotaFiscalPaulista1")->trigger();
    // Triggering a checkable action that is already checked leaves it checked.
    QVERIFY(Control<QAction>(form, "NotaFiscalPaulista1")->isChecked());
    QVERIFY(w.services.messages.empty());
  }

  void geradorIniKeepsItsOtherSections() {
    WindowUnderTest w;
    QVERIFY(WriteBytes(w.Path("gerador.ini"),
                       "; kept\r\n[Other]\r\nA=1\r\n\r\n[config]\r\nDEFAULT=RJ\r\nB=2\r\n"));
    QVERIFY(w.ShowAndActivate());
    // Only DEFAULT in the config section changes. The comment, the other section, the blank line
    // and key B keep their bytes and order, and the section keeps its lower-case name.
    QCOMPARE(ReadBytes(w.Path("gerador.ini")),
             QByteArray("; kept\r\n[Other]\r\nA=1\r\n\r\n[config]\r\nDEFAULT=SP\r\nB=2\r\n"));
  }

  void failedWriteAtFirstActivationLeavesTheDocumentedState() {
    WindowUnderTest w;
    // A folder in the place of the file: the write fails even for root.
    QVERIFY(QDir(w.folder.path()).mkdir(QStringLiteral("gerador.ini")));
    // Created before activation, so the picker's value at creation can be compared with the one
    // after activation.
    w.Create();
    MainWindow& form = *w.form;
    const QDateTime created = Control<QDateTimeEdit>(form, "dtpDataIniMFD")->dateTime();
    QVERIFY(w.ShowAndActivate());

    QCOMPARE(w.services.messages.size(), std::size_t{1});
    const ShownMessage& report = w.services.messages.front();
    // The failure is shown with the application's display name as caption, a Critical icon, and a
    // full stop after the error text.
    QCOMPARE(report.caption, QStringLiteral("VIZOD-U (Registro Provisório de Serviços NFS-e)"));
    QCOMPARE(report.icon, QMessageBox::Critical);
    QCOMPARE(report.text, QStringLiteral("Unable to write to ") + w.Path("gerador.ini") + u'.');
    // The write is the activation's last step: the window is ready for use all the same.
    QVERIFY(Control<QAction>(form, "NotaFiscalPaulista1")->isChecked());
    // Sao Paulo is still selected even though the write failed.
    QCOMPARE(Control<StatusBar>(form, "StatusBar1")->PanelText(1),
             QStringLiteral("Nota Fiscal Paulistana (São Paulo-SP)"));
    QCOMPARE(form.Municipality(), QStringLiteral("SP"));
    // The period was still moved to the previous month, so the activation's earlier steps ran
    // despite the failure.
    QVERIFY(Control<QDateTimeEdit>(form, "dtpDataIniMFD")->dateTime() != created);
    QVERIFY(Control<QGroupBox>(form, "GroupBox1")->isEnabled());
    QVERIFY(Control<QRadioButton>(form, "rbSelecionaBin")->isChecked());
    QVERIFY(form.isVisible());

    // After the failure, switching modes still disables and re-enables the file group.
    Control<QRadioButton>(form, "rbAutomatico")->click();
    Control<QRadioButton>(form, "rbSelecionaBin")->click();
    QVERIFY(Control<QGroupBox>(form, "GroupBox1")->isEnabled());
  }

  void modesKeepThePaths() {
    WindowUnderTest w;
    QVERIFY(w.ShowAndActivate());
    MainWindow& form = *w.form;
    Control<QLineEdit>(form, "txtCaminhoBinMF")->setText(QStringLiteral("/d/ECF1.MF"));
    Control<QLineEdit>(form, "txtCaminhoBinMFD")->setText(QStringLiteral("/d/ECF1.MFD"));

    QTest::mouseClick(Control<QRadioButton>(form, "rbAutomatico"), Qt::LeftButton);
    QVERIFY(Control<QRadioButton>(form, "rbAutomatico")->isChecked() &&
            !Control<QRadioButton>(form, "rbSelecionaBin")->isChecked());
    QVERIFY(!Control<QGroupBox>(form, "GroupBox1")->isEnabled() &&
            !Control<QLabel>(form, "Label7")->isEnabled() &&
            !Control<QLabel>(form, "Label8")->isEnabled());
    QVERIFY(!Control<QPushButton>(form, "BitBtn2")->isEnabled() &&
            !Control<QLineEdit>(form, "txtCaminhoBinMF")->isEnabled());
    // A click on the disabled button opens no dialog.
    QTest::mouseClick(Control<QPushButton>(form, "BitBtn2"), Qt::LeftButton);
    QVERIFY(w.services.openedDialogs.empty());
    // EnabledAgainstTheTable lists the controls that disagree with the table; an empty list means
    // each one matches automatic mode outside a run.
    QCOMPARE(EnabledAgainstTheTable(form, false, false), QStringList());

    QTest::mouseClick(Control<QRadioButton>(form, "rbSelecionaBin"), Qt::LeftButton);
    QVERIFY(Control<QGroupBox>(form, "GroupBox1")->isEnabled() &&
            Control<QLabel>(form, "Label7")->isEnabled() &&
            Control<QLabel>(form, "Label8")->isEnabled());
    QCOMPARE(EnabledAgainstTheTable(form, true, false), QStringList());
    // Switching back to manual mode leaves both typed paths as they were.
    QCOMPARE(Control<QLineEdit>(form, "txtCaminhoBinMF")->text(), QStringLiteral("/d/ECF1.MF"));
    QCOMPARE(Control<QLineEdit>(form, "txtCaminhoBinMFD")->text(), QStringLiteral("/d/ECF1.MFD"));
  }

  void laterActivationsChangeNothing() {
    WindowUnderTest w;
    QVERIFY(w.ShowAndActivate());
    MainWindow& form = *w.form;
    const QDateTime chosen(QDate(2026, 11, 1), QTime(0, 0));
    Control<QDateTimeEdit>(form, "dtpDataIniMFD")->setDateTime(chosen);
    Control<QRadioButton>(form, "rbAutomatico")->click();
    Control<QLineEdit>(form, "txtCaminhoBinMF")->setText(QStringLiteral("/d/ECF1.MF"));
    // gerador.ini is removed so that a write on a later activation would show up as the file
    // coming back.
    QVERIFY(QFile::remove(w.Path("gerador.ini")));

    // Another window takes the activation, so that the main window can be activated a second time.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    Control<QAction>(form, "Sobre1")
        ->trigger();  // the About box shown and closed at once by the test's services
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));

    // The date, the mode, the path and the still-missing gerador.ini together show that the second
    // activation repeated none of the first one's steps.
    QCOMPARE(Control<QDateTimeEdit>(form, "dtpDataIniMFD")->dateTime(), chosen);
    QVERIFY(Control<QRadioButton>(form, "rbAutomatico")->isChecked() &&
            !Control<QGroupBox>(form, "GroupBox1")->isEnabled());
    QCOMPARE(Control<QLineEdit>(form, "txtCaminhoBinMF")->text(), QStringLiteral("/d/ECF1.MF"));
    QVERIFY(!QFile::exists(w.Path("gerador.ini")));
  }

  void sairClosesTheWindow() {
    WindowUnderTest w;
    QVERIFY(w.ShowAndActivate());
    Control<QAction>(*w.form, "Sair1")->trigger();
    // Sair hides the window without asking any question.
    QVERIFY(!w.form->isVisible());
    QVERIFY(w.services.messages.empty());
  }

  // Outside a run the progress panel is the status bar's plain background: an empty box there
  // looks like a field to type in. During a run it shows the bar (WindowRunTest).
  void progressPanelIsEmptyOutsideARun() {
    WindowUnderTest w;
    QVERIFY(w.ShowAndActivate());
    MainWindow& form = *w.form;
    const QImage bar = Control<StatusBar>(form, "StatusBar1")->grab().toImage();
    const QRect panel = Control<StatusBar>(form, "StatusBar1")->PanelRect(0);
    QVERIFY(Control<QProgressBar>(form, "ProgressBar1")->isHidden());
    // The background colour is read at mid-height, 2 pixels in from the bar's right edge.
    const QRgb background = bar.pixel(bar.width() - 2, bar.height() / 2);
    // Every pixel of the panel's middle row, leaving 2 pixels at each side, must match that
    // background.
    for (int x = 2; x < panel.width() - 2; ++x)
      QCOMPARE(bar.pixel(panel.left() + x, panel.center().y()), background);
    // Other panels are not handed to the handler's painting.
    QImage untouched(10, 10, QImage::Format_ARGB32);
    // White is the marker: OnDrawPanel called for panel 1 has to leave this image unpainted.
    untouched.fill(Qt::white);
    QPainter painter(&untouched);
    StatusBar* bar1 = Control<StatusBar>(form, "StatusBar1");
    bar1->OnDrawPanel(*bar1, painter, 1, QRect(0, 0, 10, 10));
    painter.end();
    QCOMPARE(untouched.pixel(5, 5), QColor(Qt::white).rgb());
  }

  void errorReportAddsAFullStopAfterHigherCodes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // Expected pairs: a full stop is added after a letter, a slash or an accented letter; none
    // after a full stop, an exclamation mark or a closing parenthesis; and empty text stays empty.
    QTest::newRow("letter") << "Unable to write to /x"
                            << "Unable to write to /x.";
    QTest::newRow("full stop") << "Feito."
                               << "Feito.";
    QTest::newRow("exclamation") << "Falha!"
                                 << "Falha!";
    QTest::newRow("closing parenthesis") << "COD (3)"
                                         << "COD (3)";
    QTest::newRow("slash") << "C:/"
                           << "C:/.";
    QTest::newRow("accented") << "não"
                              << "não.";
    QTest::newRow("empty") << ""
                           << "";
  }
  void errorReportAddsAFullStopAfterHigherCodes() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(ErrorReportText(text), shown);
  }

  void guardedHandlerReportsAndGoesOn() {
    RecordingServices services;
    bool after = false;
    // The FileError text is shown with a full stop and a Critical icon.
    RunGuarded(services, nullptr, [] { throw vizod::FileError("Arquivo em uso"); });
    // The runtime_error is also reported, which makes two messages in all.
    RunGuarded(services, nullptr, [] { throw std::runtime_error("x"); });
    // After the two failures this handler still runs: RunGuarded reports an exception and returns
    // normally.
    RunGuarded(services, nullptr, [&] { after = true; });
    QVERIFY(after);
    QCOMPARE(services.messages.size(), std::size_t{2});
    QCOMPARE(services.messages[0].text, QStringLiteral("Arquivo em uso."));
    QCOMPARE(services.messages[0].icon, QMessageBox::Critical);
  }
};

// QTEST_MAIN creates the application and runs the private slots in order; the moc include supplies
// the Q_OBJECT code.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
