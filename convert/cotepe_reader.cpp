/*
 * Reads lines either through one fixed PageBlock buffer filled from the file, or from bytes the
 * caller keeps in memory. NextLine gives a line lying wholly in the buffer before the first Ctrl-Z
 * as a view into that buffer. Every other line goes to NextLineAcrossBuffers, which gathers it
 * into carried_ and refills through FillBuffer. FillBuffer also records where the buffer's first
 * Ctrl-Z is. All three share position_, length_, firstCtrlZ_ and atEnd_.
 */
#include "convert/cotepe_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "base/errors.h"
#include "base/whole_file.h"

namespace vizod {

namespace {

constexpr char kCtrlZ = 26;
// The buffer holds 1 MiB.
constexpr std::size_t kBufferSize = std::size_t{1} << 20;

std::string ReadFailure(const std::string& path) {
  return "Não foi possível ler o arquivo " + path + " (" + SystemErrorText(errno) + ")";
}

}  // namespace

CotepeReader::CotepeReader(const std::string& path) : path_(path), buffer_(kBufferSize) {
  std::string reason;
  file_ = OpenRegularFileForReading(path, reason);
  if (file_ == nullptr) {
    throw FileError("Não foi possível abrir o arquivo " + path + " (" + reason + ")");
  }
}

CotepeReader CotepeReader::FromBytes(std::string_view bytes) {
  CotepeReader reader;
  reader.path_ = "(memória)";
  // A pointer to read from even for no bytes, so that the reader never takes it for a file.
  reader.memory_ = bytes.empty() ? "" : bytes.data();
  reader.memorySize_ = bytes.size();
  return reader;
}

// Taking file_ with exchange leaves the moved-from reader with a null file, so its destructor
// closes nothing.
CotepeReader::CotepeReader(CotepeReader&& other) noexcept
    : path_(std::move(other.path_)),
      file_(std::exchange(other.file_, nullptr)),
      buffer_(std::move(other.buffer_)),
      memory_(other.memory_),
      memorySize_(other.memorySize_),
      memoryGiven_(other.memoryGiven_),
      position_(other.position_),
      length_(other.length_),
      firstCtrlZ_(other.firstCtrlZ_),
      atEnd_(other.atEnd_),
      carried_(std::move(other.carried_)),
      lineNumber_(other.lineNumber_) {}

CotepeReader::~CotepeReader() {
  if (file_ != nullptr) std::fclose(file_);
}

bool CotepeReader::FillBuffer() {
  position_ = 0;
  if (memory_ != nullptr) {
    // In memory mode the first fill gives all the bytes and every later fill gives none, which
    // reads as the end.
    length_ = memoryGiven_ ? 0 : memorySize_;
    memoryGiven_ = true;
  } else {
    length_ = std::fread(buffer_.data(), 1, kBufferSize, file_);
  }
  // fread returns 0 both at the end and on a failure; only ferror tells the two apart.
  if (length_ == 0 && file_ != nullptr && std::ferror(file_)) {
    throw FileError(ReadFailure(path_));
  }
  const void* ctrlZ = std::memchr(Buffer(), kCtrlZ, length_);
  firstCtrlZ_ =
      ctrlZ ? static_cast<std::size_t>(static_cast<const char*>(ctrlZ) - Buffer()) : length_;
  return length_ > 0;
}

// Most lines lie whole inside the buffer, before any Ctrl-Z, and are given where they stand,
// without a copy.
bool CotepeReader::NextLine(std::string_view& line) {
  // The fast path needs an LF before firstCtrlZ_. A line holding a Ctrl-Z, or without an LF in
  // this buffer, takes the slow path.
  if (!atEnd_ && position_ < firstCtrlZ_) {
    const char* start = Buffer() + position_;
    const void* newline = std::memchr(start, '\n', firstCtrlZ_ - position_);
    if (newline != nullptr) {
      auto size = static_cast<std::size_t>(static_cast<const char*>(newline) - start);
      position_ += size + 1;
      // Only a CR directly before the LF is dropped. The view points into the buffer and stays
      // valid until the next refill.
      if (size > 0 && start[size - 1] == '\r') --size;
      line = std::string_view(start, std::min(size, kMaxLineLength));
      ++lineNumber_;
      return true;
    }
  }
  return NextLineAcrossBuffers(line);
}

bool CotepeReader::NextLineAcrossBuffers(std::string_view& result) {
  std::string& line = carried_;
  line.clear();
  result = {};
  if (atEnd_) return false;
  // A used-up buffer is refilled; a fill of nothing means the end.
  if (position_ == length_ && !FillBuffer()) {
    atEnd_ = true;
    return false;
  }
  // A Ctrl-Z at the start of a line ends the file without giving an empty line.
  if (Buffer()[position_] == kCtrlZ) {
    atEnd_ = true;
    return false;
  }
  // One character beyond the limit is kept so that a CR ending a line of exactly 300
  // characters can still be told apart from the line's content.
  std::size_t total = 0;
  char last = '\0';
  for (;;) {
    const char* start = Buffer() + position_;
    std::size_t available = length_ - position_;
    const void* newline = std::memchr(start, '\n', available);
    std::size_t chunk = newline ? static_cast<const char*>(newline) - start : available;
    const void* ctrlZ = std::memchr(start, kCtrlZ, chunk);
    if (ctrlZ != nullptr) chunk = static_cast<const char*>(ctrlZ) - start;
    // At most 301 characters are kept. Later chunks still count in total but are not copied.
    if (line.size() <= kMaxLineLength) {
      line.append(start, std::min(chunk, kMaxLineLength + 1 - line.size()));
    }
    // last survives an empty chunk, so a CR that ends one buffer is still seen when the LF opens
    // the next.
    if (chunk > 0) last = start[chunk - 1];
    total += chunk;
    position_ += chunk;
    if (ctrlZ != nullptr) {
      atEnd_ = true;
      break;
    }
    if (newline != nullptr) {
      ++position_;
      break;
    }
    if (!FillBuffer()) {
      atEnd_ = true;
      break;
    }
  }
  // Example: 300 characters and a CR leave 301 kept and total 301. The CR takes total to 300, and
  // the resize cuts the CR off the kept text.
  if (last == '\r') --total;
  if (line.size() > total) line.resize(total);
  if (line.size() > kMaxLineLength) line.resize(kMaxLineLength);
  ++lineNumber_;
  result = line;
  return true;
}

}  // namespace vizod
