#include "app/main_window.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QEvent>
#include <QGroupBox>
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

#include "app/about_box.h"
#include "app/error_report.h"
#include "app/open_dialog.h"
#include "app/qt_run_ui.h"
#include "app/settings.h"
#include "app/start_up.h"
#include "app/status_bar.h"
#include "app/window_services.h"
#include "run/generation_run.h"

TForm1* Form1 = nullptr;

vizod::DeviceInfo& ProgramDeviceInfo() {
  static vizod::DeviceInfo deviceInfo;
  return deviceInfo;
}

namespace {

const QString kCaption = QStringLiteral("Gerador de Arquivo RPS de Cupons Fiscais (NFS-e) ");
const QString kCaptionVersion = QStringLiteral("Versão 1.0.0.1");
const QString kSaoPauloPanelText = QStringLiteral("Nota Fiscal Paulistana (São Paulo-SP)");
const QString kMfFilter = QStringLiteral("Todos (*.*)|*.*|Dispositivos de MF (*.MF)|*.MF");
const QString kMfdFilter = QStringLiteral("Todos (*.*)|*.*|Dispositivos de MFD (*.MFD)|*.MFD");
constexpr int kClientWidth = 530;
constexpr int kClientHeight = 478;

#ifdef _WIN32
const QString kDefaultDumpFolder = QStringLiteral("C:\\");
#else
const QString kDefaultDumpFolder = QStringLiteral("/");
#endif

// Everything up to and including the last path separator (or drive colon on Windows).
QString FolderPart(const QString& path) {
#ifdef _WIN32
  const qsizetype cut = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u':'));
#else
  const qsizetype cut = path.lastIndexOf(u'/');
#endif
  return path.left(cut + 1);
}

std::chrono::year_month_day ToYearMonthDay(const QDate& date) {
  return std::chrono::year_month_day{std::chrono::year{date.year()},
                                     std::chrono::month{static_cast<unsigned>(date.month())},
                                     std::chrono::day{static_cast<unsigned>(date.day())}};
}

template <class Widget>
Widget* Create(QWidget* parent, const char* name, int left, int top, int width, int height) {
  auto* widget = new Widget(parent);
  widget->setObjectName(QString::fromLatin1(name));
  widget->setGeometry(left, top, width, height);
  return widget;
}

// A label takes the width of its text.
QLabel* CreateLabel(QWidget* parent, const char* name, int left, int top, const QString& caption) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->move(left, top);
  label->adjustSize();
  return label;
}

// A date picker whose fields change with the arrow keys; Tab leaves it, as in the keyboard order.
class DatePicker : public QDateTimeEdit {
 public:
  using QDateTimeEdit::QDateTimeEdit;

 protected:
  bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
};

QDateTimeEdit* CreateDatePicker(QWidget* parent, const char* name, int left, int top) {
  auto* picker = Create<DatePicker>(parent, name, left, top, 89, 21);
  picker->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
  picker->setCalendarPopup(true);
  picker->setFont(WindowFont(QStringLiteral("Tahoma"), 11));
  return picker;
}

QLineEdit* CreatePathEdit(QWidget* parent, const char* name, int left, int top) {
  auto* edit = Create<QLineEdit>(parent, name, left, top, 217, 21);
  edit->setFont(WindowFont(QStringLiteral("MS Sans Serif"), 11));
  return edit;
}

QPushButton* CreateButton(QWidget* parent, const char* name, const QString& caption, int left,
                          int top, int width, int height) {
  auto* button = Create<QPushButton>(parent, name, left, top, width, height);
  button->setText(caption);
  button->setAutoDefault(false);
  return button;
}

}  // namespace

