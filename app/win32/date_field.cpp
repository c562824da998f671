#include "app/win32/date_field.h"

#include <commctrl.h>

#include <optional>

#include "device/short_date.h"
#include "ui/typed_date.h"

namespace vizod::win32 {

namespace {

// Any number of our own, to tell this subclass from others on the control.
constexpr UINT_PTR kSubclassId = 0x56445446;
// Where the picker keeps its typing for EndDateTyping: MinGW's import library lacks
// GetWindowSubclass.
constexpr const char* kFieldProperty = "VizodDateField";

struct DateField {
  std::optional<DateTyping> typing;
  // How many parts the typing has moved the picker's selection on, to take it back to the day.
  int moves = 0;
};

using std::chrono::year_month_day;

year_month_day Shown(HWND picker) {
  SYSTEMTIME time{};
  DefSubclassProc(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&time));
  return year_month_day{std::chrono::year{time.wYear}, std::chrono::month{time.wMonth},
                        std::chrono::day{time.wDay}};
}

void Show(HWND picker, const year_month_day& date) {
  SYSTEMTIME time{};
  time.wYear = static_cast<WORD>(static_cast<int>(date.year()));
  time.wMonth = static_cast<WORD>(static_cast<unsigned>(date.month()));
  time.wDay = static_cast<WORD>(static_cast<unsigned>(date.day()));
  DefSubclassProc(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&time));
  InvalidateRect(picker, nullptr, TRUE);
}

// A key as the picker itself takes it.
void Press(HWND picker, WPARAM key) {
  DefSubclassProc(picker, WM_KEYDOWN, key, 1);
  DefSubclassProc(picker, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
}

// The picker tells no one which part of the date it has selected: a step of the arrow keys
// shows it, and the date goes back at once. Down, and Up on the first, so that the day never
// wraps into another month.
enum class Selected { kNothing, kDay, kOther };
Selected SelectedPart(HWND picker) {
  const year_month_day before = Shown(picker);
  Press(picker, static_cast<unsigned>(before.day()) > 1 ? VK_DOWN : VK_UP);
  const year_month_day after = Shown(picker);
  if (after == before) return Selected::kNothing;
  Show(picker, before);
  return after.year() == before.year() && after.month() == before.month() ? Selected::kDay
                                                                          : Selected::kOther;
}

// Tab brings the keyboard to the day, where a whole date is typed from; the picker would keep
// the part selected last, the year once a date has been typed.
void SelectDay(HWND picker) {
  for (int step = 0; step < 3; ++step) {
    const Selected selected = SelectedPart(picker);
    if (selected == Selected::kDay) return;
    Press(picker, selected == Selected::kNothing ? VK_RIGHT : VK_LEFT);
  }
}

void Apply(HWND picker, DateField& field, const DateTyping::Step& step) {
  if (step.show) Show(picker, *step.show);
  if (step.moved) {
    Press(picker, VK_RIGHT);
    ++field.moves;
  }
  if (step.outcome == DateTyping::Outcome::kTyping) return;
  if (step.outcome == DateTyping::Outcome::kRefused) {
    for (; field.moves > 0; --field.moves) Press(picker, VK_LEFT);
    MessageBeep(MB_ICONWARNING);
  }
  field.typing.reset();
  field.moves = 0;
}

bool End(HWND picker, DateField& field) {
  if (!field.typing) return true;
  const DateTyping::Step step = field.typing->End();
  Apply(picker, field, step);
  return step.outcome != DateTyping::Outcome::kRefused;
}

// True when the key went into a typed date; false leaves it to the picker.
bool Type(HWND picker, DateField& field, char key) {
  if (!field.typing) {
    // A separator before any digit, or typing into the month or the year: the picker's own.
    if (DateTyping::IsSeparator(key)) return false;
    const Selected selected = SelectedPart(picker);
    if (selected == Selected::kOther) return false;
    // Some pickers select no part until an arrow key is pressed; the first one selects the day.
    if (selected == Selected::kNothing) Press(picker, VK_RIGHT);
    field.typing.emplace(Shown(picker));
    field.moves = 0;
  }
  Apply(picker, field, field.typing->Key(key));
  return true;
}

// Keys that type a digit or a separator reach the picker as characters after their key-down;
// every other key ends the typing.
bool TypesACharacter(WPARAM key) {
  if (key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU) return true;
  if ((key >= '0' && key <= '9') || (key >= VK_NUMPAD0 && key <= VK_NUMPAD9)) return true;
  if (key == VK_DIVIDE || key == VK_DECIMAL) return true;
  const UINT character = MapVirtualKeyA(static_cast<UINT>(key), MAPVK_VK_TO_CHAR) & 0x7FFF;
  return character < 128 && DateTyping::IsSeparator(static_cast<char>(character));
}

LRESULT CALLBACK PickerProcedure(HWND picker, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                 DWORD_PTR data) {
  auto* field = reinterpret_cast<DateField*>(data);
  switch (message) {
    case WM_CHAR: {
      const char key = wParam < 128 ? static_cast<char>(wParam) : '\0';
      if (DateTyping::IsDateKey(key)) {
        if (Type(picker, *field, key)) return 0;
      } else {
        End(picker, *field);
      }
      break;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (!TypesACharacter(wParam)) End(picker, *field);
      break;
    case WM_SETFOCUS: {
      const LRESULT result = DefSubclassProc(picker, message, wParam, lParam);
      if (GetKeyState(VK_TAB) < 0) SelectDay(picker);
      return result;
    }
    case WM_KILLFOCUS:
    case WM_LBUTTONDOWN:
      End(picker, *field);
      break;
    case DTM_SETSYSTEMTIME:
      // The window sets a date of its own: what was typed is over.
      field->typing.reset();
      field->moves = 0;
      break;
    case WM_NCDESTROY:
      RemoveWindowSubclass(picker, PickerProcedure, kSubclassId);
      RemovePropA(picker, kFieldProperty);
      delete field;
      break;
    default:
      break;
  }
  return DefSubclassProc(picker, message, wParam, lParam);
}

}  // namespace

void TakeTypedDates(HWND picker) {
  // The typed date is read day first.
  if (RegionalShortDatePattern().rfind('d', 0) != 0) return;
  auto* field = new DateField;
  if (!SetWindowSubclass(picker, PickerProcedure, kSubclassId,
                         reinterpret_cast<DWORD_PTR>(field))) {
    delete field;
    return;
  }
  SetPropA(picker, kFieldProperty, field);
}

bool EndDateTyping(HWND picker) {
  auto* field = static_cast<DateField*>(GetPropA(picker, kFieldProperty));
  return field ? End(picker, *field) : true;
}

}  // namespace vizod::win32
