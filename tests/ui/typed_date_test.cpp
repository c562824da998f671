#include "ui/typed_date.h"

#include <gtest/gtest.h>

#include <string>

#include "ui/elided_path.h"

namespace vizod {
namespace {

using namespace std::chrono;

// A field that shows `start` and takes `keys`, as the date pickers drive it: each step's date
// shown, the start's date back on a refusal, and the end of the typing when the keys run out.
struct Typed {
  year_month_day shown;
  bool refused = false;
  int moves = 0;  // how often the typing went on to the next part
};

Typed Type(const year_month_day& start, const std::string& keys) {
  Typed field{start};
  DateTyping typing(start);
  DateTyping::Step step;
  for (char key : keys) {
    step = typing.Key(key);
    if (step.show) field.shown = *step.show;
    field.moves += step.moved ? 1 : 0;
    if (step.outcome != DateTyping::Outcome::kTyping) break;
  }
  if (step.outcome == DateTyping::Outcome::kTyping) {
    step = typing.End();
    if (step.show) field.shown = *step.show;
  }
  field.refused = step.outcome == DateTyping::Outcome::kRefused;
  return field;
}

TEST(DateTyping, TypedDateComesOutAsTypedAndAnImpossibleOneIsRefused) {
  const year_month_day november = 2026y / November / 15;
  struct Row {
    const char* keys;
    year_month_day shown;  // the start's date when refused
    bool refused;
    int moves;
  };
  const Row rows[] = {
      // A day that the shown month lacks, typed before its month.
      {"31/12/2026", 2026y / December / 31, false, 2},
      {"31122026", 2026y / December / 31, false, 2},
      {"1/2/2027", 2027y / February / 1, false, 2},
      {"//05/11/2026", 2026y / November / 5, false, 2},
      {"29/02/2028", 2028y / February / 29, false, 2},
      // Ended before the year: the shown year; before the month: the shown month.
      {"31/12", 2026y / December / 31, false, 1},
      {"5", 2026y / November / 5, false, 0},
      // Refused at the field: the date does not exist, or no date can come of what was typed.
      {"31/11/2026", november, true, 0},
      {"29/02/2027", november, true, 0},
      {"31", november, true, 0},
      {"45", november, true, 0},
      {"00", november, true, 0},
      {"12/13", november, true, 0},
      {"31/12/0026", november, true, 0},
  };
  for (const Row& row : rows) {
    const Typed field = Type(november, row.keys);
    EXPECT_EQ(field.shown, row.shown) << row.keys;
    EXPECT_EQ(field.refused, row.refused) << row.keys;
    if (!row.refused) {
      EXPECT_EQ(field.moves, row.moves) << row.keys;
    }
  }
}

TEST(DateTyping, RefusalComesAsSoonAsNoDateCanFollow) {
  DateTyping typing(2026y / November / 15);
  for (char key : std::string("31/1"))
    EXPECT_EQ(typing.Key(key).outcome, DateTyping::Outcome::kTyping);
  const DateTyping::Step step = typing.Key('1');
  EXPECT_EQ(step.outcome, DateTyping::Outcome::kRefused);
  EXPECT_EQ(step.show, 2026y / November / 15);
}

TEST(ElidedPath, KeepsTheFileNameWholeAndTakesFoldersOutOfTheMiddle) {
  struct Row {
    const char* path;
    std::size_t room;  // in characters
    const char* shown;
  };
  const Row rows[] = {
      {"C:\\Users\\Ana\\Documents\\Dumps\\ECF1.MFD", 100,
       "C:\\Users\\Ana\\Documents\\Dumps\\ECF1.MFD"},
      {"C:\\Users\\Ana\\Documents\\Dumps\\ECF1.MFD", 32, "C:\\...\\Documents\\Dumps\\ECF1.MFD"},
      {"C:\\Users\\Ana\\Documents\\Dumps\\ECF1.MFD", 30, "C:\\...\\Dumps\\ECF1.MFD"},
      {"C:\\Users\\Ana\\Documents\\Dumps\\ECF1.MFD", 20, "...\\Dumps\\ECF1.MFD"},
      // The name is kept even where it does not fit.
      {"C:\\Users\\Ana\\Documents\\Dumps\\ECF1.MFD", 5, "...\\ECF1.MFD"},
      {"/home/ana/dumps/ECF1.MF", 18, "/.../dumps/ECF1.MF"},
      {"ECF1-ABCDEFGHIJ.MF", 5, "ECF1-ABCDEFGHIJ.MF"},
  };
  for (const Row& row : rows) {
    const std::string shown =
        ElidedPath(row.path, [&](const std::string& text) { return text.size() <= row.room; });
    EXPECT_EQ(shown, row.shown) << row.path << " in " << row.room;
  }
}

}  // namespace
}  // namespace vizod
