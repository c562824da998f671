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

}  // namespace
}  // namespace vizod
