#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "base/page_memory.h"

namespace vizod {

// Reads a COTEPE electronic file line by line with a fixed-size buffer, so any file size reads in
// the same memory. A line ends with LF or CR LF (the last may lack it); only its first 300
// characters are kept; a Ctrl-Z ends the file. Bytes pass through unchanged.
class CotepeReader {
 public:
  static constexpr std::size_t kMaxLineLength = 300;

  // Throws FileError when the file cannot be opened.
  explicit CotepeReader(const std::string& path);
  // Reads bytes already in memory, which must outlive the reader: no file, no buffer of its own.
  static CotepeReader FromBytes(std::string_view bytes);
  CotepeReader(CotepeReader&& other) noexcept;
  ~CotepeReader();
  CotepeReader(const CotepeReader&) = delete;
  CotepeReader& operator=(const CotepeReader&) = delete;

  // Points `line` at the next line, which stays valid until the next call; false at the end of
  // the file. Throws FileError on a read error.
  bool NextLine(std::string_view& line);

  // The number (from 1) of the line the last NextLine gave.
  std::int64_t LineNumber() const { return lineNumber_; }

 private:
  CotepeReader() = default;
  bool FillBuffer();
  const char* Buffer() const { return memory_ ? memory_ : static_cast<char*>(buffer_.data()); }
  // A line that crosses the buffer's end or holds a Ctrl-Z, gathered into carried_.
  bool NextLineAcrossBuffers(std::string_view& line);

  std::string path_;
  std::FILE* file_ = nullptr;
  PageBlock buffer_;
  const char* memory_ = nullptr;  // the bytes read from memory, given once by FillBuffer
  std::size_t memorySize_ = 0;
  bool memoryGiven_ = false;
  std::size_t position_ = 0;
  std::size_t length_ = 0;
  std::size_t firstCtrlZ_ = 0;  // in the buffer; length_ when it holds none
  bool atEnd_ = false;
  std::string carried_;
  std::int64_t lineNumber_ = 0;
};

// The record type: the line's first three characters (fewer when the line is shorter).
inline std::string_view RecordType(std::string_view line) {
  return line.substr(0, 3);
}

}  // namespace vizod
