#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <memory>

#include "ui/main_window_logic.h"
#include "ui/window_texts.h"

class AboutBox;
class OpenDialog;
class QAction;
class QCheckBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPainter;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QTimer;
class QtRunUi;
class StatusBar;
class WindowServices;

// The main window: every input of a run, the municipality menu and the two status bars. Each
// control bears, as its objectName, the name that the window's description gives it (Form1,
// BitBtn4, txtCaminhoBinMF, ...). What the window does lives in vizod::MainWindowLogic; this class
// shows the controls, hands each user action to the logic and reports what escapes a handler.
class MainWindow : public QMainWindow, private vizod::MainWindowView, private vizod::WindowThread {
  Q_OBJECT

 public:
  // `programFolder` ends with a separator and holds the settings files. Without `services` the
  // window shows real dialogs and messages; tests pass their own.
  explicit MainWindow(const QString& programFolder, WindowServices* services = nullptr,
                      QWidget* parent = nullptr);
  ~MainWindow() override;

  QString Municipality() const;
  bool Activated() const { return logic_.Activated(); }
  // A generation run is working on a thread of its own.
  bool Running() const { return logic_.Running(); }

 protected:
  bool event(QEvent* event) override;
  void setVisible(bool visible) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateControls();
  void CreateMenu();
  void CreateStatusBars();
  void SetTabOrder();
  QWidget* ControlNamed(const char* name) const;
  void ApplyEnabledStates();
  void FitToScreen();
  void ConnectHandlers();
  void ShowCreationState();
  void Generate();
  void ChooseDump(vizod::MemoryKind kind);
  void OpenUserGuide();
  void PaintProgressPanel(QPainter& painter, int panel, const QRect& rect);
  template <class Body>
  void Guarded(Body&& body);

  // vizod::MainWindowView
  std::chrono::year_month_day Today() const override;
  std::chrono::year_month_day StartDate() const override;
  std::chrono::year_month_day EndDate() const override;
  bool AutomaticSelected() const override;
  std::string DumpPath(vizod::MemoryKind kind) const override;
  bool DiscountEnabled() const override;
  void SetPeriod(const vizod::Period& period) override;
  void ShowMode(bool automatic) override;
  void FocusStartDate() override;
  void EnableDumpFiles(bool enabled) override;
  void ShowSaoPauloSelected() override;
  std::optional<std::string> ChooseDumpFile(vizod::MemoryKind kind,
                                            const std::string& folder) override;
  void SetDumpPath(vizod::MemoryKind kind, const std::string& path) override;
  void ShowWarning(const std::string& text) override;
  void ShowRunning(bool running) override;
  void ShowStatus(const std::string& text) override;
  void ShowProgress(int percent) override;
  void CloseWindow() override;
  bool AskStopRunAndClose() override;
  bool AskKeepCapturedDumps(const std::string& text) override;

  // vizod::WindowThread
  void Call(const std::function<void()>& task) override;
  void Post(std::function<void()> task) override;

  void StepBusyIndicator();

  QLineEdit* DumpPathEdit(vizod::MemoryKind kind) const;

  std::unique_ptr<WindowServices> ownServices_;
  WindowServices* services_;
  // Outlives the logic, whose end waits for a run that may still use it.
  std::unique_ptr<QtRunUi> runUi_;
  vizod::MainWindowLogic logic_;
  std::string programFolder_;  // with its separator
  bool centred_ = false;
  // The window's state as the enable rules see it: dump files usable (manual mode), a run working.
  bool dumpFilesEnabled_ = false;
  bool running_ = false;
  QPointer<QWidget> focusBeforeRun_;

  QScrollArea* controlsScroll_;
  QMetaObject::Connection focusConnection_;
  QWidget* printerGroup_;
  QGroupBox* sourceGroup_;
  QRadioButton* manualRadio_;
  QRadioButton* automaticRadio_;
  QGroupBox* periodGroup_;
  QLabel* startDateLabel_;
  QDateTimeEdit* startDatePicker_;
  QLabel* endDateLabel_;
  QDateTimeEdit* endDatePicker_;
  QGroupBox* dumpFilesGroup_;
  QLabel* mfPathLabel_;
  QLineEdit* mfPathEdit_;
  QPushButton* chooseMfButton_;
  QLabel* mfdPathLabel_;
  QLineEdit* mfdPathEdit_;
  QPushButton* chooseMfdButton_;
  QCheckBox* discountCheck_;
  QPushButton* generateButton_;
  QPushButton* cancelButton_;
  StatusBar* municipalityBar_;
  StatusBar* messageBar_;
  QProgressBar* progressBar_;
  QTimer* busyTimer_;
  QAction* saoPauloAction_;
  QAction* aboutAction_;
  QAction* helpAction_;
  QAction* exitAction_;
  OpenDialog* openDialog_;
  AboutBox* aboutBox_;
};
