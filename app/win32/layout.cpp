/*
 * Turns measures given in pixels at 96 DPI into pixels at the DPI of the monitor a window is on,
 * and keeps a window's fonts and controls in step with it. WindowDpi finds the DPI, Scale converts
 * each measure with it, FontSet::Make builds the fonts at that DPI, and LayOut hands them to the
 * controls, so Make must run before LayOut. The window helpers read the frame and the monitor's
 * work area from the system instead of computing them. OwnerOfMessage ties a window to its object
 * through the window's user data.
 */
#include "app/win32/layout.h"

#include <algorithm>

namespace vizod::win32 {

namespace {

// One font of the set: its face, its character height at 96 DPI, and its weight.
struct FontSpec {
  const char* face;
  int pixels;
  bool bold;
};

// In the order of Font.
constexpr FontSpec kFontSpecs[] = {
    {"Tahoma", 13, false}, {"Tahoma", 13, true},         {"Tahoma", 11, false},
    {"Tahoma", 11, true},  {"MS Sans Serif", 11, false},
};

// Windows 10's per-monitor functions, looked up so that the program still starts on older
// systems, which answer with the system's DPI.
template <class Function>
Function User32Function(const char* name) {
  // GetProcAddress gives null where user32 lacks the name, so each caller tests the pointer before
  // calling it.
  return reinterpret_cast<Function>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), name)));
}

// The font is selected only for the measurement; the DC's own font goes back before the DC is
// released.
SIZE TextSize(HWND control, HFONT font) {
  const std::string text = WindowText(control);
  HDC dc = GetDC(control);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return size;
}

}  // namespace

UINT WindowDpi(HWND window) {
  using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
  // Static, so the lookup happens once per process.
  static const auto getDpiForWindow = User32Function<GetDpiForWindowFunction>("GetDpiForWindow");
  if (getDpiForWindow && window) {
    // A zero answer also falls through to the screen's DPI.
    if (const UINT dpi = getDpiForWindow(window)) return dpi;
  }
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : kDesignDpi;
}

int Scale(int pixels, UINT dpi) {
  // MulDiv rounds rather than truncating: 13 pixels at 144 DPI is 13 × 144 / 96 = 19.5, giving 20.
  return MulDiv(pixels, static_cast<int>(dpi), kDesignDpi);
}

FontSet::~FontSet() {
  Release();
}

void FontSet::Release() {
  for (HFONT& font : fonts_) {
    if (font) DeleteObject(font);
    font = nullptr;
  }
}

void FontSet::Make(UINT dpi) {
  // The old fonts are deleted first, so every control must be given the new ones by LayOut
  // afterwards.
  Release();
  for (std::size_t i = 0; i < fonts_.size(); ++i) {
    // Index i follows kFontSpecs, whose order matches the Font enum and whose five entries fill
    // fonts_.
    const FontSpec& wanted = kFontSpecs[i];
    // A negative height is the character height; where the face is missing, the font mapper
    // picks the nearest sans-serif face.
    fonts_[i] =
        CreateFontA(-Scale(wanted.pixels, dpi), 0, 0, 0, wanted.bold ? FW_BOLD : FW_NORMAL, FALSE,
                    FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, wanted.face);
  }
}

void* OwnerOfMessage(HWND window, UINT message, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    // The object passed to CreateWindowExA; messages before WM_NCCREATE find zero user data and so
    // get null.
    void* owner = reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams;
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
    return owner;
  }
  return reinterpret_cast<void*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

void LayOut(const std::vector<Placed>& controls, const FontSet& fonts, UINT dpi) {
  for (const Placed& control : controls) {
    const HFONT font = fonts.Get(control.font);
    SendMessageA(control.window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // In Placed, right and bottom hold the width and height, not edges.
    int width = Scale(control.place.right, dpi);
    int height = Scale(control.place.bottom, dpi);
    if (control.sizedToText) {
      // Not scaled again: the font was already made at this DPI.
      const SIZE text = TextSize(control.window, font);
      width = text.cx;
      height = text.cy;
    }
    SetWindowPos(control.window, nullptr, Scale(control.place.left, dpi),
                 Scale(control.place.top, dpi), width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(control.window, nullptr, TRUE);
  }
}

void SizeClientArea(HWND window, int width, int height, UINT dpi) {
  // The menu bar may wrap at another width, so the frame is measured rather than computed.
  for (int pass = 0; pass < 2; ++pass) {
    RECT frame, client;
    GetWindowRect(window, &frame);
    GetClientRect(window, &client);
    const int frameWidth = (frame.right - frame.left) - client.right;
    const int frameHeight = (frame.bottom - frame.top) - client.bottom;
    SetWindowPos(window, nullptr, 0, 0, Scale(width, dpi) + frameWidth,
                 Scale(height, dpi) + frameHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void CentreOnDesktop(HWND window) {
  RECT frame;
  GetWindowRect(window, &frame);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoA(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT& work = monitor.rcWork;
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  SetWindowPos(window, nullptr, work.left + (work.right - work.left - width) / 2,
               work.top + (work.bottom - work.top - height) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

RECT WorkArea(HWND window) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoA(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
  return monitor.rcWork;
}

void KeepInWorkArea(HWND window) {
  RECT frame;
  GetWindowRect(window, &frame);
  const RECT work = WorkArea(window);
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  // With a work area from 0 to 1920 and a width of 800, a left edge of 1500 becomes min(1500,
  // 1120) = 1120; max then keeps a window wider than the work area at its left edge.
  const int left =
      std::max(std::min(static_cast<int>(frame.left), static_cast<int>(work.right) - width),
               static_cast<int>(work.left));
  const int top =
      std::max(std::min(static_cast<int>(frame.top), static_cast<int>(work.bottom) - height),
               static_cast<int>(work.top));
  if (left != frame.left || top != frame.top)
    SetWindowPos(window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

std::string WindowText(HWND window) {
  // One more byte for the terminator; the length can be larger than the text, so the string is cut
  // to the count actually copied.
  std::string text(static_cast<std::size_t>(GetWindowTextLengthA(window)) + 1, '\0');
  const int length = GetWindowTextA(window, text.data(), static_cast<int>(text.size()));
  text.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
  return text;
}

}  // namespace vizod::win32
