#pragma once

#include <QMainWindow>
#include <QString>
#include <memory>

#include "device/device_info.h"

class QAction;
class QCheckBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPainter;
class QProgressBar;
class QPushButton;
class QRadioButton;
class TOpenDialog;
class TStatusBar;
class WindowServices;

// The main window: every input of a run, the municipality menu and the two status bars.
class TForm1 : public QMainWindow {
  Q_OBJECT

 public:
  // `programFolder` ends with a separator and holds the settings files. Without `services` the
  // window shows real dialogs and messages; tests pass their own.
  explicit TForm1(const QString& programFolder, WindowServices* services = nullptr,
                  QWidget* parent = nullptr);
  ~TForm1() override;

  QString Municipality() const { return Municipality_; }
  bool Activated() const { return activated_; }

  QWidget* grpTermica;
  QGroupBox* GroupBox2;
  QRadioButton* rbSelecionaBin;
  QRadioButton* rbAutomatico;
  QGroupBox* GroupBox3;
  QLabel* Label5;
  QDateTimeEdit* dtpDataIniMFD;
  QLabel* Label6;
  QDateTimeEdit* dtpDataFinMFD;
  QGroupBox* GroupBox1;
  QLabel* Label7;
  QLineEdit* txtCaminhoBinMF;
  QPushButton* BitBtn2;
  QLabel* Label8;
  QLineEdit* txtCaminhoBinMFD;
  QPushButton* BitBtn3;
  QCheckBox* DescontoHabilitado;
  QPushButton* BitBtn4;
  TStatusBar* StatusBar1;
  TStatusBar* StatusBar2;
  QProgressBar* ProgressBar1;
  QMenuBar* MainMenu1;
  QMenu* Programa1;
  QAction* NotaFiscalPaulista1;
  QAction* Sobre1;
  QAction* Sair1;
  TOpenDialog* OpenDialog1;

 public slots:
  void FormCreate();
  // Runs once, at the first activation of the window.
  void FormActivate();
  void rbSelecionaBinClick();
  void rbAutomaticoClick();
  void BitBtn2Click();
  void BitBtn3Click();
  void BitBtn4Click();
  void NotaFiscalPaulista1Click();
  void Sobre1Click();
  void Sair1Click();

 public:
  void SaveMunicipality();
  void StatusBar1DrawPanel(TStatusBar& statusBar, QPainter& painter, int panel, const QRect& rect);

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void CreateControls();
  void CreateMenu();
  void CreateStatusBars();
  void SetTabOrder();
  void ConnectHandlers();
  void SetFileGroupEnabled(bool enabled);
  void SelectSaoPaulo();
  void ChooseDumpFile(const QString& filter, QLineEdit& edit);
  QString RpsIniPath() const;
  QString GeradorIniPath() const;
  template <class Body>
  void Guarded(Body&& body);

  QString programFolder_;
  std::unique_ptr<WindowServices> ownServices_;
  WindowServices* services_;
  QString Municipality_;
  bool activated_ = false;
  bool centred_ = false;
};

// The program's one device information record; every read of a dump overwrites it.
vizod::DeviceInfo& ProgramDeviceInfo();

// The main window of the running program.
extern TForm1* Form1;
