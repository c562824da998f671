/*
 * Holds a settings file as a list of lines, each keeping its text and its original line end, so
 * Set can change or insert one line while Bytes rebuilds every other line byte for byte. Reading
 * goes from a size-capped ReadWholeFile, through SettingsTextOfBytes, which drops a UTF-8 mark or
 * decodes UTF-16 and refuses zero bytes, back to Windows-1252 when a mark was present, and into
 * IniText. Lookups scan the lines in order: FindSection takes the first matching header and runs
 * to the next header, and FindKey takes the first matching key inside that span. WriteIniString
 * reads the file, sets one key and writes the whole file back.
 */
#include "base/ini_file.h"

#include <cstdint>
#include <filesystem>

#include "base/errors.h"
#include "base/folders.h"
#include "base/text.h"
#include "base/whole_file.h"

namespace vizod {

namespace {

// Given to each line that Set adds, and to a last line without an end before anything is added
// after it.
constexpr std::string_view kNewLineEnd = "\r\n";

// The section name of a "[name]" line, or nothing for any other line.
std::optional<std::string> SectionName(std::string_view text) {
  const std::string line = Trim(text);
  if (line.empty() || line.front() != '[') return std::nullopt;
  const std::size_t close = line.find(']');
  // Without ']' the name runs to the line's end, since substr(1, npos) takes the rest: "[Main"
  // gives "Main", and "[Main] x" gives "Main".
  return Trim(std::string_view(line).substr(1, close == std::string::npos ? close : close - 1));
}

// The key name of a "name=value" line, or nothing for a line without "=".
std::optional<std::string> KeyName(std::string_view text) {
  // The first '=' splits the line, so "a=b=c" has key "a" and value "b=c".
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return Trim(text.substr(0, equals));
}

std::string ValueOf(std::string_view text) {
  // find('=') always succeeds here, because callers pass only lines KeyName accepted. Only
  // matching quotes are removed: "x" gives x, but "x' is kept as it stands.
  std::string value = Trim(text.substr(text.find('=') + 1));
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  if (value.size() > kIniValueLimit) value.resize(kIniValueLimit);
  return value;
}

// No blanks are put around '='; a changed key keeps its written name.
std::string KeyLine(std::string_view key, std::string_view value) {
  std::string line(key);
  line += '=';
  line += value;
  return line;
}

// Both UTF-16 marks are two bytes, which is why decoding starts at offset 2.
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LittleMark = "\xFF\xFE";
constexpr std::string_view kUtf16BigMark = "\xFE\xFF";

// Encodes one code point in one to four bytes; for example U+00E9 gives 0xC3 0xA9.
void AppendUtf8(std::uint32_t code, std::string& out) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// UTF-16 units after the byte order mark, as UTF-8; nothing when they do not decode.
std::optional<std::string> Utf16ToUtf8(std::string_view units, bool bigEndian) {
  // An odd byte count cannot be whole units.
  if (units.size() % 2 != 0) return std::nullopt;
  const auto unit = [&](std::size_t i) {
    const auto first = static_cast<unsigned char>(units[i]);
    const auto second = static_cast<unsigned char>(units[i + 1]);
    return bigEndian ? std::uint32_t(first << 8 | second) : std::uint32_t(second << 8 | first);
  };
  std::string out;
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); i += 2) {
    std::uint32_t code = unit(i);
    // A lone low surrogate, or a high one not followed by a low one, makes the whole text
    // undecodable.
    if (code >= 0xDC00 && code <= 0xDFFF) return std::nullopt;
    if (code >= 0xD800 && code <= 0xDBFF) {
      if (i + 2 >= units.size()) return std::nullopt;
      const std::uint32_t low = unit(i + 2);
      if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
      // For example, D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    }
    // A NUL unit is refused here, in keeping with the zero-byte rule of SettingsTextOfBytes.
    if (code == 0) return std::nullopt;
    AppendUtf8(code, out);
  }
  return out;
}

// The settings of bytes read whole; nothing for bytes that hold no settings text. A file saved as
// Unicode holds the same settings as one in the code page.
std::optional<IniText> IniTextOfBytes(std::string_view bytes) {
  std::string problem;
  const std::optional<std::string> text = SettingsTextOfBytes(bytes, problem);
  if (!text) return std::nullopt;
  const bool unicode = bytes.starts_with(kUtf8Mark) || bytes.starts_with(kUtf16LittleMark) ||
                       bytes.starts_with(kUtf16BigMark);
  // Decoded Unicode arrives as UTF-8 and is turned into Windows-1252, matching a file without a
  // mark, whose bytes stay as they are.
  return IniText(unicode ? Utf8ToWindows1252(*text) : *text);
}

// The file's settings; an empty text when it cannot be read.
IniText ReadIniText(const std::string& path) {
  // A missing, oversized, unreadable or refused file gives an empty IniText, so every key reads as
  // missing.
  const WholeFileRead read = ReadWholeFile(path, kMaxSettingsFileSize);
  if (read.status != ReadStatus::kRead) return IniText();
  return IniTextOfBytes(read.bytes).value_or(IniText());
}

}  // namespace

