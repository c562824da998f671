#include "ui/window_texts.h"

#include <gtest/gtest.h>

namespace vizod {
namespace {

TEST(ErrorReportText, AddsAFullStopAfterACharacterAboveIt) {
  const struct {
    const char* text;
    const char* shown;
  } cases[] = {
      {"Unable to write to C:\\x", "Unable to write to C:\\x."},
      {"Feito.", "Feito."},
      {"COD (3)", "COD (3)"},
      {"C:/", "C:/."},
      // The last character is two bytes in UTF-8, and above "." as a character.
      {"não", "não."},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorReportText(c.text), c.shown) << c.text;
}

TEST(ProgressPanelFor, FillsTheBarWhenTheCaptureTellsAndRunsBusyOtherwise) {
  const struct {
    int percent;
    bool busy;
    int position;
  } cases[] = {
      {-1, true, 0},  // the capture cannot tell, or has ended
      {0, false, 0},     {37, false, 37}, {100, false, 100},
      {140, false, 100},  // a library that counts past its total keeps the bar full
  };
  for (const auto& c : cases) {
    const ProgressPanel panel = ProgressPanelFor(c.percent);
    EXPECT_EQ(panel.busy, c.busy) << c.percent;
    EXPECT_EQ(panel.position, c.position) << c.percent;
  }
}

// The time left follows the pace so far; too early to tell, only the percentage.
TEST(CaptureStatusText, AddsTheTimeLeftAtThePaceSoFar) {
  EXPECT_EQ(CaptureStatusText("Capturando a MFD...", 40, 60),
            "Capturando a MFD... 40% (faltam 1 min 30 s)");
  EXPECT_EQ(CaptureStatusText("Capturando a MF...", 50, 10),
            "Capturando a MF... 50% (faltam 10 s)");
  EXPECT_EQ(CaptureStatusText("Capturando a MF...", 0, 10), "Capturando a MF... 0%");
  EXPECT_EQ(CaptureStatusText("Capturando a MF...", 30, 0.5), "Capturando a MF... 30%");
  EXPECT_EQ(CaptureStatusText("Capturando a MF...", 100, 40), "Capturando a MF... 100%");
}

}  // namespace
}  // namespace vizod
