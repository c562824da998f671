/*
 * Builds the main window's texts and panel states that depend on values known only at run time:
 * the device library's name, the wording of error reports, the busy indicator's next position, the
 * progress panel's state and the capture's status text with its time estimate.
 */
#include "ui/window_texts.h"

#include <cmath>

#include "device/device_library.h"
#include "device/library_loader.h"

namespace vizod {

namespace {
// The progress panel's 0 to 100 range, shared by the busy indicator, the estimate and the bar's
// clamp.
constexpr int kPanelMaximum = 100;
}  // namespace

std::string AboutLibraryText() {
  return std::string(DeviceLibraryFileName()) + " (1.27.4.0)";
}

std::string AboutLibraryInUseText() {
  const std::string file = DeviceLibraryInUse();
  if (file == DeviceLibraryFileName()) return "Em uso: " + file + ", das pastas do sistema";
  return "Em uso: " + file;
}

std::string ErrorReportText(std::string_view text) {
  std::string shown(text);
  if (!shown.empty() && static_cast<unsigned char>(shown.back()) > '.') shown += '.';
  return shown;
}

int NextBusyPosition(int position) {
  constexpr int kStep = 5;
  // Wraps over 101 positions: 95 goes to 100, then 100 goes to 4.
  return (position + kStep) % (kPanelMaximum + 1);
}

std::string CaptureStatusText(std::string_view stageText, int percent, double elapsedSeconds) {
  std::string text = std::string(stageText) + " " + std::to_string(percent) + "%";
  // Too early, the pace says little: the first percent and the first second are left out.
  if (percent < 1 || percent >= kPanelMaximum || elapsedSeconds < 1) return text;
  // Seconds left are elapsed × remaining / done. For example, 40 % after 60 s gives 60 × 60 / 40 =
  // 90, which is shown as "1 min 30 s".
  const long left = std::lround(elapsedSeconds * (kPanelMaximum - percent) / percent);
  text += " (faltam ";
  if (left >= 60) text += std::to_string(left / 60) + " min ";
  return text + std::to_string(left % 60) + " s)";
}

ProgressPanel ProgressPanelFor(int percent) {
  // A negative percent means the capture cannot tell, so the busy indicator is shown; otherwise
  // the bar is capped at 100.
  if (percent < 0) return ProgressPanel{true, 0};
  return ProgressPanel{false, percent < kPanelMaximum ? percent : kPanelMaximum};
}

}  // namespace vizod
