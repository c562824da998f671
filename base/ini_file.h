#pragma once

#include <string>

namespace vizod {

// Settings files in the common INI layout of the Windows profile functions: sections in square
// brackets, "key=value" lines, names compared without regard to ASCII case. Paths are full native
// paths; sections, keys and values are Windows-1252 bytes, passed through unchanged. Nothing is
// cached: every call opens the file by its path and handles one key.

// Longest value a read gives back; longer values are cut.
constexpr std::size_t kIniValueLimit = 2047;

// The value of `key` in `section`, blanks around it and one pair of enclosing quotes removed.
// A missing or unreadable file, section or key gives `defaultValue`. Never creates the file.
std::string ReadIniString(const std::string& path, const std::string& section,
                          const std::string& key, const std::string& defaultValue);

// Sets `key` in `section` to `value`, creating the file, the section and the key when missing;
// a present key is changed in place and every other line keeps its bytes. The file is replaced
// whole (temporary file, then rename), so a failure never loses its old contents. Throws
// UserError "Unable to write to <path>" on failure.
void WriteIniString(const std::string& path, const std::string& section, const std::string& key,
                    const std::string& value);

}  // namespace vizod
