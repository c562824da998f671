#include "app/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTimeEdit>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QStyleOptionProgressBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <type_traits>

#include "app/about_box.h"
#include "app/error_report.h"
#include "app/open_dialog.h"
#include "app/qt_run_ui.h"
#include "app/start_up.h"
#include "app/status_bar.h"
#include "app/window_services.h"
#include "ui/elided_path.h"
#include "ui/user_guide.h"
#include "ui/window_layout.h"
#include "ui/window_texts.h"

namespace {

using vizod::MemoryKind;

QString Text(const char* utf8) {
  return QString::fromUtf8(utf8);
}

// The native 8-bit form of a path, as files are opened by.
std::string NativePath(const QString& path) {
  return path.toLocal8Bit().toStdString();
}

std::chrono::year_month_day ToYearMonthDay(const QDate& date) {
  return std::chrono::year_month_day{std::chrono::year{date.year()},
                                     std::chrono::month{static_cast<unsigned>(date.month())},
                                     std::chrono::day{static_cast<unsigned>(date.day())}};
}

QDate ToQDate(const std::chrono::year_month_day& date) {
  return QDate(static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
               static_cast<int>(static_cast<unsigned>(date.day())));
}

// A control of the window's table (ui/window_layout.h), placed as the table says. A caption
// is the table's.
template <class Widget>
Widget* Create(QWidget* parent, const char* name) {
  auto* widget = new Widget(parent);
  widget->setObjectName(QString::fromLatin1(name));
  const vizod::WindowControlRow* row = vizod::FindMainWindowControl(name);
  if (!row) qFatal("the window's table has no control named %s", name);
  const vizod::ControlPlace& place = row->place;
  widget->setGeometry(place.left, place.top, place.width, place.height);
  if constexpr (std::is_base_of_v<QGroupBox, Widget>) {
    if (row->caption) widget->setTitle(Text(row->caption));
  } else if constexpr (std::is_base_of_v<QAbstractButton, Widget>) {
    if (row->caption) widget->setText(Text(row->caption));
  }
  return widget;
}

// A label takes the size of its text.
QLabel* CreateLabel(QWidget* parent, const char* name) {
  const vizod::WindowControlRow* row = vizod::FindMainWindowControl(name);
  if (!row) qFatal("the window's table has no control named %s", name);
  auto* label = new QLabel(Text(row->caption), parent);
  label->setObjectName(QString::fromLatin1(name));
  label->move(row->place.left, row->place.top);
  label->adjustSize();
  return label;
}

// Holds the controls when the screen cannot show them all; its natural size is theirs, so
// that the window is as large as the table says wherever it fits.
class ControlsScrollArea : public QScrollArea {
 public:
  using QScrollArea::QScrollArea;
  QSize sizeHint() const override {
    const int frame = 2 * frameWidth();
    return widget() ? widget()->size() + QSize(frame, frame) : QScrollArea::sizeHint();
  }

  // The control that has the keyboard, or takes it, stays in view whole where it can, not only
  // its text cursor.
  void KeepInView(QWidget* focus) {
    if (!focus || !widget() || !widget()->isAncestorOf(focus)) return;
    constexpr int kMargin = 8;
    const QRect place(focus->mapTo(widget(), QPoint(0, 0)), focus->size());
    ensureVisible(place.center().x(), place.center().y(), place.width() / 2 + kMargin,
                  place.height() / 2 + kMargin);
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QScrollArea::resizeEvent(event);
    KeepInView(QApplication::focusWidget());
  }
};

// A date picker whose fields change with the arrow keys; Tab leaves it, as in the keyboard order.
// A click selects the whole field under the pointer, so that what the user types next replaces
// that field: a caret left inside a full field would refuse every digit typed.
// A whole date typed from the day on ("31/12/2026") comes out as typed: the picker alone would
// cut the 31 to the days of the month it showed while the day was typed. A typed date the
// calendar lacks gives the date back as it was before the typing.
class DatePicker : public QDateTimeEdit {
 public:
  explicit DatePicker(QWidget* parent) : QDateTimeEdit(parent) {
    lineEdit()->installEventFilter(this);
  }

