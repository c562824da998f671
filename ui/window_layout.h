#pragma once

// The main window's controls as one table: each control's name, the group it stands in, its
// place at 96 DPI, its place in the keyboard order, its caption and when it takes input. Both
// windows make their controls' places, keyboard order and enabling from it, and their tests
// check the windows against it.
//
// The arrangement fits a 1366x768 screen at 200 % with its taskbar: the mode and the period side
// by side, the dump files below them, the discount box and the buttons on the last row. The
// places leave room for every caption in the widest sans-serif face a desktop may give for
// Tahoma, and keep each label at least 6 pixels clear of its control.

#include <span>
#include <string_view>

namespace vizod {

// When a control takes input. Inside a group, a control has its group's rule or a stricter one.
enum class EnableRule {
  kAlways,
  // Refuses the user while a run works.
  kWhileIdle,
  // As kWhileIdle, and only in manual mode, where the dumps are named by their files.
  kManualWhileIdle,
  // Only while a run works.
  kWhileRunning,
};

bool ControlEnabled(EnableRule rule, bool manualMode, bool running);

// Left, top, width and height at 96 DPI, in the parent's coordinates. A label has no size of
// its own: it takes the size of its caption in its font.
struct ControlPlace {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int Right() const { return left + width; }
  int Bottom() const { return top + height; }
  bool SizedToText() const { return width == 0 && height == 0; }
};

struct WindowControlRow {
  const char* name;    // the control's objectName
  const char* parent;  // the group it stands in; "" for the window's client area
  ControlPlace place;
  // Its place in the order Tab visits the controls (the order the eye reads the window in,
  // from the source of the dumps to the buttons that use them); -1 when Tab passes it by.
  int tabIndex;
  // Its fixed caption (ui/window_texts.h), nullptr when it has none; a letter after "&" is its
  // access key.
  const char* caption;
  EnableRule enable;
};

// Every control of the main window, each group before what it holds.
std::span<const WindowControlRow> MainWindowControls();
// The control named `name`; nullptr when the table has none of that name.
const WindowControlRow* FindMainWindowControl(std::string_view name);
// The controls that Tab visits, in its order.
std::span<const WindowControlRow* const> MainWindowTabOrder();
// A control's place in the window's client area, at 96 DPI.
ControlPlace PlaceInClientArea(const WindowControlRow& control);
// The client area, at 96 DPI: every control with the two status bars below them.
ControlPlace MainWindowClientArea();
// The letter after "&" in a caption, upper case; 0 when it has none.
char AccessKey(const char* caption);

// The names that the windows' code uses.
inline constexpr const char* kControlsGroupName = "grpTermica";
inline constexpr const char* kGenerateButtonName = "BitBtn4";
inline constexpr const char* kCancelButtonName = "btnCancelar";
inline constexpr const char* kUpperStatusBarName = "StatusBar1";
inline constexpr const char* kLowerStatusBarName = "StatusBar2";

}  // namespace vizod
