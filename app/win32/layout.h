#pragma once

// Placing controls given in pixels at 96 DPI on a screen of any DPI, with the window's fonts.

#include <windows.h>

#include <array>
#include <string>
#include <vector>

#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif

namespace vizod::win32 {

inline constexpr int kDesignDpi = 96;

// The DPI of the monitor a window is on (the system's where Windows cannot say per monitor).
UINT WindowDpi(HWND window);
int Scale(int pixels, UINT dpi);

enum class Font { kTahoma13, kTahoma13Bold, kTahoma11, kTahoma11Bold, kSansSerif11 };

// The window's fonts at one DPI; made again when the window moves to a monitor of another DPI.
class FontSet {
 public:
  FontSet() = default;
  ~FontSet();
  FontSet(const FontSet&) = delete;
  FontSet& operator=(const FontSet&) = delete;

  void Make(UINT dpi);
  HFONT Get(Font font) const { return fonts_[static_cast<int>(font)]; }

 private:
  void Release();
  std::array<HFONT, 5> fonts_{};
};

// A control and its place in its window's client area at 96 DPI. A label without a size takes
// the size of its text.
struct Placed {
  HWND window = nullptr;
  RECT place{};  // left, top, width, height
  Font font = Font::kTahoma13;
  bool sizedToText = false;
};

// Moves and sizes every control for `dpi` and gives it its font.
void LayOut(const std::vector<Placed>& controls, const FontSet& fonts, UINT dpi);

// Sizes a window so that its client area is width x height pixels at 96 DPI.
void SizeClientArea(HWND window, int width, int height, UINT dpi);
// Centres a window on the work area of the desktop it is on.
void CentreOnDesktop(HWND window);
// The work area (the desktop less the taskbar) of the monitor nearest to a window.
RECT WorkArea(HWND window);
// Moves a window as little as it takes to lie within its monitor's work area, as far as its
// size allows; its top left corner stays in the work area.
void KeepInWorkArea(HWND window);

// For a window class whose windows are made with their object as the creation parameter: keeps
// the object in the window's user data when the window is made, and gives the object a message
// is for (nullptr for the messages that come before that).
void* OwnerOfMessage(HWND window, UINT message, LPARAM lParam);

// A window's text in the system's code page.
std::string WindowText(HWND window);

}  // namespace vizod::win32