 protected:
  bool focusNextPrevChild(bool next) override {
    // A separator typed moves to the next field of the date, not to the next control.
    if (separatorTyped_) return QDateTimeEdit::focusNextPrevChild(next);
    // Past QDateTimeEdit on purpose, which would move between the date's fields.
    return QWidget::focusNextPrevChild(next);  // NOLINT(bugprone-parent-virtual-call)
  }

  void keyPressEvent(QKeyEvent* event) override {
    const QString text = event->text();
    const bool plain = !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
    const bool digit = plain && text.size() == 1 && text[0].isDigit();
    const bool separator = plain && text == QStringLiteral("/");
    if (!digit && !separator) {
      typed_.clear();
      QDateTimeEdit::keyPressEvent(event);
      return;
    }
    // Followed only from the start of the day, in a day-first form.
    const bool dayFirst = displayFormat().startsWith(QStringLiteral("dd/MM/"));
    if (typed_.isEmpty()) {
      if (!dayFirst || !digit || currentSection() != DaySection) {
        QDateTimeEdit::keyPressEvent(event);
        return;
      }
      before_ = date();
    }
    typed_ += text;
    separatorTyped_ = separator;
    QDateTimeEdit::keyPressEvent(event);
    separatorTyped_ = false;
    TakeTypedDate();
  }

  void focusOutEvent(QFocusEvent* event) override {
    typed_.clear();
    QDateTimeEdit::focusOutEvent(event);
  }
  void mousePressEvent(QMouseEvent* event) override {
    typed_.clear();
    QDateTimeEdit::mousePressEvent(event);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonPress) typed_.clear();
    const bool handled = QDateTimeEdit::eventFilter(watched, event);
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease &&
        !lineEdit()->hasSelectedText())
      setSelectedSection(currentSection());
    return handled;
  }

 private:
  // The day and the month typed so far, and the year once it has its four digits.
  void TakeTypedDate() {
    const QStringList parts = typed_.split(QLatin1Char('/'));
    if (parts.size() < 2 || parts[0].isEmpty() || parts[1].isEmpty()) return;
    const bool wholeMonth = parts[1].size() == 2 || parts.size() > 2;
    if (!wholeMonth) return;
    const bool wholeYear = parts.size() > 2 && parts[2].size() == 4;
    if (parts.size() > 2 && !wholeYear) return;
    const int year = wholeYear ? parts[2].toInt() : date().year();
    const QDate typed(year, parts[1].toInt(), parts[0].toInt());
    if (typed.isValid()) {
      if (typed != date()) KeepSection([&] { setDate(typed); });
    } else if (wholeYear) {
      // A day the calendar lacks: refused here, before anything can use it.
      typed_.clear();
      KeepSection([&] { setDate(before_); });
      QApplication::beep();
    }
    if (wholeYear) typed_.clear();
  }

  template <class Change>
  void KeepSection(Change&& change) {
    const Section section = currentSection();
    const int cursor = lineEdit()->cursorPosition();
    change();
    setCurrentSection(section);
    lineEdit()->setCursorPosition(cursor);
  }

  QString typed_;
  QDate before_;
  bool separatorTyped_ = false;
};

QDateTimeEdit* CreateDatePicker(QWidget* parent, const char* name) {
  auto* picker = Create<DatePicker>(parent, name);
  picker->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
  picker->setCalendarPopup(true);
  picker->setFont(WindowFont(QStringLiteral("Tahoma"), 11));
  return picker;
}

// The progress bar that the status bar's panel 0 shows. It is never shown itself: its picture is
// drawn into the panel through the style, which paints on any surface, where rendering the hidden
// widget gave nothing on a real X server.
class PanelProgressBar : public QProgressBar {
 public:
  using QProgressBar::QProgressBar;

  void PaintInto(QPainter& painter, const QPoint& topLeft) const {
    QStyleOptionProgressBar option;
    initStyleOption(&option);
    option.rect = QRect(topLeft, size());
    style()->drawControl(QStyle::CE_ProgressBar, &option, &painter, this);
  }
};

