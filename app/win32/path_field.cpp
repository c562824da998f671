#include "app/win32/path_field.h"

#include <commctrl.h>

#include <string>

#include "app/win32/layout.h"
#include "app/win32/native_text.h"
#include "base/system_text.h"
#include "ui/elided_path.h"

namespace vizod::win32 {

namespace {

// Any number of our own, to tell this subclass from others on the control.
constexpr UINT_PTR kSubclassId = 0x56445050;

// The tip's text lives here while the tooltip shows it.
struct PathField {
  std::string tip;
  std::wstring wideTip;
};

// The text as the field shows it without the keyboard: the whole path when it fits.
std::string ShownText(HWND edit, HDC dc, int width) {
  const std::string text = WindowText(edit);
  return ElidedPath(text, [&](const std::string& candidate) {
    SIZE size{};
    GetTextExtentPoint32A(dc, candidate.c_str(), static_cast<int>(candidate.size()), &size);
    return size.cx <= width;
  });
}

// Paints the field as the edit would, with the shortened path; false when the path fits and the
// edit paints itself.
bool PaintShortened(HWND edit) {
  RECT area{};
  SendMessageA(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
  auto* font = reinterpret_cast<HFONT>(SendMessageA(edit, WM_GETFONT, 0, 0));
  HDC measuring = GetDC(edit);
  HGDIOBJ oldFont = SelectObject(measuring, font);
  const std::string shown = ShownText(edit, measuring, area.right - area.left);
  SelectObject(measuring, oldFont);
  ReleaseDC(edit, measuring);
  if (shown == WindowText(edit)) return false;

  PAINTSTRUCT paint;
  HDC dc = BeginPaint(edit, &paint);
  // The colours the window gives its edits, as the edit asks for them itself.
  const bool enabled = IsWindowEnabled(edit) != FALSE;
  const bool readOnly = (GetWindowLongA(edit, GWL_STYLE) & ES_READONLY) != 0;
  auto* brush = reinterpret_cast<HBRUSH>(
      SendMessageA(GetParent(edit), enabled && !readOnly ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC,
                   reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(edit)));
  RECT client{};
  GetClientRect(edit, &client);
  FillRect(dc, &client, brush ? brush : GetSysColorBrush(COLOR_WINDOW));
  if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  SetBkMode(dc, TRANSPARENT);
  oldFont = SelectObject(dc, font);
  DrawTextA(dc, shown.c_str(), static_cast<int>(shown.size()), &area,
            DT_SINGLELINE | DT_NOPREFIX | DT_LEFT | DT_TOP);
  SelectObject(dc, oldFont);
  EndPaint(edit, &paint);
  return true;
}

LRESULT CALLBACK EditProcedure(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                               DWORD_PTR data) {
  auto* field = reinterpret_cast<PathField*>(data);
  switch (message) {
    case WM_PAINT:
      if (GetFocus() != edit && PaintShortened(edit)) return 0;
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_SETTEXT:
    case WM_ENABLE: {
      const LRESULT result = DefSubclassProc(edit, message, wParam, lParam);
      InvalidateRect(edit, nullptr, TRUE);
      return result;
    }
    case WM_NOTIFY: {
      // The tip asks for its text each time it shows: the whole path as it stands.
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (header->code == TTN_GETDISPINFOA) {
        field->tip = WindowText(edit);
        reinterpret_cast<NMTTDISPINFOA*>(lParam)->lpszText = field->tip.data();
        return 0;
      }
      if (header->code == TTN_GETDISPINFOW) {
        field->wideTip = WideFromUtf8(Utf8(WindowText(edit)));
        reinterpret_cast<NMTTDISPINFOW*>(lParam)->lpszText = field->wideTip.data();
        return 0;
      }
      break;
    }
    case WM_NCDESTROY:
      RemoveWindowSubclass(edit, EditProcedure, kSubclassId);
      delete field;
      break;
    default:
      break;
  }
  return DefSubclassProc(edit, message, wParam, lParam);
}

}  // namespace

HWND CreatePathTips(HWND owner, HINSTANCE instance) {
  return CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr,
                         WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                         CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, instance, nullptr);
}

void ShowPathShortened(HWND edit, HWND tips) {
  auto* field = new PathField;
  if (!SetWindowSubclass(edit, EditProcedure, kSubclassId, reinterpret_cast<DWORD_PTR>(field))) {
    delete field;
    return;
  }
  if (!tips) return;
  TOOLINFOA tool{};
  tool.cbSize = sizeof tool;
  // The edit itself is asked for the text.
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = edit;
  tool.uId = reinterpret_cast<UINT_PTR>(edit);
  tool.lpszText = LPSTR_TEXTCALLBACKA;
  SendMessageA(tips, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
}

}  // namespace vizod::win32
