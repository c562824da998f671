/*
 * Declares the window's vizod::RunUi: every message or question of a generation run is sent
 * through WindowServices, parented on one widget. The services are held by reference and the
 * parent by raw pointer, so both must outlive this object. MainWindow keeps it alive longer than
 * its logic, because a run may still be calling it.
 */
#pragma once

#include <string>

#include "app/window_services.h"
#include "run/generation_run.h"

class QWidget;

// The run's messages and folder chooser, shown through the window's services.
class QtRunUi : public vizod::RunUi {
 public:
  QtRunUi(WindowServices& services, QWidget* parent) : services_(services), parent_(parent) {}

  void ShowPlain(const std::string& text) override;
  void ShowError(const std::string& text) override;
  void ShowDetection(const std::string& text, bool failure) override;
  bool ConfirmDetection(const std::string& text) override;
  void ShowCompletion(const std::string& text, bool accepted, const std::string& folder) override;
  // The report path is a native path, so it is decoded as local 8-bit; unlike the other calls, no
  // parent widget is passed.
  void OfferReport(const std::string& htmlPath) override {
    services_.OfferReport(QString::fromLocal8Bit(htmlPath));
  }
  bool ConfirmReplace(const std::string& text) override;
  std::string SelectFolder(const std::string& title, const std::string& initialFolder,
                           bool allowNewFolder) override;

 private:
  WindowServices& services_;
  QWidget* parent_;
};
