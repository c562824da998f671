#include "app/win32/main_window.h"

#include <windows.h>
// windows.h first: the common controls' header relies on its types.
#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ui/window_layout.h"

namespace vizod::win32 {
namespace {

// A main window whose program folder is a fresh temporary folder. The test program carries the
// program's manifest: common controls 6 and per-monitor DPI.
class MainWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_STANDARD_CLASSES | ICC_DATE_CLASSES | ICC_BAR_CLASSES | ICC_PROGRESS_CLASS;
    InitCommonControlsEx(&controls);
  }
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("vizod-win32-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(folder_);
    window_ = std::make_unique<MainWindow>(GetModuleHandleA(nullptr), folder_.string() + "\\");
  }
  void TearDown() override {
    window_.reset();
    // The window's end posts the end of a message loop this test does not run.
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
    std::filesystem::remove_all(folder_);
  }

  // A control's place in the window's client area.
  RECT InClientArea(HWND control) const {
    RECT place;
    GetWindowRect(control, &place);
    MapWindowPoints(nullptr, window_->Window(), reinterpret_cast<POINT*>(&place), 2);
    return place;
  }

  std::filesystem::path folder_;
  std::unique_ptr<MainWindow> window_;
};

// The DPI the test must run at, when the stage that runs it sets one (VIZOD_EXPECTED_DPI).
UINT ExpectedDpi() {
  const char* dpi = std::getenv("VIZOD_EXPECTED_DPI");
  return dpi ? static_cast<UINT>(std::atoi(dpi)) : 0;
}

TEST_F(MainWindowTest, PlacesAndEnablesEachControlAsTheTableSays) {
  const UINT dpi = window_->LayoutDpi();
  for (const WindowControlRow& row : MainWindowControls()) {
    HWND control = window_->ControlNamed(row.name);
    ASSERT_TRUE(control) << row.name;
    const ControlPlace place = PlaceInClientArea(row);
    const RECT shown = InClientArea(control);
    EXPECT_EQ(shown.left, Scale(place.left, dpi)) << row.name;
    EXPECT_EQ(shown.top, Scale(place.top, dpi)) << row.name;
    if (!place.SizedToText()) {
      EXPECT_EQ(shown.right - shown.left, Scale(place.width, dpi)) << row.name;
      EXPECT_EQ(shown.bottom - shown.top, Scale(place.height, dpi)) << row.name;
    }
    // Until the first activation the dump files wait for the mode.
    EXPECT_EQ(IsWindowEnabled(control) != FALSE, ControlEnabled(row.enable, false, false))
        << row.name;
  }
  RECT client;
  GetClientRect(window_->Window(), &client);
  EXPECT_EQ(client.right, Scale(MainWindowClientArea().width, dpi));
  EXPECT_EQ(client.bottom, Scale(MainWindowClientArea().height, dpi));
}

// The dialog keys visit the window's children in their order: the tab stops in it are the
// table's keyboard order.
TEST_F(MainWindowTest, ChildrenFollowTheTablesKeyboardOrder) {
  std::vector<HWND> stops;
  for (HWND child = GetWindow(window_->Window(), GW_CHILD); child;
       child = GetWindow(child, GW_HWNDNEXT)) {
    if (GetWindowLongA(child, GWL_STYLE) & WS_TABSTOP) stops.push_back(child);
  }
  std::vector<HWND> expected;
  for (const WindowControlRow* row : MainWindowTabOrder()) {
    // The second radio button is reached with the arrow keys, from the first.
    if (HWND control = window_->ControlNamed(row->name);
        control && (GetWindowLongA(control, GWL_STYLE) & WS_TABSTOP))
      expected.push_back(control);
  }
  EXPECT_EQ(stops, expected);
  ASSERT_FALSE(stops.empty());
  EXPECT_EQ(stops.front(), window_->ControlNamed("rbSelecionaBin"));
}

// Shown, the window lies within the work area at the monitor's DPI, Gera and the status bars
// within it: at 192 DPI on a 1366x768 desktop too (scripts/test-windows.sh).
TEST_F(MainWindowTest, ShowsWholeWithinTheWorkArea) {
  window_->Show(SW_SHOWNORMAL);
  HWND window = window_->Window();
  if (const UINT expected = ExpectedDpi()) {
    EXPECT_EQ(WindowDpi(window), expected);
    EXPECT_EQ(window_->LayoutDpi(), expected);
  }
  const RECT work = WorkArea(window);
  RECT frame;
  GetWindowRect(window, &frame);
  EXPECT_GE(frame.left, work.left);
  EXPECT_GE(frame.top, work.top);
  EXPECT_LE(frame.right, work.right);
  EXPECT_LE(frame.bottom, work.bottom);
  RECT client;
  GetClientRect(window, &client);
  for (const char* name : {kGenerateButtonName, kUpperStatusBarName, kLowerStatusBarName}) {
    HWND control = window_->ControlNamed(name);
    ASSERT_TRUE(control) << name;
    EXPECT_TRUE(IsWindowVisible(control)) << name;
    const RECT place = InClientArea(control);
    EXPECT_TRUE(place.left >= 0 && place.top >= 0 && place.right <= client.right &&
                place.bottom <= client.bottom)
        << name;
  }
}

}  // namespace
}  // namespace vizod::win32
