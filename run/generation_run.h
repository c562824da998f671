#pragma once

#include <chrono>
#include <string>

#include "convert/messages.h"
#include "device/device_info.h"
#include "device/device_library.h"

namespace vizod {

// What the run reads from the window (or the command line) when it starts.
struct RunInputs {
  std::chrono::year_month_day start;  // dtpDataIniMFD
  std::chrono::year_month_day end;    // dtpDataFinMFD
  bool automatic = false;             // rbAutomatico selected
  std::string mfPath;                 // txtCaminhoBinMF, native 8-bit path
  std::string mfdPath;                // txtCaminhoBinMFD
  bool discountEnabled = true;        // DescontoHabilitado ticked
};

// The run's modal messages and its folder chooser. Texts are UTF-8.
class RunUi : public PlainMessenger {
 public:
  // Error dialog: captioned "Error", error icon, one "OK" button.
  virtual void ShowError(const std::string& text) = 0;
  // System message box captioned "Detecção Automática"; error icon when `failure`.
  virtual void ShowDetection(const std::string& text, bool failure) = 0;
  // The folder chooser; the empty text when the user cancelled.
  virtual std::string SelectFolder(const std::string& title, const std::string& initialFolder,
                                   bool allowNewFolder) = 0;
};

// The generation run behind the Generate button. Failures of the device library become
// messages; errors of the conversion (and a missing device library) leave as UserError.
void GenerationRun(const RunInputs& inputs, DeviceLibrary& library, DeviceInfo& deviceInfo,
                   RunUi& ui);

}  // namespace vizod
