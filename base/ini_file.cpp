#include "base/ini_file.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "base/errors.h"
#include "base/whole_file.h"

namespace vizod {
namespace {

// One line of the file as it stands: its text and the line end that followed it ("\r\n", "\n"
// or nothing on a last line without one), so untouched lines are written back byte for byte.
struct IniLine {
  std::string text;
  std::string end;
};

bool IsBlank(char c) {
  return static_cast<unsigned char>(c) <= 32;
}

std::string Trimmed(const std::string& text) {
  std::size_t first = 0, last = text.size();
  while (first < last && IsBlank(text[first])) ++first;
  while (last > first && IsBlank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

std::vector<IniLine> SplitLines(const std::string& bytes) {
  std::vector<IniLine> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t newline = bytes.find('\n', start);
    if (newline == std::string::npos) {
      lines.push_back({bytes.substr(start), ""});
      break;
    }
    std::size_t textEnd = newline;
    if (textEnd > start && bytes[textEnd - 1] == '\r') --textEnd;
    lines.push_back(
        {bytes.substr(start, textEnd - start), bytes.substr(textEnd, newline + 1 - textEnd)});
    start = newline + 1;
  }
  return lines;
}

// The section name of a "[name]" line, or nothing for any other line.
std::optional<std::string> SectionName(const std::string& text) {
  const std::string line = Trimmed(text);
  if (line.empty() || line.front() != '[') return std::nullopt;
  const std::size_t close = line.find(']');
  return Trimmed(line.substr(1, close == std::string::npos ? std::string::npos : close - 1));
}

// The key name of a "name=value" line, or nothing for a line without "=".
std::optional<std::string> KeyName(const std::string& text) {
  const std::size_t equals = text.find('=');
  if (equals == std::string::npos) return std::nullopt;
  return Trimmed(text.substr(0, equals));
}

std::string ValueOf(const std::string& text) {
  std::string value = Trimmed(text.substr(text.find('=') + 1));
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return value;
}

// Where a section lies: its header line and the line after its last line.
struct SectionSpan {
  std::size_t header;
  std::size_t end;
};

// The first section of that name; later sections of the same name are not looked at.
std::optional<SectionSpan> FindSection(const std::vector<IniLine>& lines,
                                       const std::string& section) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto name = SectionName(lines[i].text);
    if (!name || !SameName(*name, section)) continue;
    std::size_t end = i + 1;
    while (end < lines.size() && !SectionName(lines[end].text)) ++end;
    return SectionSpan{i, end};
  }
  return std::nullopt;
}

std::optional<std::size_t> FindKey(const std::vector<IniLine>& lines, const SectionSpan& span,
                                   const std::string& key) {
  for (std::size_t i = span.header + 1; i < span.end; ++i) {
    const auto name = KeyName(lines[i].text);
    if (name && SameName(*name, key)) return i;
  }
  return std::nullopt;
}

const char* const kNewLineEnd = "\r\n";

void EndLastLine(std::vector<IniLine>& lines) {
  if (!lines.empty() && lines.back().end.empty()) lines.back().end = kNewLineEnd;
}

void SetKey(std::vector<IniLine>& lines, const std::string& section, const std::string& key,
            const std::string& value) {
  const auto span = FindSection(lines, section);
  if (!span) {
    EndLastLine(lines);
    lines.push_back({"[" + section + "]", kNewLineEnd});
    lines.push_back({key + "=" + value, kNewLineEnd});
    return;
  }
  if (const auto found = FindKey(lines, *span, key)) {
    lines[*found].text = *KeyName(lines[*found].text) + "=" + value;
    return;
  }
  // A new key goes after the section's last non-blank line, before any blank lines that
  // separate it from the next section.
  std::size_t after = span->header;
  for (std::size_t i = span->header + 1; i < span->end; ++i)
    if (!Trimmed(lines[i].text).empty()) after = i;
  if (lines[after].end.empty()) lines[after].end = kNewLineEnd;
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(after + 1),
               IniLine{key + "=" + value, kNewLineEnd});
}

std::string JoinLines(const std::vector<IniLine>& lines) {
  std::string bytes;
  for (const auto& line : lines) bytes += line.text + line.end;
  return bytes;
}

void ReplaceFile(const std::string& path, const std::string& bytes) {
  try {
    WholeFileWriter out(path);
    out.Write(bytes);
    out.Commit();
  } catch (const FileError&) {
    throw UserError("Unable to write to " + path);
  }
}

}  // namespace

std::string ReadIniString(const std::string& path, const std::string& section,
                          const std::string& key, const std::string& defaultValue) {
  const auto bytes = ReadWholeFile(path);
  if (!bytes) return defaultValue;
  const auto lines = SplitLines(*bytes);
  const auto span = FindSection(lines, section);
  if (!span) return defaultValue;
  const auto found = FindKey(lines, *span, key);
  if (!found) return defaultValue;
  std::string value = ValueOf(lines[*found].text);
  if (value.size() > kIniValueLimit) value.resize(kIniValueLimit);
  return value;
}

void WriteIniString(const std::string& path, const std::string& section, const std::string& key,
                    const std::string& value) {
  std::error_code error;
  const bool exists = std::filesystem::exists(path, error);
  const auto bytes = ReadWholeFile(path);
  // A path that exists but cannot be read is not overwritten blindly.
  if (exists && !bytes) throw UserError("Unable to write to " + path);
  auto lines = SplitLines(bytes.value_or(""));
  SetKey(lines, section, key, value);
  ReplaceFile(path, JoinLines(lines));
}

}  // namespace vizod