// A dump's path field. While another control has the keyboard, a path wider than the field shows
// with folders taken out of its middle and the file's name whole, so that the MF and the MFD of
// one folder never look the same; the text itself stays the whole path, and its tip shows it.
class PathEdit : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;

 protected:
  void paintEvent(QPaintEvent* event) override {
    QStyleOptionFrame option;
    initStyleOption(&option);
    // QLineEdit leaves this much room on either side of its text.
    constexpr int kTextMargin = 2;
    const QRect area = style()
                           ->subElementRect(QStyle::SE_LineEditContents, &option, this)
                           .marginsRemoved(textMargins())
                           .adjusted(kTextMargin, 0, -kTextMargin, 0);
    const QFontMetrics metrics = fontMetrics();
    const auto fits = [&](const QString& shown) {
      return metrics.horizontalAdvance(shown) <= area.width();
    };
    if (hasFocus() || fits(text())) {
      QLineEdit::paintEvent(event);
      return;
    }
    const QString shown = QString::fromStdString(vizod::ElidedPath(
        text().toStdString(),
        [&](const std::string& candidate) { return fits(QString::fromStdString(candidate)); }));
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, shown);
  }
};

QLineEdit* CreatePathEdit(QWidget* parent, const char* name) {
  auto* edit = Create<PathEdit>(parent, name);
  edit->setFont(WindowFont(QStringLiteral("MS Sans Serif"), 11));
  return edit;
}

QPushButton* CreateButton(QWidget* parent, const char* name) {
  auto* button = Create<QPushButton>(parent, name);
  button->setAutoDefault(false);
  return button;
}

QAction* NamedAction(QAction* action, const char* name) {
  action->setObjectName(QString::fromLatin1(name));
  return action;
}

}  // namespace

MainWindow::MainWindow(const QString& programFolder, WindowServices* services, QWidget* parent)
    : QMainWindow(parent),
      services_(services),
      logic_(NativePath(programFolder), *this),
      programFolder_(NativePath(programFolder)) {
  if (!services_) {
    ownServices_ = std::make_unique<QtWindowServices>();
    services_ = ownServices_.get();
  }
  setObjectName(QStringLiteral("Form1"));
  setFont(WindowFont(QStringLiteral("Tahoma"), 13));
  // System menu and minimise button, no maximise button. The border is fixed where the screen
  // shows the whole window (FitToScreen).
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  CreateControls();
  CreateStatusBars();
  CreateMenu();
  SetTabOrder();
  ConnectHandlers();
  ApplyEnabledStates();
  // Created hidden with the window, shown modally again and again by "&Sobre".
  aboutBox_ = new AboutBox(this);
  ShowCreationState();
}

// Before the controls go: their focus moves as they are destroyed.
MainWindow::~MainWindow() {
  disconnect(focusConnection_);
}