TForm1::TForm1(const QString& programFolder, WindowServices* services, QWidget* parent)
    : QMainWindow(parent), programFolder_(programFolder), services_(services) {
  if (!services_) {
    ownServices_ = std::make_unique<QtWindowServices>();
    services_ = ownServices_.get();
  }
  setObjectName(QStringLiteral("Form1"));
  setFont(WindowFont(QStringLiteral("Tahoma"), 13));
  // Single fixed border: system menu and minimise button, no maximise button.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  CreateControls();
  CreateStatusBars();
  CreateMenu();
  SetTabOrder();
  ConnectHandlers();
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::CreateControls() {
  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("ClientArea"));
  client->setFixedSize(kClientWidth, kClientHeight);
  setCentralWidget(client);

  grpTermica = Create<QGroupBox>(client, "grpTermica", 0, 0, 530, 420);

  GroupBox2 = Create<QGroupBox>(grpTermica, "GroupBox2", 2, 18, 526, 105);
  GroupBox2->setTitle(QStringLiteral("Fonte de Dados "));
  rbSelecionaBin = Create<QRadioButton>(GroupBox2, "rbSelecionaBin", 16, 24, 273, 25);
  rbSelecionaBin->setText(QStringLiteral("Informar caminho para binários"));
  rbSelecionaBin->setChecked(true);
  rbAutomatico = Create<QRadioButton>(GroupBox2, "rbAutomatico", 16, 52, 273, 25);
  rbAutomatico->setText(QStringLiteral("Download automático dos binários"));

  GroupBox3 = Create<QGroupBox>(grpTermica, "GroupBox3", 2, 123, 526, 97);
  GroupBox3->setTitle(QStringLiteral("Seleção da data de movimento"));
  Label5 = CreateLabel(GroupBox3, "Label5", 91, 33, QStringLiteral("Data inicial:"));
  dtpDataIniMFD = CreateDatePicker(GroupBox3, "dtpDataIniMFD", 171, 28);
  Label6 = CreateLabel(GroupBox3, "Label6", 92, 64, QStringLiteral("Data final:"));
  dtpDataFinMFD = CreateDatePicker(GroupBox3, "dtpDataFinMFD", 171, 60);

  GroupBox1 = Create<QGroupBox>(grpTermica, "GroupBox1", 2, 220, 526, 92);
  GroupBox1->setTitle(QStringLiteral("Seleção dos arquivos binários"));
  GroupBox1->setEnabled(false);
  Label7 = CreateLabel(GroupBox1, "Label7", 13, 29, QStringLiteral("Binário MF:"));
  txtCaminhoBinMF = CreatePathEdit(GroupBox1, "txtCaminhoBinMF", 101, 26);
  BitBtn2 = CreateButton(GroupBox1, "BitBtn2", QStringLiteral("..."), 325, 27, 25, 19);
  Label8 = CreateLabel(GroupBox1, "Label8", 13, 59, QStringLiteral("Binário MFD:"));
  txtCaminhoBinMFD = CreatePathEdit(GroupBox1, "txtCaminhoBinMFD", 101, 55);
  BitBtn3 = CreateButton(GroupBox1, "BitBtn3", QStringLiteral("..."), 328, 57, 22, 18);

  DescontoHabilitado = Create<QCheckBox>(grpTermica, "DescontoHabilitado", 16, 320, 377, 17);
  DescontoHabilitado->setText(QStringLiteral("Desconto para ISSQN habilitado no ECF"));
  DescontoHabilitado->setChecked(true);

  BitBtn4 = CreateButton(grpTermica, "BitBtn4", QStringLiteral("&Gera Arquivo de lote RPS"), 8, 352,
                         505, 62);
  BitBtn4->setFont(WindowFont(QStringLiteral("Tahoma"), 13, true));

  ProgressBar1 = Create<QProgressBar>(client, "ProgressBar1", 280, 32, 97, 17);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  ProgressBar1->setTextVisible(false);
  ProgressBar1->hide();

  OpenDialog1 = new TOpenDialog(this);
  OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
}

