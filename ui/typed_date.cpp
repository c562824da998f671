#include "ui/typed_date.h"

namespace vizod {

namespace {

using namespace std::chrono;

constexpr std::size_t kWidths[] = {2, 2, 4};
// The date pickers' calendar begins there.
constexpr int kFirstYear = 1601;

unsigned Number(const std::string& digits) {
  unsigned value = 0;
  for (char digit : digits) value = value * 10 + static_cast<unsigned>(digit - '0');
  return value;
}

}  // namespace

DateTyping::Step DateTyping::Key(char key) {
  // The date is whole: nothing more goes into it.
  if (parts_[2].size() == kWidths[2]) return End();
  Step step;
  if (IsSeparator(key)) {
    // Nothing typed in the part yet: it was closed by its own width, or nothing at all was typed.
    if (parts_[part_].empty() || part_ == 2) {
      step.part = static_cast<Part>(part_);
      return step;
    }
    ++part_;
    step.moved = true;
  } else if (key >= '0' && key <= '9') {
    if (parts_[part_].size() == kWidths[part_]) {
      ++part_;
      step.moved = true;
    }
    parts_[part_] += key;
  } else {
    return End();
  }
  if (Impossible()) return Refuse();
  step.part = static_cast<Part>(part_);
  step.show = Current();
  if (part_ == 2 && parts_[2].size() == kWidths[2]) step.outcome = Outcome::kDone;
  return step;
}

DateTyping::Step DateTyping::End() const {
  if (Impossible()) return Refuse();
  Step step;
  step.outcome = Outcome::kDone;
  step.part = static_cast<Part>(part_);
  step.show = Current();
  // A day the start's month lacks, typed with no month after it.
  if (!step.show) return Refuse();
  return step;
}

std::optional<year_month_day> DateTyping::Current() const {
  const unsigned typedDay =
      parts_[0].empty() ? static_cast<unsigned>(start_.day()) : Number(parts_[0]);
  const unsigned typedMonth =
      parts_[1].empty() ? static_cast<unsigned>(start_.month()) : Number(parts_[1]);
  const int typedYear = parts_[2].size() == kWidths[2] ? static_cast<int>(Number(parts_[2]))
                                                       : static_cast<int>(start_.year());
  const year_month_day date{year{typedYear}, month{typedMonth}, day{typedDay}};
  if (!date.ok()) return std::nullopt;
  return date;
}

// A part is whole once the typing has left it or it has all its digits; a whole day or month
// that no date has, or a whole date that the calendar lacks, cannot become a date.
bool DateTyping::Impossible() const {
  const auto whole = [this](int part) {
    return part_ > part || parts_[part].size() == kWidths[part];
  };
  const unsigned typedDay = Number(parts_[0]);
  if (whole(0) && (typedDay == 0 || typedDay > 31)) return true;
  if (!whole(1) || parts_[1].empty()) return false;
  const unsigned typedMonth = Number(parts_[1]);
  if (typedMonth == 0 || typedMonth > 12) return true;
  // The 29th of February waits for its year.
  if (!year_month_day{year{2000}, month{typedMonth}, day{typedDay}}.ok()) return true;
  if (parts_[2].size() != kWidths[2]) return false;
  const int typedYear = static_cast<int>(Number(parts_[2]));
  return typedYear < kFirstYear ||
         !year_month_day{year{typedYear}, month{typedMonth}, day{typedDay}}.ok();
}

DateTyping::Step DateTyping::Refuse() const {
  Step step;
  step.outcome = Outcome::kRefused;
  step.show = start_;
  return step;
}

}  // namespace vizod