void MainWindow::CreateControls() {
  // The client area: the controls, in a scroll area that scrolls only where the screen is too
  // small for them, and the status bars below it, always in view.
  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("ClientArea"));
  auto* column = new QVBoxLayout(client);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  setCentralWidget(client);
  auto* scroll = new ControlsScrollArea(client);
  controlsScroll_ = scroll;
  focusConnection_ = connect(qApp, &QApplication::focusChanged, scroll,
                             [scroll](QWidget*, QWidget* now) { scroll->KeepInView(now); });
  controlsScroll_->setObjectName(QStringLiteral("ControlsScroll"));
  controlsScroll_->setFrameShape(QFrame::NoFrame);
  controlsScroll_->setWidgetResizable(false);
  // Tab goes from control to control; the area scrolls to the one that takes the keyboard.
  controlsScroll_->setFocusPolicy(Qt::NoFocus);
  column->addWidget(controlsScroll_, 1);
  // A child of the window from the start, so that each label is sized in the window's font.
  auto* controls = new QWidget(client);
  controls->setObjectName(QStringLiteral("ControlsArea"));

  printerGroup_ = Create<QGroupBox>(controls, vizod::kControlsGroupName);
  controls->setFixedSize(printerGroup_->size());

  sourceGroup_ = Create<QGroupBox>(printerGroup_, "GroupBox2");
  manualRadio_ = Create<QRadioButton>(sourceGroup_, "rbSelecionaBin");
  manualRadio_->setChecked(true);
  automaticRadio_ = Create<QRadioButton>(sourceGroup_, "rbAutomatico");

  periodGroup_ = Create<QGroupBox>(printerGroup_, "GroupBox3");
  startDateLabel_ = CreateLabel(periodGroup_, "Label5");
  startDatePicker_ = CreateDatePicker(periodGroup_, "dtpDataIniMFD");
  endDateLabel_ = CreateLabel(periodGroup_, "Label6");
  endDatePicker_ = CreateDatePicker(periodGroup_, "dtpDataFinMFD");

  dumpFilesGroup_ = Create<QGroupBox>(printerGroup_, "GroupBox1");
  mfPathLabel_ = CreateLabel(dumpFilesGroup_, "Label7");
  mfPathEdit_ = CreatePathEdit(dumpFilesGroup_, "txtCaminhoBinMF");
  chooseMfButton_ = CreateButton(dumpFilesGroup_, "BitBtn2");
  mfdPathLabel_ = CreateLabel(dumpFilesGroup_, "Label8");
  mfdPathEdit_ = CreatePathEdit(dumpFilesGroup_, "txtCaminhoBinMFD");
  chooseMfdButton_ = CreateButton(dumpFilesGroup_, "BitBtn3");

  // A label's access key takes the keyboard to its field.
  startDateLabel_->setBuddy(startDatePicker_);
  endDateLabel_->setBuddy(endDatePicker_);
  mfPathLabel_->setBuddy(mfPathEdit_);
  mfdPathLabel_->setBuddy(mfdPathEdit_);

  discountCheck_ = Create<QCheckBox>(printerGroup_, "DescontoHabilitado");
  discountCheck_->setChecked(true);

  generateButton_ = CreateButton(printerGroup_, vizod::kGenerateButtonName);
  generateButton_->setFont(WindowFont(QStringLiteral("Tahoma"), 13, true));
  // Beside Gera; the table enables it alone while a run works.
  cancelButton_ = CreateButton(printerGroup_, vizod::kCancelButtonName);
  controlsScroll_->setWidget(controls);

  // Sized as the panel it is painted into.
  progressBar_ = new PanelProgressBar(client);
  progressBar_->setObjectName(QStringLiteral("ProgressBar1"));
  progressBar_->setRange(0, 100);
  progressBar_->setValue(0);
  progressBar_->setTextVisible(false);
  progressBar_->hide();
  busyTimer_ = new QTimer(this);
  busyTimer_->setInterval(vizod::kBusyStepMilliseconds);
  connect(busyTimer_, &QTimer::timeout, this, [this] { StepBusyIndicator(); });

  openDialog_ = new OpenDialog(this);
  openDialog_->setObjectName(QStringLiteral("OpenDialog1"));
}

void MainWindow::CreateStatusBars() {
  QWidget* client = centralWidget();
  // Below the controls, as wide as the window: only their height is the table's.
  const auto addBar = [client](const char* name) {
    auto* bar = Create<StatusBar>(client, name);
    bar->setFixedHeight(bar->height());
    client->layout()->addWidget(bar);
    return bar;
  };
  municipalityBar_ = addBar(vizod::kUpperStatusBarName);
  municipalityBar_->setFont(WindowFont(QStringLiteral("Tahoma"), 11, true));
  municipalityBar_->SetTextColor(palette().buttonText().color());
  municipalityBar_->SetPanels({{150, QString(), true}, {0, QString(), false}});
  municipalityBar_->OnDrawPanel = [this](StatusBar&, QPainter& painter, int panel,
                                         const QRect& rect) {
    Guarded([&] { PaintProgressPanel(painter, panel, rect); });
  };

  messageBar_ = addBar(vizod::kLowerStatusBarName);
  messageBar_->setFont(WindowFont(QStringLiteral("Tahoma"), 11));
  messageBar_->SetTextColor(QColor(0x80, 0, 0));
  messageBar_->SetPanels({{0, QString(), false}});
}

void MainWindow::CreateMenu() {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MainMenu1"));
  QMenu* program = bar->addMenu(Text(vizod::kProgramMenuCaption));
  program->setObjectName(QStringLiteral("Programa1"));
  saoPauloAction_ =
      NamedAction(program->addAction(Text(vizod::kSaoPauloMenuCaption)), "NotaFiscalPaulista1");
  saoPauloAction_->setCheckable(true);
  aboutAction_ = NamedAction(bar->addAction(Text(vizod::kAboutMenuCaption)), "Sobre1");
  helpAction_ = NamedAction(bar->addAction(Text(vizod::kHelpMenuCaption)), "Ajuda1");
  helpAction_->setShortcut(QKeySequence::HelpContents);
  exitAction_ = NamedAction(bar->addAction(Text(vizod::kExitMenuCaption)), "Sair1");
}