void TForm1::CreateStatusBars() {
  QWidget* client = centralWidget();
  StatusBar1 = Create<TStatusBar>(client, "StatusBar1", 0, 420, 530, 28);
  StatusBar1->setFont(WindowFont(QStringLiteral("Tahoma"), 11, true));
  StatusBar1->SetTextColor(palette().buttonText().color());
  StatusBar1->SetPanels({{150, QString(), true}, {0, QString(), false}});
  StatusBar1->OnDrawPanel = [this](TStatusBar& bar, QPainter& painter, int panel,
                                   const QRect& rect) {
    Guarded([&] { StatusBar1DrawPanel(bar, painter, panel, rect); });
  };

  StatusBar2 = Create<TStatusBar>(client, "StatusBar2", 0, 448, 530, 30);
  StatusBar2->setFont(WindowFont(QStringLiteral("Tahoma"), 11));
  StatusBar2->SetTextColor(QColor(0x80, 0, 0));
  StatusBar2->SetPanels({{0, QString(), false}});
}

void TForm1::CreateMenu() {
  MainMenu1 = menuBar();
  MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
  Programa1 = MainMenu1->addMenu(QStringLiteral("Programa"));
  Programa1->setObjectName(QStringLiteral("Programa1"));
  NotaFiscalPaulista1 = Programa1->addAction(QStringLiteral("SP - Nota Fiscal &Paulistana "));
  NotaFiscalPaulista1->setObjectName(QStringLiteral("NotaFiscalPaulista1"));
  NotaFiscalPaulista1->setCheckable(true);
  Sobre1 = MainMenu1->addAction(QStringLiteral("&Sobre"));
  Sobre1->setObjectName(QStringLiteral("Sobre1"));
  Sair1 = MainMenu1->addAction(QStringLiteral("Sai&r"));
  Sair1->setObjectName(QStringLiteral("Sair1"));
}

void TForm1::SetTabOrder() {
  QWidget* const order[] = {dtpDataIniMFD,    dtpDataFinMFD,     BitBtn4, txtCaminhoBinMF,
                            txtCaminhoBinMFD, BitBtn2,           BitBtn3, rbSelecionaBin,
                            rbAutomatico,     DescontoHabilitado};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
}

void TForm1::ConnectHandlers() {
  // A radio button's handler runs when it becomes selected, not when it is clicked again.
  connect(rbSelecionaBin, &QRadioButton::toggled, this, [this](bool checked) {
    if (checked) rbSelecionaBinClick();
  });
  connect(rbAutomatico, &QRadioButton::toggled, this, [this](bool checked) {
    if (checked) rbAutomaticoClick();
  });
  connect(BitBtn2, &QPushButton::clicked, this, &TForm1::BitBtn2Click);
  connect(BitBtn3, &QPushButton::clicked, this, &TForm1::BitBtn3Click);
  connect(BitBtn4, &QPushButton::clicked, this, &TForm1::BitBtn4Click);
  connect(NotaFiscalPaulista1, &QAction::triggered, this, &TForm1::NotaFiscalPaulista1Click);
  connect(Sobre1, &QAction::triggered, this, &TForm1::Sobre1Click);
  connect(Sair1, &QAction::triggered, this, &TForm1::Sair1Click);
}

template <class Body>
void TForm1::Guarded(Body&& body) {
  RunGuarded(*services_, this, std::forward<Body>(body));
}

QString TForm1::RpsIniPath() const {
  return programFolder_ + QStringLiteral("RPS.INI");
}
QString TForm1::GeradorIniPath() const {
  return programFolder_ + QStringLiteral("gerador.ini");
}

bool TForm1::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate && !activated_) {
    activated_ = true;
    FormActivate();
  }
  return QMainWindow::event(event);
}

void TForm1::showEvent(QShowEvent* event) {
  if (!centred_) {
    centred_ = true;
    if (const QScreen* desktop = screen()) {
      QRect frame = frameGeometry();
      frame.moveCenter(desktop->availableGeometry().center());
      move(frame.topLeft());
    }
  }
  QMainWindow::showEvent(event);
}

void TForm1::FormCreate() {
  Guarded([this] {
    dtpDataIniMFD->setDateTime(QDateTime::currentDateTime());
    dtpDataFinMFD->setDateTime(QDateTime::currentDateTime());
    setWindowTitle(kCaption + kCaptionVersion);
  });
}

