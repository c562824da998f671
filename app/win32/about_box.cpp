#include "app/win32/about_box.h"

#include "app/win32/native_text.h"
#include "ui/window_texts.h"

namespace vizod::win32 {

namespace {

constexpr const char* kClassName = "TAboutBox";
constexpr int kClientWidth = 317;
constexpr int kClientHeight = 217;
// Panel1, inside which the texts and the icon lie.
constexpr RECT kPanel{8, 8, 305, 169};
constexpr RECT kIcon{8, 8, 44, 44};

// A place given within the panel, in the box's client area.
RECT InPanel(int left, int top, int width = 0, int height = 0) {
  return RECT{kPanel.left + left, kPanel.top + top, width, height};
}

RECT Scaled(const RECT& place, UINT dpi) {
  const int left = Scale(place.left, dpi), top = Scale(place.top, dpi);
  return RECT{left, top, left + Scale(place.right, dpi), top + Scale(place.bottom, dpi)};
}

void RegisterClassOnce(HINSTANCE instance, WNDPROC procedure) {
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  if (GetClassInfoExA(instance, kClassName, &windowClass)) return;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kClassName;
  RegisterClassExA(&windowClass);
}

}  // namespace

AboutBox::AboutBox(HINSTANCE instance, HWND owner, HICON icon) : owner_(owner), icon_(icon) {
  RegisterClassOnce(instance, Procedure);
  // Dialog border: fixed size, a close box, no minimise or maximise button.
  window_ = CreateWindowExA(WS_EX_DLGMODALFRAME, kClassName, Ansi(kAboutCaption).c_str(),
                            WS_POPUP | WS_CAPTION | WS_SYSMENU, CW_USEDEFAULT, CW_USEDEFAULT,
                            kClientWidth, kClientHeight, owner, nullptr, instance, this);
  CreateControls(instance);
  LayOutFor(WindowDpi(window_));
}

AboutBox::~AboutBox() {
  if (window_) DestroyWindow(window_);
}

void AboutBox::CreateControls(HINSTANCE instance) {
  auto add = [&](const char* className, const std::string& text, DWORD style, RECT place,
                 bool sizedToText, int id = 0) {
    HWND control = CreateWindowExA(
        0, className, Ansi(text).c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, window_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    controls_.push_back(Placed{control, place, Font::kTahoma11, sizedToText});
  };
  // The first three are moved by WrapProductName.
  add("STATIC", kApplicationTitle, SS_NOPREFIX | SS_LEFT, InPanel(66, 16), true);
  add("STATIC", kAboutVersion, SS_NOPREFIX, InPanel(66, 32), true);
  add("STATIC", AboutLibraryText(), SS_NOPREFIX, InPanel(67, 51), true);
  add("STATIC", kAboutCopyright, SS_NOPREFIX | SS_LEFT, InPanel(8, 89, 193, 33), false);
  add("STATIC", kAboutComments, SS_NOPREFIX | SS_LEFT, InPanel(8, 128, 281, 25), false);
  // The library file in use, on the panel's last line; a long path loses its middle.
  add("STATIC", AboutLibraryInUseText(), SS_NOPREFIX | SS_LEFT | SS_PATHELLIPSIS,
      InPanel(8, 154, 289, 13), false);
  add("BUTTON", "OK", WS_TABSTOP | BS_DEFPUSHBUTTON, RECT{214, 183, 75, 25}, false, IDOK);
}

void AboutBox::LayOutFor(UINT dpi) {
  dpi_ = dpi;
  fonts_.Make(dpi);
  SizeClientArea(window_, kClientWidth, kClientHeight, dpi);
  LayOut(controls_, fonts_, dpi);
  WrapProductName();
  InvalidateRect(window_, nullptr, TRUE);
}

// The application title is wider than the panel in the fonts we ship: it wraps within the panel,
// and the version and library lines below it move down by what its further lines take.
void AboutBox::WrapProductName() {
  constexpr int kPanelMargin = 8;
  constexpr std::size_t kProductName = 0, kVersion = 1, kLibrary = 2;
  HWND label = controls_[kProductName].window;
  const std::string text = WindowText(label);
  const int left = controls_[kProductName].place.left - kPanel.left;
  RECT wrapped{0, 0, Scale(kPanel.right - kPanelMargin - left, dpi_), 0};
  RECT single = wrapped;
  HDC dc = GetDC(label);
  HGDIOBJ oldFont = SelectObject(dc, fonts_.Get(Font::kTahoma11));
  DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &wrapped,
            DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  DrawTextA(dc, "X", 1, &single, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, oldFont);
  ReleaseDC(label, dc);
  SetWindowPos(label, nullptr, 0, 0, wrapped.right, wrapped.bottom,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  const int extraLines = wrapped.bottom > single.bottom ? wrapped.bottom - single.bottom : 0;
  for (std::size_t below : {kVersion, kLibrary}) {
    const Placed& line = controls_[below];
    SetWindowPos(line.window, nullptr, Scale(line.place.left, dpi_),
                 Scale(line.place.top, dpi_) + extraLines, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void AboutBox::ShowModal() {
  if (!placed_) {
    placed_ = true;
    CentreOnDesktop(window_);
  }
  open_ = true;
  EnableWindow(owner_, FALSE);
  ShowWindow(window_, SW_SHOW);
  SetFocus(GetDlgItem(window_, IDOK));
  MSG message;
  while (open_) {
    const BOOL got = GetMessageA(&message, nullptr, 0, 0);
    if (got == 0) {
      // The program is ending: the main loop gets its quit message back.
      PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    if (got < 0) break;
    if (IsDialogMessageA(window_, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  open_ = false;
  // The owner first, so that Windows hands it the activation when the box disappears.
  EnableWindow(owner_, TRUE);
  ShowWindow(window_, SW_HIDE);
  SetActiveWindow(owner_);
}

void AboutBox::Close() {
  open_ = false;
}

void AboutBox::Paint() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window_, &paint);
  // A lowered outer bevel around a raised inner one.
  RECT panel = Scaled(kPanel, dpi_);
  DrawEdge(dc, &panel, EDGE_ETCHED, BF_RECT);
  const RECT icon = Scaled(
      RECT{kPanel.left + kIcon.left, kPanel.top + kIcon.top, kIcon.right, kIcon.bottom}, dpi_);
  DrawIconEx(dc, icon.left, icon.top, icon_, icon.right - icon.left, icon.bottom - icon.top, 0,
             nullptr, DI_NORMAL);
  EndPaint(window_, &paint);
}

LRESULT CALLBACK AboutBox::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* box = static_cast<AboutBox*>(OwnerOfMessage(window, message, lParam));
  if (!box) return DefWindowProcA(window, message, wParam, lParam);
  // Known before CreateWindowExA returns: the messages of the creation need it.
  box->window_ = window;
  return box->Handle(message, wParam, lParam);
}

LRESULT AboutBox::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      // Esc asks for IDCANCEL: it closes the box as every dialog's Esc does.
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) Close();
      return 0;
    case WM_CLOSE:
      Close();
      return 0;
    case WM_PAINT:
      Paint();
      return 0;
    case WM_DPICHANGED: {
      const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(window_, nullptr, suggested->left, suggested->top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      LayOutFor(HIWORD(wParam));
      return 0;
    }
    default:
      return DefWindowProcA(window_, message, wParam, lParam);
  }
}

}  // namespace vizod::win32
