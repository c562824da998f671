#include "ui/window_texts.h"

namespace vizod {

std::string ErrorReportText(std::string_view text) {
  std::string shown(text);
  if (!shown.empty() && static_cast<unsigned char>(shown.back()) > '.') shown += '.';
  return shown;
}

int NextBusyPosition(int position) {
  constexpr int kStep = 5;
  constexpr int kMaximum = 100;
  return (position + kStep) % (kMaximum + 1);
}

}  // namespace vizod