// The window's controls by their names; a control the table names and the window lacks is
// left out.
QWidget* MainWindow::ControlNamed(const char* name) const {
  return findChild<QWidget*>(QString::fromLatin1(name));
}

void MainWindow::SetTabOrder() {
  QWidget* previous = nullptr;
  for (const vizod::WindowControlRow* row : vizod::MainWindowTabOrder()) {
    QWidget* control = ControlNamed(row->name);
    if (!control) continue;
    if (previous) setTabOrder(previous, control);
    previous = control;
  }
  // Enter runs Gera from any control of the window, when Gera may run.
  for (const QKeySequence& key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
    auto* shortcut = new QShortcut(key, this);
    connect(shortcut, &QShortcut::activated, this, [this] {
      // A button with an action of its own ("...") does that action, as on Windows.
      auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget());
      if (button && button != generateButton_ && isAncestorOf(button)) {
        if (button->isEnabled()) button->click();
        return;
      }
      if (generateButton_->isEnabled()) generateButton_->click();
    });
  }
  // Esc stops the run that works, as Cancelar does.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, [this] {
    if (cancelButton_->isEnabled()) cancelButton_->click();
  });
}

void MainWindow::ConnectHandlers() {
  // A radio button's handler runs when it becomes selected, not when it is clicked again.
  connect(manualRadio_, &QRadioButton::toggled, this, [this](bool checked) {
    if (checked) Guarded([this] { logic_.SelectManualMode(); });
  });
  connect(automaticRadio_, &QRadioButton::toggled, this, [this](bool checked) {
    if (checked) Guarded([this] { logic_.SelectAutomaticMode(); });
  });
  for (QLineEdit* edit : {mfPathEdit_, mfdPathEdit_})
    connect(edit, &QLineEdit::textChanged, this, [this] {
      if (logic_.Activated()) Guarded([this] { logic_.ShowFirstStep(); });
    });
  for (QLineEdit* edit : {mfPathEdit_, mfdPathEdit_})
    connect(edit, &QLineEdit::textChanged, edit,
            [edit](const QString& text) { edit->setToolTip(text); });
  connect(chooseMfButton_, &QPushButton::clicked, this,
          [this] { Guarded([this] { ChooseDump(MemoryKind::kMf); }); });
  connect(chooseMfdButton_, &QPushButton::clicked, this,
          [this] { Guarded([this] { ChooseDump(MemoryKind::kMfd); }); });
  connect(generateButton_, &QPushButton::clicked, this,
          [this] { Guarded([this] { Generate(); }); });
  connect(cancelButton_, &QPushButton::clicked, this,
          [this] { Guarded([this] { logic_.CancelRun(); }); });
  connect(saoPauloAction_, &QAction::triggered, this,
          [this] { Guarded([this] { logic_.SelectSaoPaulo(); }); });
  connect(aboutAction_, &QAction::triggered, this,
          [this] { Guarded([this] { services_->ShowModal(*aboutBox_); }); });
  connect(helpAction_, &QAction::triggered, this, [this] { Guarded([this] { OpenUserGuide(); }); });
  connect(exitAction_, &QAction::triggered, this, [this] { Guarded([this] { close(); }); });
}

template <class Body>
void MainWindow::Guarded(Body&& body) {
  RunGuarded(*services_, this, std::forward<Body>(body));
}

QString MainWindow::Municipality() const {
  return QString::fromStdString(logic_.Municipality());
}

bool MainWindow::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate && !logic_.Activated())
    Guarded([this] { logic_.Activate(); });
  return QMainWindow::event(event);
}

// Sized for its screen before it first shows, so that it shows at that size.
void MainWindow::setVisible(bool visible) {
  if (visible && !centred_) FitToScreen();
  QMainWindow::setVisible(visible);
}

