/*
 * Checks how texts are prepared for the Windows API: filter lists for file dialogs, and captions
 * converted between UTF-8 and the system's code page in both directions.
 */
#include "app/win32/native_text.h"

#include <gtest/gtest.h>

#include <string>

#include "ui/window_texts.h"

namespace vizod::win32 {
namespace {

TEST(DialogFilter, EndsEachPartInAZeroAndTheListInTwo) {
  using namespace std::string_literals;
  // The s suffix keeps the embedded zeros, which a plain char literal would cut off at the first
  // one.
  EXPECT_EQ(DialogFilter(kMfdFilter), "Todos (*.*)\0*.*\0Dispositivos de MFD (*.MFD)\0*.MFD\0\0"s);
  // An empty filter still yields the closing pair of zeros.
  EXPECT_EQ(DialogFilter(""), "\0\0"s);
}

TEST(NativeText, CaptionsReachTheWindowInTheCodePage) {
  EXPECT_EQ(Ansi(kMfPathCaption), "Bin\xE1rio &MF:");
  EXPECT_EQ(Utf8("S\xE3o Paulo"), "São Paulo");
}

}  // namespace
}  // namespace vizod::win32
