#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vizod {

// Settings files in the common INI layout of the Windows profile functions: sections in square
// brackets, "key=value" lines, names compared without regard to ASCII case. Sections, keys and
// values are Windows-1252 bytes, passed through unchanged. Only the first section of a name is
// looked at; in it, the first line of a key. A value loses the blanks around it and one pair of
// enclosing quotes, and is cut at kIniValueLimit characters.

// Longest value a read gives back; longer values are cut.
constexpr std::size_t kIniValueLimit = 2047;

// A settings file is a few hundred bytes; a larger one is no settings file of ours, and is not
// read.
inline constexpr std::size_t kMaxSettingsFileSize = 64 * 1024;

// The text of a settings file's bytes, in UTF-8, as the profile functions read it: a UTF-8 byte
// order mark is skipped, and UTF-16 with its byte order mark (little or big endian, as Notepad
// saves "Unicode") is decoded; other bytes are taken as they stand. Nothing, with the reason in
// `problem`, for bytes that no text file holds: UTF-16 that does not decode, or a zero byte
// (UTF-16 saved without its mark, or no text at all).
std::optional<std::string> SettingsTextOfBytes(std::string_view bytes, std::string& problem);

// The text of one settings file, held in memory. Lines that a change does not touch keep their
// bytes and their line ends; added lines end with CR LF.
class IniText {
 public:
  IniText() = default;
  explicit IniText(std::string_view bytes);

  // The value of `key` in `section`; nothing when the section or the key is missing.
  std::optional<std::string> Value(std::string_view section, std::string_view key) const;
  // Every key of `section` with its value, in file order.
  std::vector<std::pair<std::string, std::string>> Entries(std::string_view section) const;
  // Sets `key` in `section` to `value`, adding the section and the key when missing; a present
  // key is changed in place.
  void Set(std::string_view section, std::string_view key, std::string_view value);

  std::string Bytes() const;

 private:
  // One line as it stands: its text and the line end that followed it ("\r\n", "\n", or nothing
  // on a last line without one).
  struct Line {
    std::string text;
    std::string end;
  };
  // Where a section lies: its header line and the line after its last line.
  struct Span {
    std::size_t header;
    std::size_t end;
  };

  std::optional<Span> FindSection(std::string_view section) const;
  std::optional<std::size_t> FindKey(const Span& span, std::string_view key) const;

  std::vector<Line> lines_;
};

// The settings of the file at `path`, read once for the several keys of one operation: in
// Windows-1252, as IniText holds them. A missing file, one larger than kMaxSettingsFileSize, one
// that cannot be read or that SettingsTextOfBytes refuses gives no settings.
IniText ReadIniFile(const std::string& path);

// The profile functions on a file: every call opens the file by its full native path and handles
// one key; nothing is cached. The file is read as ReadIniFile reads it.

// The value of `key` in `section`. A missing or unreadable file, section or key gives
// `defaultValue`. Never creates the file.
std::string ReadIniString(const std::string& path, const std::string& section,
                          const std::string& key, const std::string& defaultValue);

// Every key of `section` with its value; empty for a missing or unreadable file or section.
std::vector<std::pair<std::string, std::string>> ReadIniSection(const std::string& path,
                                                                const std::string& section);

// Sets `key` in `section` to `value`, creating the file, the section and the key when missing;
// every other line keeps its bytes. The file is replaced whole (temporary file, then rename), so
// a failure never loses its old contents. Throws UserError "Unable to write to <path>" on failure.
void WriteIniString(const std::string& path, const std::string& section, const std::string& key,
                    const std::string& value);

}  // namespace vizod
