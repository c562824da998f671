#pragma once

// A date typed into a day-first date field ("dd/MM/yyyy") key by key, from its day on, read
// apart from the field that shows it: a date picker alone takes each part against the date it
// shows, so "31" in a 30-day month becomes 30 and "29/02/2027" becomes a date that was not typed.

#include <chrono>
#include <optional>
#include <string>

namespace vizod {

class DateTyping {
 public:
  enum class Part { kDay, kMonth, kYear };
  enum class Outcome {
    kTyping,   // more keys may follow
    kDone,     // the date is whole; the typing has ended
    kRefused,  // no day of the calendar can come of it: the field goes back to `shown` at the start
  };
  struct Step {
    Outcome outcome = Outcome::kTyping;
    // What the field shows now: the parts typed so far over the date it showed at the start,
    // when that is a day of the calendar; nothing when the field is to keep what it shows.
    std::optional<std::chrono::year_month_day> show;
    // Where the next digit goes, and whether this key took the typing there.
    Part part = Part::kDay;
    bool moved = false;
  };

  // The typing starts on the day, over the date the field shows.
  explicit DateTyping(const std::chrono::year_month_day& shown) : start_(shown) {}

  // A digit, or a separator ('/' or '.') that ends the part typed so far; any other key is no
  // part of a typed date and ends the typing (End). A separator with nothing typed in the part
  // is ignored; a third digit of the day or the month goes on into the next part.
  Step Key(char key);
  // The typing ends before the year's four digits (the field loses the keyboard, another key):
  // the field keeps the parts typed, over the start's year, when they make a day of the calendar,
  // and goes back to the start's date otherwise.
  Step End() const;

  static bool IsDateKey(char key) { return (key >= '0' && key <= '9') || IsSeparator(key); }
  static bool IsSeparator(char key) { return key == '/' || key == '.'; }

 private:
  std::optional<std::chrono::year_month_day> Current() const;
  bool Impossible() const;
  Step Refuse() const;

  std::chrono::year_month_day start_;
  std::string parts_[3];
  int part_ = 0;
};

}  // namespace vizod