void MainWindow::showEvent(QShowEvent* event) {
  if (!centred_) {
    centred_ = true;
    CentreOnDesktop(*this);
    connect(windowHandle(), &QWindow::screenChanged, this, [this] { FitToScreen(); });
  }
  QMainWindow::showEvent(event);
}

// The window at the size the table gives it, fixed, where its screen can show it whole; else as
// large as the screen's free area allows, resizable, with the controls scrolling between the
// menu and the status bars, which stay in view.
void MainWindow::FitToScreen() {
  const QScreen* desktop = screen();
  if (!desktop) return;
  const QSize natural = sizeHint();
  // Before the window is first shown its frame is unknown: a title bar and borders of a usual
  // size stand in for it.
  QSize frame = frameGeometry().size() - geometry().size();
  if (frame.isEmpty()) frame = QSize(16, 40);
  const QSize room = desktop->availableGeometry().size() - frame;
  if (natural.width() <= room.width() && natural.height() <= room.height()) {
    setFixedSize(natural);
    return;
  }
  setMinimumSize(minimumSizeHint().boundedTo(room));
  setMaximumSize(natural);
  resize(natural.boundedTo(room));
}

void MainWindow::ApplyEnabledStates() {
  for (const vizod::WindowControlRow& row : vizod::MainWindowControls()) {
    if (QWidget* control = ControlNamed(row.name))
      control->setEnabled(vizod::ControlEnabled(row.enable, dumpFilesEnabled_, running_));
  }
}

// Until the first activation the pickers hold the moment the window was made.
void MainWindow::ShowCreationState() {
  Guarded([this] {
    startDatePicker_->setDateTime(QDateTime::currentDateTime());
    endDatePicker_->setDateTime(QDateTime::currentDateTime());
    setWindowTitle(Text(vizod::kMainWindowCaption) + Text(vizod::kMainWindowVersion));
  });
}

void MainWindow::Generate() {
  if (!runUi_) runUi_ = std::make_unique<QtRunUi>(*services_, this);
  logic_.StartGenerate(services_->DeviceLibrary(), *runUi_, *this);
}

void MainWindow::OpenUserGuide() {
  const std::string guide = vizod::UserGuidePath(programFolder_);
  if (guide.empty()) {
    services_->ShowMessage(this, Text(vizod::kErrorCaption),
                           QString::fromUtf8(vizod::UserGuideMissingMessage(programFolder_)),
                           QMessageBox::Critical);
    return;
  }
  services_->OpenDocument(QString::fromUtf8(guide));
}

void MainWindow::ChooseDump(MemoryKind kind) {
  logic_.ChooseDumpFile(
      kind, [this]() -> vizod::DeviceLibrary& { return services_->DeviceLibrary(); }, *this);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  bool mayClose = true;
  Guarded([&] { mayClose = logic_.RequestClose(); });
  if (!mayClose) {
    event->ignore();
    return;
  }
  QMainWindow::closeEvent(event);
}

void MainWindow::Call(const std::function<void()>& task) {
  QMetaObject::invokeMethod(
      this, [&task] { task(); }, Qt::BlockingQueuedConnection);
}

void MainWindow::Post(std::function<void()> task) {
  QMetaObject::invokeMethod(
      this, [this, task = std::move(task)] { Guarded(task); }, Qt::QueuedConnection);
}

void MainWindow::ShowRunning(bool running) {
  // The control that started the work (Gera, a "..." button) gets the keyboard back at its end:
  // disabled meanwhile, it would hand it to the first control of the window.
  if (running) focusBeforeRun_ = QApplication::focusWidget();
  running_ = running;
  ApplyEnabledStates();
  if (!running && focusBeforeRun_ && focusBeforeRun_->isEnabled() && isActiveWindow())
    focusBeforeRun_->setFocus();
  saoPauloAction_->setEnabled(!running);
  progressBar_->setValue(0);
  if (running) {
    busyTimer_->start();
  } else {
    busyTimer_->stop();
  }
  municipalityBar_->update();
}

// A capture that tells how far it has got fills the bar; anything else keeps it busy.
void MainWindow::ShowProgress(int percent) {
  const vizod::ProgressPanel panel = vizod::ProgressPanelFor(percent);
  if (panel.busy) {
    busyTimer_->start();
  } else {
    busyTimer_->stop();
  }
  progressBar_->setValue(panel.position);
  municipalityBar_->update();
}