std::optional<std::string> SettingsTextOfBytes(std::string_view bytes, std::string& problem) {
  std::optional<std::string> text;
  if (bytes.starts_with(kUtf8Mark)) {
    text = std::string(bytes.substr(kUtf8Mark.size()));
  } else if (bytes.starts_with(kUtf16LittleMark) || bytes.starts_with(kUtf16BigMark)) {
    text = Utf16ToUtf8(bytes.substr(2), bytes.starts_with(kUtf16BigMark));
    if (!text) {
      problem = "está em Unicode (UTF-16) com caracteres que não se leem";
      return std::nullopt;
    }
  } else {
    text = std::string(bytes);
  }
  // Decoded UTF-16 cannot hold a zero here, so this catches UTF-16 without a mark, whose ASCII
  // characters come with zero bytes.
  if (text->find('\0') != std::string::npos) {
    problem = "contém bytes nulos: não é um texto (foi salvo em Unicode sem a marca de ordem?)";
    return std::nullopt;
  }
  return text;
}

IniText ReadIniFile(const std::string& path) {
  return ReadIniText(path);
}

// A '\r' just before '\n' goes into the line end, so "a\r\nb" gives ("a", "\r\n") and ("b", ""). A
// '\r' anywhere else stays in the text, and empty bytes give no lines.
IniText::IniText(std::string_view bytes) {
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t newline = bytes.find('\n', start);
    if (newline == std::string_view::npos) {
      lines_.push_back({std::string(bytes.substr(start)), ""});
      break;
    }
    std::size_t textEnd = newline;
    // The textEnd > start test keeps an empty line, "\n" alone, from reading a byte before the
    // line.
    if (textEnd > start && bytes[textEnd - 1] == '\r') --textEnd;
    lines_.push_back({std::string(bytes.substr(start, textEnd - start)),
                      std::string(bytes.substr(textEnd, newline + 1 - textEnd))});
    start = newline + 1;
  }
}

// Lines before the first header belong to no section. A later section with the same name, compared
// without ASCII case, is never reached.
std::optional<IniText::Span> IniText::FindSection(std::string_view section) const {
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const auto name = SectionName(lines_[i].text);
    if (!name || !EqualsIgnoringAsciiCase(*name, section)) continue;
    std::size_t end = i + 1;
    while (end < lines_.size() && !SectionName(lines_[end].text)) ++end;
    return Span{i, end};
  }
  return std::nullopt;
}

std::optional<std::size_t> IniText::FindKey(const Span& span, std::string_view key) const {
  // Starting after the header keeps the header line from being taken as a key.
  for (std::size_t i = span.header + 1; i < span.end; ++i) {
    const auto name = KeyName(lines_[i].text);
    if (name && EqualsIgnoringAsciiCase(*name, key)) return i;
  }
  return std::nullopt;
}

