#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

// The About box: program, version, device library and a one-line description. Created hidden
// with the main window and shown modally, again and again, by its "&Sobre". Each control bears,
// as its objectName, the name that the box's description gives it (AboutBox, Panel1, OKButton,
// ...).
class AboutBox : public QDialog {
  Q_OBJECT

 public:
  explicit AboutBox(QWidget* parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void ShowTexts();

  QFrame* panel_;
  QLabel* iconLabel_;
  QLabel* productNameLabel_;
  QLabel* versionLabel_;
  QLabel* libraryLabel_;
  QLabel* copyrightLabel_;
  QLabel* commentsLabel_;
  QLabel* inUseLabel_;
  QPushButton* okButton_;
  bool placed_ = false;
};