void TForm1::FormActivate() {
  Guarded([this] {
    Municipality_ = ReadSetting(RpsIniPath(), "CONFIG", "DEFAULT", QStringLiteral("SP"));
    if (Municipality_ == QStringLiteral("SP")) SelectSaoPaulo();
    const QDateTime today(QDate::currentDate(), QTime(0, 0));
    dtpDataIniMFD->setDateTime(today);
    dtpDataFinMFD->setDateTime(today);
    dtpDataIniMFD->setFocus();
    SetFileGroupEnabled(true);
  });
}

void TForm1::SetFileGroupEnabled(bool enabled) {
  GroupBox1->setEnabled(enabled);
  Label7->setEnabled(enabled);
  Label8->setEnabled(enabled);
}

void TForm1::rbSelecionaBinClick() {
  Guarded([this] { SetFileGroupEnabled(true); });
}

void TForm1::rbAutomaticoClick() {
  Guarded([this] { SetFileGroupEnabled(false); });
}

void TForm1::SelectSaoPaulo() {
  NotaFiscalPaulista1->setChecked(true);
  StatusBar1->SetPanelText(1, kSaoPauloPanelText);
  Municipality_ = QStringLiteral("SP");
  SaveMunicipality();
}

void TForm1::NotaFiscalPaulista1Click() {
  Guarded([this] { SelectSaoPaulo(); });
}

void TForm1::SaveMunicipality() {
  WriteSetting(GeradorIniPath(), "Config", "DEFAULT", Municipality_);
}

void TForm1::ChooseDumpFile(const QString& filter, QLineEdit& edit) {
  OpenDialog1->InitialDir = ReadSetting(RpsIniPath(), "PATH", "Binarios", kDefaultDumpFolder);
  OpenDialog1->Filter = filter;
  OpenDialog1->FilterIndex = 2;
  if (!services_->ExecuteOpenDialog(this, *OpenDialog1)) return;
  edit.setText(OpenDialog1->FileName);
  WriteSetting(RpsIniPath(), "PATH", "Binarios", FolderPart(OpenDialog1->FileName));
}

void TForm1::BitBtn2Click() {
  Guarded([this] { ChooseDumpFile(kMfFilter, *txtCaminhoBinMF); });
}

void TForm1::BitBtn3Click() {
  Guarded([this] { ChooseDumpFile(kMfdFilter, *txtCaminhoBinMFD); });
}

void TForm1::BitBtn4Click() {
  Guarded([this] {
    vizod::RunInputs inputs;
    inputs.start = ToYearMonthDay(dtpDataIniMFD->date());
    inputs.end = ToYearMonthDay(dtpDataFinMFD->date());
    inputs.automatic = rbAutomatico->isChecked();
    inputs.mfPath = NativePath(txtCaminhoBinMF->text());
    inputs.mfdPath = NativePath(txtCaminhoBinMFD->text());
    inputs.discountEnabled = DescontoHabilitado->isChecked();
    QtRunUi ui(*services_, this);
    vizod::GenerationRun(inputs, services_->DeviceLibrary(), ProgramDeviceInfo(), ui);
  });
}

void TForm1::Sobre1Click() {
  Guarded([this] {
    if (AboutBox) services_->ShowModal(*AboutBox);
  });
}

void TForm1::Sair1Click() {
  Guarded([this] { close(); });
}

void TForm1::StatusBar1DrawPanel(TStatusBar&, QPainter& painter, int panel, const QRect& rect) {
  if (panel != 0) return;
  // The rectangle's right and bottom edges are exclusive; the bar is one pixel larger each way.
  const int left = rect.left(), top = rect.top();
  const int right = rect.left() + rect.width(), bottom = rect.top() + rect.height();
  ProgressBar1->resize(right - left + 1, bottom - top + 1);
  ProgressBar1->render(&painter, QPoint(left, top), QRegion(),
                       QWidget::DrawWindowBackground | QWidget::DrawChildren);
}
