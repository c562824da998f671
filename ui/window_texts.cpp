#include "ui/window_texts.h"

#include "device/device_library.h"

namespace vizod {

namespace {
constexpr int kPanelMaximum = 100;
}  // namespace

std::string AboutLibraryText() {
  return std::string(DeviceLibraryFileName()) + " (1.27.4.0)";
}

std::string ErrorReportText(std::string_view text) {
  std::string shown(text);
  if (!shown.empty() && static_cast<unsigned char>(shown.back()) > '.') shown += '.';
  return shown;
}

int NextBusyPosition(int position) {
  constexpr int kStep = 5;
  return (position + kStep) % (kPanelMaximum + 1);
}

ProgressPanel ProgressPanelFor(int percent) {
  if (percent < 0) return ProgressPanel{true, 0};
  return ProgressPanel{false, percent < kPanelMaximum ? percent : kPanelMaximum};
}

}  // namespace vizod
