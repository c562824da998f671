/*
 * Converts texts between UTF-8 and Windows-1252, compares names with ASCII case folded, and makes
 * control bytes visible. Bytes 0x80 to 0x9F go through the kWindows1252High table and every other
 * byte keeps its number as a code point; the way back searches the same table. Utf8ToWindows1252
 * steps through the text with NextCodePoint, which refuses overlong forms, surrogates and values
 * above U+10FFFF, so each refused sequence or stray byte becomes one '?'.
 */
#include "base/text.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace vizod {

namespace {

// Unicode code points of 0x80 to 0x9F; the other bytes are the Latin-1 code points.
constexpr std::array<char32_t, 32> kWindows1252High{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

void AppendUtf8(std::string& out, char32_t code) {
  // Three bytes at most: every code point given here comes from Windows1252ToUtf8 and lies below
  // U+10000, the table's largest being U+2122.
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

char Windows1252Of(char32_t code) {
  // ASCII and 0xA0 to 0xFF keep their number, so U+00E3 becomes byte 0xE3.
  if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return static_cast<char>(code);
  // The euro sign U+20AC is found at index 0 and becomes 0x80; U+0081 at index 1 becomes 0x81.
  for (std::size_t i = 0; i < kWindows1252High.size(); ++i)
    if (kWindows1252High[i] == code) return static_cast<char>(0x80 + i);
  return '?';
}

// The code point of the UTF-8 sequence at `pos`, moving `pos` past it; nothing (and one byte
// on) for a byte that starts no valid sequence.
bool NextCodePoint(std::string_view text, std::size_t& pos, char32_t& code) {
  // Callers keep pos below text.size(), so the lead byte exists.
  const auto lead = static_cast<unsigned char>(text[pos]);
  int length = 0;
  char32_t minimum = 0;
  if (lead < 0x80) {
    code = lead;
    ++pos;
    return true;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, code = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, code = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, code = lead & 0x07, minimum = 0x10000;
  } else {
    ++pos;
    return false;
  }
  // A sequence cut off by the end, or broken by a byte that is no continuation, moves on by the
  // lead byte only, so the bytes after it are each read again as leads.
  if (pos + static_cast<std::size_t>(length) > text.size()) {
    ++pos;
    return false;
  }
  for (int i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[pos + static_cast<std::size_t>(i)]);
    if ((next & 0xC0) != 0x80) {
      ++pos;
      return false;
    }
    code = (code << 6) | (next & 0x3F);
  }
  pos += static_cast<std::size_t>(length);
  // The whole sequence is passed even when its value is refused: C0 80 gives 0, below the two-byte
  // minimum 0x80, an overlong form, so it counts as one invalid character.
  return code >= minimum && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
}

}  // namespace

std::string Trim(std::string_view text) {
  return std::string(TrimmedView(text));
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         EqualsIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

std::string Windows1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Byte 0x80 becomes U+20AC, written E2 82 AC; byte 0xE3 becomes U+00E3, written C3 A3.
    AppendUtf8(out, byte >= 0x80 && byte < 0xA0 ? kWindows1252High[byte - 0x80] : byte);
  }
  return out;
}

std::string Utf8ToWindows1252(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    char32_t code = 0;
    // Each code point, valid or not, gives exactly one byte.
    out.push_back(NextCodePoint(text, pos, code) ? Windows1252Of(code) : '?');
  }
  return out;
}

std::string ShowControlBytes(std::string_view utf8, LineBreaks lineBreaks) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const bool keepBreaks = lineBreaks == LineBreaks::kKept;
  std::string shown;
  shown.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    const bool kept = keepBreaks && (byte == '\n' || byte == '\r' || byte == '\t');
    const bool c0 = (byte < 0x20 && !kept) || byte == 0x7F;
    // U+0080 to U+009F are written in UTF-8 as C2 80 to C2 9F, so the pair is found by its lead
    // byte.
    const bool c1 = byte == 0xC2 && i + 1 < utf8.size() &&
                    static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(utf8[i + 1]) <= 0x9F;
    if (c0) {
      shown += "\\x";
      shown += kHex[byte >> 4];
      shown += kHex[byte & 15];
    } else if (c1) {
      const auto code = static_cast<unsigned char>(utf8[++i]);
      shown += "\\u00";
      shown += kHex[code >> 4];
      shown += kHex[code & 15];
    } else {
      // Other bytes, those of longer UTF-8 sequences and invalid ones alike, pass unchanged.
      shown += static_cast<char>(byte);
    }
  }
  return shown;
}

}  // namespace vizod
