#pragma once

#include <windows.h>

namespace vizod::win32 {

// Makes a path's edit show, while another control has the keyboard, a path wider than the field
// with folders taken out of its middle and the file's name whole (ElidedPath), so that the MF and
// the MFD of one folder never look the same; while it is edited, the whole path. The edit's text
// stays the whole path, and its tip, from `tips` (CreatePathTips), shows it. Call once, after the
// edit is made.
void ShowPathShortened(HWND edit, HWND tips);

// The tooltip control for the path fields of `owner`.
HWND CreatePathTips(HWND owner, HINSTANCE instance);

}  // namespace vizod::win32
