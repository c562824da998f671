#pragma once

// Records of fixed-width text: each record type is one table of fields (name, 1-based position,
// width, kind), indexed by an enumeration of its own. Reading a field is a view into the line,
// cut by the line's end; the tables are constant, so a field's place is known when the program is
// compiled and reading it costs what a written-out position would.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vizod {

// N: digits, right-aligned and zero-filled; X: text, left-aligned and blank-filled; D: a date
// AAAAMMDD; H: a time HHMMSS (both written as N).
enum class FieldKind : std::uint8_t { kNumber, kText, kDate, kTime };

// The width of a last field that runs to the line's end (a description of no fixed length).
inline constexpr std::size_t kToLineEnd = 0;

template <typename Id>
struct FieldSpec {
  Id id;
  std::string_view name;
  std::size_t position;  // from 1
  std::size_t width;
  FieldKind kind;
};

// Specialised for each record's field enumeration, with:
//   static constexpr std::string_view kType;   what the line begins with
//   static constexpr std::size_t kLength;      the record's length (for a record that ends in a
//                                              field of no fixed length, where that field begins,
//                                              less one)
//   static constexpr std::array<FieldSpec<Id>, N> kFields;  in the order of Id
template <typename Id>
struct Layout;

template <typename Id>
concept LayoutField = requires {
  Layout<Id>::kFields;
  Layout<Id>::kType;
  Layout<Id>::kLength;
};

template <LayoutField Id>
constexpr const FieldSpec<Id>& SpecOf(Id id) {
  return Layout<Id>::kFields[static_cast<std::size_t>(id)];
}

template <LayoutField Id>
constexpr std::size_t Position(Id id) {
  return SpecOf(id).position;
}

template <LayoutField Id>
constexpr std::size_t Width(Id id) {
  return SpecOf(id).width;
}

// The position just after the field.
template <LayoutField Id>
constexpr std::size_t End(Id id) {
  return SpecOf(id).position + SpecOf(id).width;
}

// The largest value a numeric field of up to 19 digits holds: 10^width - 1.
template <LayoutField Id>
constexpr std::uint64_t LargestValue(Id id) {
  std::uint64_t value = 1;
  for (std::size_t i = 0; i < SpecOf(id).width; ++i) value *= 10;
  return value - 1;
}

template <LayoutField Id>
constexpr std::string_view RecordTypeOf() {
  return Layout<Id>::kType;
}

// Whether the line is a record of this type.
template <LayoutField Id>
constexpr bool IsRecord(std::string_view line) {
  return line.starts_with(Layout<Id>::kType);
}

// The field's text in the line, cut by the line's end; empty when the field begins after it.
template <LayoutField Id>
constexpr std::string_view Get(std::string_view line, Id id) {
  const FieldSpec<Id>& spec = SpecOf(id);
  if (spec.position > line.size()) return {};
  const std::size_t start = spec.position - 1;
  const std::size_t rest = line.size() - start;
  return {line.data() + start, spec.width == kToLineEnd ? rest : std::min(spec.width, rest)};
}

// A field of one character, or '\0' when the line ends before it.
template <LayoutField Id>
constexpr char GetChar(std::string_view line, Id id) {
  const std::size_t position = SpecOf(id).position;
  return position <= line.size() ? line[position - 1] : '\0';
}

// A table is whole when its rows follow its enumeration, each field begins where the one before
// ends, the first at 1, and the last ends the record (only the last may run to the line's end).
template <LayoutField Id>
constexpr bool IsWholeTable() {
  const auto& fields = Layout<Id>::kFields;
  std::size_t next = 1;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const FieldSpec<Id>& field = fields[i];
    if (static_cast<std::size_t>(field.id) != i || field.position != next) return false;
    if (field.width == kToLineEnd) return i + 1 == fields.size() && next == Layout<Id>::kLength + 1;
    next += field.width;
  }
  return next == Layout<Id>::kLength + 1 && fields[0].width == Layout<Id>::kType.size();
}

// A value that its field cannot hold.
class FieldTooNarrow : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes one record, field after field in the table's order, each by its kind; the record type
// comes first by itself. Text loses its control characters, which would end a record early or
// start a forged one.
template <LayoutField Id>
class RecordWriter {
 public:
  RecordWriter() {
    text_.reserve(Layout<Id>::kLength + 2);
    text_ = Layout<Id>::kType;
    next_ = 1;
  }

  RecordWriter& Text(Id id, std::string_view text) {
    const std::size_t width = Next(id);
    const std::size_t count = width == kToLineEnd ? text.size() : width;
    for (std::size_t i = 0; i < count; ++i) {
      const unsigned char c = i < text.size() ? static_cast<unsigned char>(text[i]) : ' ';
      text_.push_back(c < 32 || c == 127 ? ' ' : static_cast<char>(c));
    }
    return *this;
  }

  RecordWriter& Char(Id id, char c) { return Text(id, std::string_view(&c, 1)); }

  RecordWriter& Number(Id id, std::uint64_t value) { return Digits(id, std::to_string(value)); }

  // A number already held as digits (a CNPJ, a CPF), zero-filled on the left. Throws
  // FieldTooNarrow, naming the digits, when they are more than the field's width.
  RecordWriter& Digits(Id id, std::string_view digits) {
    const std::size_t width = Next(id);
    if (digits.size() > width) throw FieldTooNarrow(std::string(digits));
    text_.append(width - digits.size(), '0');
    text_ += digits;
    return *this;
  }

  // The record, once every field is written.
  const std::string& Line() const {
    if (next_ != Layout<Id>::kFields.size())
      throw std::logic_error("record " + std::string(Layout<Id>::kType) + " is not whole");
    return text_;
  }

 private:
  // A field out of the table's order is a fault of the writer, not of its data.
  std::size_t Next(Id id) {
    if (static_cast<std::size_t>(id) != next_)
      throw std::logic_error("field " + std::string(SpecOf(id).name) + " of " +
                             std::string(Layout<Id>::kType) + " out of order");
    ++next_;
    return SpecOf(id).width;
  }

  std::string text_;
  std::size_t next_ = 0;
};

}  // namespace vizod
