#pragma once

#include <windows.h>

namespace vizod::win32 {

// Makes a date picker take a whole date typed from its day on ("31/12/2026", "31122026") as it
// was typed: the picker alone takes each part against the date it shows, so a day the shown
// month lacks would be cut, and a separator could move the typing to the wrong part. A date the
// calendar lacks is refused at the field: it keeps its date and beeps. Only for a day-first short
// date form; other forms keep the picker's own typing. Call once, after the picker is made.
void TakeTypedDates(HWND picker);

// Ends a typing still under way (Enter runs Gera while the keyboard stays in the field): the
// picker then shows what was typed; false, with the picker's date back as it was before the
// typing, when no date can come of it.
bool EndDateTyping(HWND picker);

}  // namespace vizod::win32