std::optional<std::string> IniText::Value(std::string_view section, std::string_view key) const {
  const auto span = FindSection(section);
  if (!span) return std::nullopt;
  const auto found = FindKey(*span, key);
  if (!found) return std::nullopt;
  return ValueOf(lines_[*found].text);
}

// Unlike Value, this lists every "=" line, duplicate keys included.
std::vector<std::pair<std::string, std::string>> IniText::Entries(std::string_view section) const {
  std::vector<std::pair<std::string, std::string>> entries;
  const auto span = FindSection(section);
  if (!span) return entries;
  for (std::size_t i = span->header + 1; i < span->end; ++i) {
    if (auto name = KeyName(lines_[i].text))
      entries.emplace_back(std::move(*name), ValueOf(lines_[i].text));
  }
  return entries;
}

void IniText::Set(std::string_view section, std::string_view key, std::string_view value) {
  const auto span = FindSection(section);
  if (!span) {
    // A last line without an end gets CR LF first, so the new header starts a line of its own.
    if (!lines_.empty() && lines_.back().end.empty()) lines_.back().end = kNewLineEnd;
    std::string header = "[";
    header.append(section).push_back(']');
    lines_.push_back({std::move(header), std::string(kNewLineEnd)});
    lines_.push_back({KeyLine(key, value), std::string(kNewLineEnd)});
    return;
  }
  if (const auto found = FindKey(*span, key)) {
    // The whole line is replaced, so the old spacing around '=' and any quotes are lost; the key's
    // trimmed name is kept.
    lines_[*found].text = KeyLine(*KeyName(lines_[*found].text), value);
    return;
  }
  // A new key goes after the section's last non-blank line, before any blank lines that
  // separate it from the next section.
  std::size_t after = span->header;
  // A section with only blank lines leaves after at the header, so the key goes right below it.
  for (std::size_t i = span->header + 1; i < span->end; ++i)
    if (!Trim(lines_[i].text).empty()) after = i;
  // Inserting after the file's last line needs that line to end first, or the two would join.
  if (lines_[after].end.empty()) lines_[after].end = kNewLineEnd;
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(after + 1),
                Line{KeyLine(key, value), std::string(kNewLineEnd)});
}

std::string IniText::Bytes() const {
  std::string bytes;
  for (const auto& line : lines_) {
    bytes += line.text;
    bytes += line.end;
  }
  return bytes;
}

std::string ReadIniString(const std::string& path, const std::string& section,
                          const std::string& key, const std::string& defaultValue) {
  return ReadIniText(path).Value(section, key).value_or(defaultValue);
}

std::vector<std::pair<std::string, std::string>> ReadIniSection(const std::string& path,
                                                                const std::string& section) {
  return ReadIniText(path).Entries(section);
}

void WriteIniString(const std::string& path, const std::string& section, const std::string& key,
                    const std::string& value) {
  std::error_code error;
  // Existence is checked apart from the read, so a missing file starts as an empty IniText while
  // an unreadable one stops the write.
  const bool exists = std::filesystem::exists(PathFromUtf8(path), error);
  const WholeFileRead read = ReadWholeFile(path, kMaxSettingsFileSize);
  // A path that exists but cannot be read is not overwritten blindly.
  if (exists && read.status != ReadStatus::kRead) throw UserError("Unable to write to " + path);
  // Bytes that SettingsTextOfBytes refuses stop the write instead of being replaced by a single
  // key.
  std::optional<IniText> text = exists ? IniTextOfBytes(read.bytes) : IniText();
  if (!text) throw UserError("Unable to write to " + path);
  text->Set(section, key, value);
  try {
    WriteWholeFile(path, text->Bytes());
  } catch (const FileError&) {
    throw UserError("Unable to write to " + path);
  }
}

}  // namespace vizod
