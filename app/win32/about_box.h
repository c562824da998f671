#pragma once

#include <windows.h>

#include <vector>

#include "app/win32/layout.h"

namespace vizod::win32 {

// The About box: made hidden once at start-up, shown modally over the main window as often as
// the user asks, closed by "OK", Enter or its close box (not by Esc).
class AboutBox {
 public:
  AboutBox(HINSTANCE instance, HWND owner, HICON icon);
  ~AboutBox();
  AboutBox(const AboutBox&) = delete;
  AboutBox& operator=(const AboutBox&) = delete;

  void ShowModal();
  HWND Window() const { return window_; }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void CreateControls(HINSTANCE instance);
  void LayOutFor(UINT dpi);
  void WrapProductName();
  void Paint();
  void Close();

  HWND owner_;
  HICON icon_;
  HWND window_ = nullptr;
  UINT dpi_ = kDesignDpi;
  FontSet fonts_;
  std::vector<Placed> controls_;
  bool open_ = false;
  bool placed_ = false;
};

}  // namespace vizod::win32
