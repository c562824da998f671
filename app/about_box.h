#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

// The About box: program, version, device library and a one-line description. Created hidden at
// start-up and shown modally, again and again, by the main window's "&Sobre".
class TAboutBox : public QDialog {
  Q_OBJECT

 public:
  explicit TAboutBox(QWidget* parent = nullptr);

  QFrame* Panel1;
  QLabel* ProgramIcon;
  QLabel* ProductName;
  QLabel* Version;
  QLabel* Label2;
  QLabel* Copyright;
  QLabel* Comments;
  QPushButton* OKButton;

 public slots:
  void FormCreate();
  void OKButtonClick();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  bool placed_ = false;
};

// The About box of the running program.
extern TAboutBox* AboutBox;