void MainWindow::StepBusyIndicator() {
  progressBar_->setValue(vizod::NextBusyPosition(progressBar_->value()));
  municipalityBar_->update();
}

void MainWindow::ShowStatus(const std::string& text) {
  messageBar_->SetPanelText(0, QString::fromUtf8(text));
}

void MainWindow::CloseWindow() {
  close();
}

bool MainWindow::AskStopRunAndClose() {
  return services_->AskYesNo(this, Text(vizod::kWarningCaption), Text(vizod::kStopRunQuestion));
}

bool MainWindow::AskKeepCapturedDumps(const std::string& text) {
  return services_->AskYesNo(this, Text(vizod::kWarningCaption), QString::fromUtf8(text));
}

void MainWindow::PaintProgressPanel(QPainter& painter, int panel, const QRect& rect) {
  // Only a run shows its progress: an empty box beside the municipality looks like a field.
  if (panel != 0 || !running_) return;
  // The rectangle's right and bottom edges are exclusive; the bar is one pixel larger each way.
  const int left = rect.left(), top = rect.top();
  const int right = rect.left() + rect.width(), bottom = rect.top() + rect.height();
  progressBar_->resize(right - left + 1, bottom - top + 1);
  static_cast<const PanelProgressBar*>(progressBar_)->PaintInto(painter, QPoint(left, top));
}

std::chrono::year_month_day MainWindow::Today() const {
  return ToYearMonthDay(QDate::currentDate());
}

std::chrono::year_month_day MainWindow::StartDate() const {
  return ToYearMonthDay(startDatePicker_->date());
}

std::chrono::year_month_day MainWindow::EndDate() const {
  return ToYearMonthDay(endDatePicker_->date());
}

bool MainWindow::AutomaticSelected() const {
  return automaticRadio_->isChecked();
}

QLineEdit* MainWindow::DumpPathEdit(MemoryKind kind) const {
  return kind == MemoryKind::kMf ? mfPathEdit_ : mfdPathEdit_;
}

std::string MainWindow::DumpPath(MemoryKind kind) const {
  return DumpPathEdit(kind)->text().toStdString();
}

bool MainWindow::DiscountEnabled() const {
  return discountCheck_->isChecked();
}

void MainWindow::SetPeriod(const vizod::Period& period) {
  startDatePicker_->setDateTime(QDateTime(ToQDate(period.start), QTime(0, 0)));
  endDatePicker_->setDateTime(QDateTime(ToQDate(period.end), QTime(0, 0)));
}

void MainWindow::ShowMode(bool automatic) {
  (automatic ? automaticRadio_ : manualRadio_)->setChecked(true);
}

void MainWindow::FocusStartDate() {
  startDatePicker_->setFocus();
}

void MainWindow::EnableDumpFiles(bool enabled) {
  dumpFilesEnabled_ = enabled;
  ApplyEnabledStates();
}

void MainWindow::ShowSaoPauloSelected() {
  saoPauloAction_->setChecked(true);
  municipalityBar_->SetPanelText(1, Text(vizod::kSaoPauloPanelText));
}

std::optional<std::string> MainWindow::ChooseDumpFile(MemoryKind kind, const std::string& folder) {
  openDialog_->InitialDir = QString::fromStdString(folder);
  openDialog_->Filter = Text(kind == MemoryKind::kMf ? vizod::kMfFilter : vizod::kMfdFilter);
  openDialog_->FilterIndex = vizod::kDumpFilterIndex;
  openDialog_->FileName.clear();
  if (!services_->ExecuteOpenDialog(this, *openDialog_)) return std::nullopt;
  return openDialog_->FileName.toStdString();
}

void MainWindow::ShowWarning(const std::string& text) {
  services_->ShowMessage(this, Text(vizod::kWarningCaption), QString::fromUtf8(text),
                         QMessageBox::Warning);
}

// The field shows the end of the path, where the file's name is; the whole path is its tip.
void MainWindow::SetDumpPath(MemoryKind kind, const std::string& path) {
  QLineEdit* edit = DumpPathEdit(kind);
  edit->setText(QString::fromStdString(path));
  edit->setCursorPosition(edit->text().size());
}
