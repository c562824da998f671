/*
 * Keeps the main window's controls in one constant table and answers questions about it: which
 * rows exist, where each stands, the Tab order, the client area's size, when a control is enabled
 * and its caption's access key. Places in the table are relative to the parent group, so
 * PlaceInClientArea climbs the chain of parent names to reach window coordinates. The Tab order is
 * the one derived state: it is built from the table on the first call to MainWindowTabOrder and
 * kept for the program's life.
 */
#include "ui/window_layout.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "ui/window_texts.h"

namespace vizod {

namespace {

constexpr int kWidth = 600;
// The controls' frame, then the two status bars.
constexpr int kControlsHeight = 208;
// The status bars stack under the controls: StatusBar2's top is 208 + 28 = 236 and its bottom 236
// + 30 = 266.
constexpr int kUpperBarHeight = 28;
constexpr int kLowerBarHeight = 30;

using enum EnableRule;

// Labels stand 4 pixels below the top of their control, which centres their text on it.
constexpr WindowControlRow kControls[] = {
    {"grpTermica", "", {0, 0, kWidth, kControlsHeight}, -1, nullptr, kAlways},

    {"GroupBox2", "grpTermica", {6, 4, 290, 78}, -1, kSourceGroupCaption, kWhileIdle},
    {"rbSelecionaBin", "GroupBox2", {12, 22, 266, 22}, 0, kManualModeCaption, kWhileIdle},
    {"rbAutomatico", "GroupBox2", {12, 48, 266, 22}, 1, kAutomaticModeCaption, kWhileIdle},

    {"GroupBox3", "grpTermica", {302, 4, 292, 78}, -1, kPeriodGroupCaption, kWhileIdle},
    {"Label5", "GroupBox3", {14, 25, 0, 0}, -1, kStartDateCaption, kWhileIdle},
    // 96 wide: at 89 a dd/mm/yyyy year ran into the calendar's arrow.
    {"dtpDataIniMFD", "GroupBox3", {100, 21, 96, 21}, 2, nullptr, kWhileIdle},
    {"Label6", "GroupBox3", {14, 51, 0, 0}, -1, kEndDateCaption, kWhileIdle},
    {"dtpDataFinMFD", "GroupBox3", {100, 47, 96, 21}, 3, nullptr, kWhileIdle},

    {"GroupBox1", "grpTermica", {6, 86, 588, 78}, -1, kDumpFilesGroupCaption, kManualWhileIdle},
    {"Label7", "GroupBox1", {14, 25, 0, 0}, -1, kMfPathCaption, kManualWhileIdle},
    {"txtCaminhoBinMF", "GroupBox1", {104, 21, 440, 21}, 4, nullptr, kManualWhileIdle},
    {"BitBtn2", "GroupBox1", {550, 22, 25, 19}, 5, kChooseFileCaption, kManualWhileIdle},
    {"Label8", "GroupBox1", {14, 51, 0, 0}, -1, kMfdPathCaption, kManualWhileIdle},
    {"txtCaminhoBinMFD", "GroupBox1", {104, 47, 440, 21}, 6, nullptr, kManualWhileIdle},
    {"BitBtn3", "GroupBox1", {550, 48, 25, 19}, 7, kChooseFileCaption, kManualWhileIdle},

    {"DescontoHabilitado", "grpTermica", {12, 175, 284, 22}, 8, kDiscountCaption, kWhileIdle},
    {"BitBtn4", "grpTermica", {302, 170, 206, 32}, 9, kGenerateCaption, kWhileIdle},
    {"btnCancelar", "grpTermica", {514, 170, 80, 32}, 10, kCancelCaption, kWhileRunning},

    {"StatusBar1", "", {0, kControlsHeight, kWidth, kUpperBarHeight}, -1, nullptr, kAlways},
    {"StatusBar2",
     "",
     {0, kControlsHeight + kUpperBarHeight, kWidth, kLowerBarHeight},
     -1,
     nullptr,
     kAlways},
};

// Counted at compile time so the Tab order can be a fixed-size array; the table's indexes 0 to 10
// give 11 stops.
constexpr std::size_t kTabStops = static_cast<std::size_t>(
    std::count_if(std::begin(kControls), std::end(kControls),
                  [](const WindowControlRow& control) { return control.tabIndex >= 0; }));

// Collects the Tab stops in table order, then sorts them by tabIndex so the order comes from the
// indexes, not from where the rows stand.
std::array<const WindowControlRow*, kTabStops> MakeTabOrder() {
  std::array<const WindowControlRow*, kTabStops> order{};
  std::size_t next = 0;
  for (const WindowControlRow& control : kControls) {
    if (control.tabIndex >= 0) order[next++] = &control;
  }
  std::sort(order.begin(), order.end(),
            [](const auto* a, const auto* b) { return a->tabIndex < b->tabIndex; });
  return order;
}

}  // namespace

bool ControlEnabled(EnableRule rule, bool manualMode, bool running) {
  switch (rule) {
    case kAlways:
      return true;
    case kWhileIdle:
      return !running;
    case kManualWhileIdle:
      return manualMode && !running;
    case kWhileRunning:
      return running;
  }
  // Reached only by a value outside the four enumerators.
  return true;
}

std::span<const WindowControlRow> MainWindowControls() {
  return kControls;
}

const WindowControlRow* FindMainWindowControl(std::string_view name) {
  for (const WindowControlRow& control : kControls) {
    if (name == control.name) return &control;
  }
  return nullptr;
}

std::span<const WindowControlRow* const> MainWindowTabOrder() {
  // A function-local static, so it is built once on the first call; the returned span points into
  // it and stays valid afterwards.
  static const auto order = MakeTabOrder();
  return order;
}

// The parent's own place is relative to its parent, so each step adds one level. For example,
// dtpDataIniMFD at (100, 21) in GroupBox3 at (302, 4) in grpTermica at (0, 0) ends at (402, 25).
// Width and height are kept. The climb stops at a top-level row because no row is named "".
ControlPlace PlaceInClientArea(const WindowControlRow& control) {
  ControlPlace place = control.place;
  for (const WindowControlRow* parent = FindMainWindowControl(control.parent); parent;
       parent = FindMainWindowControl(parent->parent)) {
    place.left += parent->place.left;
    place.top += parent->place.top;
  }
  return place;
}

// Only top-level rows count, since the others lie inside them. The area is their farthest right
// and bottom edges from (0, 0), here 600 by 266.
ControlPlace MainWindowClientArea() {
  ControlPlace area;
  for (const WindowControlRow& control : kControls) {
    if (*control.parent != '\0') continue;
    area.width = std::max(area.width, control.place.Right());
    area.height = std::max(area.height, control.place.Bottom());
  }
  return area;
}

// The loop stops before the last character, so a trailing "&" yields 0. For example, "Sai&r" gives
// 'R', and "A&&B" gives 0.
char AccessKey(const char* caption) {
  if (!caption) return 0;
  for (const char* c = caption; *c != '\0' && c[1] != '\0'; ++c) {
    if (*c != '&') continue;
    // "&&" is an ampersand shown as it is.
    if (c[1] == '&') {
      ++c;
      continue;
    }
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c[1])));
  }
  return 0;
}

}  // namespace vizod
