/*
 * Keeps one append-only text file for each municipal registration. Its typed records hold the
 * header, the printers and their numbers, the provider's regime, and batches of RPS lines with
 * their files, and each record ends in a CRC of its own text. Load parses bytes into memory; it
 * runs on the whole file and again on each group of records that Append has just written and
 * synced. Open holds the file, cuts off a torn tail, writes a header into a new file and settles
 * batches a run left unfinished, while Read loads without holding. Lookups by RPS key walk a chain
 * of line entries from newest to oldest and return the first whose batch counts.
 */
#include "register/rps_register.h"
#include "base/date_text.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <utility>

#include "base/errors.h"
#include "base/folders.h"
#include "base/raw_file.h"
#include "base/whole_file.h"

namespace vizod {

namespace {

constexpr std::string_view kMagic = "VIZOD-U registro de RPS";
constexpr std::string_view kFormatVersion = "1";
constexpr std::string_view kExtension = ".registro";
// A line's RPS key is the 17 characters from position 6 of the unescaped line.
constexpr std::size_t kKeyPos = 6, kKeySize = 17;

// This is the byte table for the reflected CRC-32, one entry per byte value; Crc32 builds it once,
// on first use.
std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

// CRC-32 of ISO 3309 (zlib's), as docs/register.md names it.
std::uint32_t Crc32(std::string_view bytes, std::uint32_t crc = 0) {
  static const std::array<std::uint32_t, 256> table = MakeCrcTable();
  // Inverting before and after makes the seed an ordinary starting CRC, so Crc32(b, Crc32(a))
  // equals the CRC of a followed by b.
  crc = ~crc;
  for (const char byte : bytes)
    crc = table[(crc ^ static_cast<unsigned char>(byte)) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

std::string Hex8(std::uint32_t value) {
  char text[9];
  // Gives eight lowercase hex digits with leading zeros: 255 gives 000000ff. Load compares
  // checksums with this exact text.
  std::snprintf(text, sizeof text, "%08x", value);
  return text;
}

// A field may hold any byte but the record's own separators, which are written as escapes.
std::string Escaped(std::string_view field) {
  // Example: a, tab, b is stored as a, backslash, t, b, so neither Split nor the newline search in
  // Load can cut inside a field.
  std::string out;
  out.reserve(field.size());
  for (const char c : field) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

std::string Unescaped(std::string_view field) {
  if (field.find('\\') == std::string_view::npos) return std::string(field);
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    // A lone backslash at the end is kept. After a backslash, any character other than t, n or r
    // stands for itself, which undoes the doubled backslash.
    if (field[i] != '\\' || i + 1 == field.size()) {
      out.push_back(field[i]);
      continue;
    }
    const char next = field[++i];
    out.push_back(next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next);
  }
  return out;
}

// One record: its fields, each escaped, separated by tabs, then the CRC-32 of everything before
// it on the line, and the line's end.
class Record {
 public:
  // The record begins with its one-character type and no tab before it.
  explicit Record(char type) : text_(1, type) {}
  Record& Add(std::string_view field) {
    text_ += '\t';
    text_ += Escaped(field);
    return *this;
  }
  Record& Add(std::int64_t number) { return Add(std::to_string(number)); }
  // The CRC covers the type and the escaped fields but not the tab before the CRC, which matches
  // the rfind in Load.
  void AppendTo(std::string& out) const {
    out += text_;
    out += '\t';
    out += Hex8(Crc32(text_));
    out += '\n';
  }
  // Where the field last added starts, counted from the record's start.
  std::size_t LastFieldStart() const { return text_.rfind('\t') + 1; }

 private:
  std::string text_;
};

std::vector<std::string_view> Split(std::string_view text) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = text.find('\t', start);
    // There is always at least one field: text without tabs is returned whole, and two adjacent
    // tabs give an empty field.
    fields.push_back(text.substr(start, tab - start));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

std::int64_t Number(std::string_view field) {
  std::int64_t value = 0;
  // Returns -1 for an empty field, a non-digit, or more than 18 characters. Eighteen digits stay
  // below the int64_t limit, so the sum cannot overflow.
  if (field.empty() || field.size() > 18) return -1;
  for (const char c : field) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::string Now() {
  return LocalTimeText(std::time(nullptr), "%Y-%m-%d %H:%M:%S");
}

char RegimeCode(ProviderRegime regime) {
  switch (regime) {
    case ProviderRegime::kSimples:
      return 'S';
    case ProviderRegime::kMei:
      return 'M';
    case ProviderRegime::kOther:
      break;
  }
  return 'O';
}

std::optional<ProviderRegime> RegimeOfCode(std::string_view code) {
  if (code == "S") return ProviderRegime::kSimples;
  if (code == "M") return ProviderRegime::kMei;
  if (code == "O") return ProviderRegime::kOther;
  return std::nullopt;
}

char KindCode(BatchKind kind) {
  // Emission is the fallback for any kind other than reissue or cancellation.
  return kind == BatchKind::kReissue ? 'R' : kind == BatchKind::kCancellation ? 'C' : 'E';
}

std::optional<BatchKind> KindOfCode(std::string_view code) {
  if (code == "E") return BatchKind::kEmission;
  if (code == "R") return BatchKind::kReissue;
  if (code == "C") return BatchKind::kCancellation;
  return std::nullopt;
}

char SentCode(BatchSent sent) {
  return sent == BatchSent::kSent ? 'S' : sent == BatchSent::kNotSent ? 'N' : 'U';
}

std::string RegisterFileName(const std::string& im) {
  return "IM" + im + std::string(kExtension);
}

std::string PathIn(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  const char last = folder.back();
  // A separator is added only when the folder does not already end in / or \; an empty folder
  // leaves the bare name.
  return folder + (last == '/' || last == '\\' ? "" : kPathSeparator) + name;
}

bool ValidIm(const std::string& im) {
  // Requires exactly eight decimal digits; the file name is then IM, the eight digits and
  // .registro.
  return im.size() == 8 && im.find_first_not_of("0123456789") == std::string::npos;
}

struct FileFacts {
  bool regular = false;
  std::uint64_t size = 0;
  std::uint32_t crc = 0;
};

FileFacts FactsOf(const std::string& path) {
  FileFacts facts;
  const WholeFileRead read = ReadWholeFile(path);
  // Any read result other than kRead leaves regular false and the size and CRC at zero, which
  // fails the checks in FilesOnDisk.
  if (read.status != ReadStatus::kRead) return facts;
  facts.regular = true;
  facts.size = read.bytes.size();
  facts.crc = Crc32(read.bytes);
  return facts;
}

[[noreturn]] void Damaged(const std::string& path, std::uint64_t lineNumber,
                          const std::string& what) {
  throw UserError("O registro de RPS " + path + " está danificado na linha " +
                  std::to_string(lineNumber) + " (" + what +
                  "). Nada foi gravado. Guarde uma cópia do arquivo e procure o suporte: sem o "
                  "registro o programa não sabe quais RPS já foram enviadas.");
}

}  // namespace

std::string RegisteredBatch::Name() const {
  // Gives the name of the first file, cut after the last / or \. A path with neither is returned
  // whole, since npos plus one is 0.
  if (files.empty()) return "lote " + std::to_string(id);
  const std::string& path = files.front().path;
  return path.substr(path.find_last_of("/\\") + 1);
}

std::size_t RpsRegister::KeyHash::operator()(const Key& key) const {
  // Mixes both words into one hash, so equal keys always give equal hashes.
  std::uint64_t h = key.high * 0x9E3779B97F4A7C15ULL ^ key.low;
  h ^= h >> 31;
  h *= 0xBF58476D1CE4E5B9ULL;
  return static_cast<std::size_t>(h ^ (h >> 29));
}

// The series's five bytes in one word, the number's twelve digits as a number in the other.
RpsRegister::Key RpsRegister::KeyOf(std::string_view key) {
  Key packed;
  // The first five characters are shifted into high one byte at a time, and each later one up to
  // the seventeenth adds a decimal digit to low. Example: a number part of 000000000042 gives low
  // 42.
  for (std::size_t i = 0; i < key.size() && i < kKeySize; ++i) {
    const auto byte = static_cast<unsigned char>(key[i]);
    if (i < 5) {
      packed.high = packed.high << 8 | byte;
    } else {
      packed.low = packed.low * 10 + (byte - '0') % 10;
    }
  }
  return packed;
}

std::uint64_t RpsRegister::HashOfLine(std::string_view line) {
  // Two CRCs of different seeds: 64 bits, so that two different lines of one key never pass
  // for the same.
  return std::uint64_t{Crc32(line)} << 32 | Crc32(line, 0x5A5A5A5Au);
}

std::uint32_t RpsRegister::CrcOf(std::string_view bytes) {
  return Crc32(bytes);
}

RpsRegister::RpsRegister(RpsRegister&& other) noexcept {
  *this = std::move(other);
}

RpsRegister& RpsRegister::operator=(RpsRegister&& other) noexcept {
  if (this == &other) return *this;
  // The descriptor this object held is closed before it takes the other's. The other's is set to
  // -1, so its destructor leaves it open.
  if (fd_ >= 0) raw_file::Close(fd_);
  im_ = std::move(other.im_);
  path_ = std::move(other.path_);
  fd_ = std::exchange(other.fd_, -1);
  goodBytes_ = other.goodBytes_;
  records_ = other.records_;
  regime_ = other.regime_;
  printers_ = std::move(other.printers_);
  batches_ = std::move(other.batches_);
  lines_ = std::move(other.lines_);
  keys_ = std::move(other.keys_);
  supposedNotSent_ = std::move(other.supposedNotSent_);
  return *this;
}

RpsRegister::~RpsRegister() {
  if (fd_ >= 0) raw_file::Close(fd_);
}

RpsRegister RpsRegister::Open(const std::string& folder, const std::string& im) {
  if (!ValidIm(im)) throw UserError("Inscrição municipal inválida para o registro: " + im);
  RpsRegister reg;
  reg.im_ = im;
  reg.path_ = PathIn(folder, RegisterFileName(im));
  std::error_code error;
  // An error here is ignored; the open below reports any failure.
  std::filesystem::create_directories(PathFromUtf8(folder), error);
  reg.fd_ = raw_file::OpenHeld(reg.path_);
  if (reg.fd_ < 0) {
    if (errno == EBUSY) {
      throw UserError("O registro de RPS da IM " + im +
                      " está em uso por outra geração (na janela ou na linha de comando): "
                      "espere que ela termine e tente de novo.");
    }
    throw FileError("Não foi possível abrir o registro de RPS " + reg.path_ + " (" +
                    SystemErrorText(errno) + ")");
  }
  std::string bytes;
  char buffer[1 << 16];
  // The whole file is read into memory before Load, in 64 KiB reads until one returns 0.
  for (;;) {
    const long got = raw_file::ReadSome(reg.fd_, buffer, sizeof buffer);
    if (got < 0) {
      throw FileError("Não foi possível ler o registro de RPS " + reg.path_ + " (" +
                      SystemErrorText(errno) + ")");
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  reg.Load(bytes, 0);
  // What a crash left after the last whole record goes before anything is added.
  if (!raw_file::CutAndGoToEnd(reg.fd_, reg.goodBytes_)) {
    throw FileError("Não foi possível preparar o registro de RPS " + reg.path_ + " (" +
                    SystemErrorText(errno) + ")");
  }
  // A new or empty file, or one cut back to nothing, gets the V header first, so Load's first-line
  // check passes.
  if (reg.goodBytes_ == 0) {
    std::string header;
    Record('V').Add(kMagic).Add(kFormatVersion).Add(im).AppendTo(header);
    reg.Append(header);
  }
  // Settling runs after the header and the cut, since it appends K or X records.
  reg.Settle();
  return reg;
}

RpsRegister RpsRegister::Read(const std::string& folder, const std::string& im) {
  RpsRegister reg;
  reg.im_ = im;
  reg.path_ = PathIn(folder, RegisterFileName(im));
  const WholeFileRead read = ReadWholeFile(reg.path_);
  // A missing file gives an empty register rather than an error, and nothing is created.
  if (read.status == ReadStatus::kAbsent) return reg;
  if (read.status != ReadStatus::kRead) {
    throw FileError("Não foi possível ler o registro de RPS " + reg.path_ + " (" + read.reason +
                    ")");
  }
  reg.Load(read.bytes, 0);
  return reg;
}

void RpsRegister::Load(std::string_view bytes, std::uint64_t base) {
  std::uint64_t pos = 0;
  // records_ counts lines across calls, so records appended later get the line numbers they have
  // in the file.
  std::uint64_t& lineNumber = records_;
  // The batch whose records are being read: it counts from its end record on.
  int open = 0;
  std::vector<std::pair<std::string, Line>> openLines;
  while (pos < bytes.size()) {
    // A line without its newline is the tail a crash left: the loop stops, and goodBytes_ stays
    // before it.
    const std::size_t end = bytes.find('\n', pos);
    if (end == std::string::npos) break;  // cut by a crash while it was written
    ++lineNumber;
    const std::string_view text = bytes.substr(pos, end - pos);
    const std::size_t tab = text.rfind('\t');
    // A line is sound when the text after its last tab is exactly eight characters equal to the
    // CRC of what comes before.
    const bool sound = tab != std::string_view::npos && text.size() - tab - 1 == 8 &&
                       Hex8(Crc32(text.substr(0, tab))) == text.substr(tab + 1);
    if (!sound) {
      // Only the last record can have been cut; anything after a bad one is damage.
      if (end + 1 == bytes.size()) break;
      Damaged(path_, lineNumber, "soma de verificação errada");
    }
    const std::vector<std::string_view> f = Split(text.substr(0, tab));
    const std::string_view type = f[0];
    // The first line must be the V header naming the register; V lines after it are checked only
    // for the format.
    if (lineNumber == 1 && (type != "V" || f.size() < 3 || f[1] != kMagic)) {
      Damaged(path_, lineNumber, "não é um registro de RPS");
    }
    // Between a B record and its E only F, L and E may come, so a new B there is damage too.
    if (open != 0 && type != "F" && type != "L" && type != "E") {
      Damaged(path_, lineNumber, "lote sem fim");
    }
    if (type == "V") {
      if (f[2] != kFormatVersion) {
        throw UserError("O registro de RPS " + path_ +
                        " é de uma versão mais nova do programa: atualize o VIZOD-U.");
      }
    } else if (type == "P" && f.size() >= 4) {
      const std::string serial = Unescaped(f[1]);
      const auto it = std::find_if(printers_.begin(), printers_.end(),
                                   [&](const RegisteredPrinter& p) { return p.serial == serial; });
      const RegisteredPrinter printer{serial, static_cast<int>(Number(f[2])),
                                      static_cast<int>(Number(f[3]))};
      // A serial already listed keeps its first number; a repeated P record changes nothing.
      if (it == printers_.end()) printers_.push_back(printer);
    } else if (type == "G" && f.size() >= 2) {
      regime_ = RegimeOfCode(f[1]);
    } else if (type == "B" && f.size() >= 7) {
      RegisteredBatch batch;
      batch.id = static_cast<int>(Number(f[1]));
      const std::optional<BatchKind> kind = KindOfCode(f[2]);
      // Batch ids must run 1, 2, 3 with no gap, the same rule RecordBatch uses to number a new
      // batch.
      if (batch.id != static_cast<int>(batches_.size()) + 1 || !kind) {
        Damaged(path_, lineNumber, "lote fora de ordem");
      }
      batch.kind = *kind;
      batch.serial = Unescaped(f[3]);
      batch.periodStart = Unescaped(f[4]);
      batch.periodEnd = Unescaped(f[5]);
      batch.writtenAt = Unescaped(f[6]);
      batches_.push_back(std::move(batch));
      open = batches_.back().id;
      openLines.clear();
    } else if (type == "F" && f.size() >= 5 && Number(f[1]) == open && open != 0) {
      batches_.back().files.push_back(
          RegisteredFile{Unescaped(f[2]), static_cast<std::uint64_t>(Number(f[3])),
                         static_cast<std::uint32_t>(std::stoul(std::string(f[4]), nullptr, 16))});
    } else if (type == "L" && f.size() >= 3 && Number(f[1]) == open && open != 0) {
      const std::string line = Unescaped(f[2]);
      Line entry;
      entry.hash = HashOfLine(line);
      // The offset and size locate the escaped field inside the file, so LineOf can read it back
      // later without keeping the text.
      entry.offset = base + pos + static_cast<std::uint64_t>(f[2].data() - text.data());
      entry.size = static_cast<std::uint32_t>(f[2].size());
      entry.batch = static_cast<std::uint32_t>(open);
      // Takes the line's 32nd character, or T when the line is shorter.
      entry.situation = line.size() > 31 ? line[31] : 'T';
      openLines.emplace_back(line.substr(kKeyPos, kKeySize), entry);
    } else if (type == "E" && f.size() >= 2 && Number(f[1]) == open && open != 0) {
      // Lines join the key index only at E, so a batch cut before its end leaves no entries
      // behind.
      batches_.back().lines = static_cast<std::int64_t>(openLines.size());
      for (const auto& [key, entry] : openLines) AddLine(key, entry);
      openLines.clear();
      open = 0;
    } else if (type == "K" && f.size() >= 2) {
      // A K or X for an unknown id is ignored rather than treated as damage.
      if (RegisteredBatch* batch = MutableBatch(Number(f[1])))
        batch->onDisk = batch->settled = true;
    } else if (type == "X" && f.size() >= 2) {
      if (RegisteredBatch* batch = MutableBatch(Number(f[1]))) batch->settled = true;
    } else if (type == "S" && f.size() >= 4) {
      if (RegisteredBatch* batch = MutableBatch(Number(f[1]))) {
        // Any code other than S or N reads as unknown.
        batch->sent = f[2] == "S"   ? BatchSent::kSent
                      : f[2] == "N" ? BatchSent::kNotSent
                                    : BatchSent::kUnknown;
        batch->sentSaidAt = Unescaped(f[3]);
      }
    } else {
      Damaged(path_, lineNumber, "registro desconhecido");
    }
    pos = end + 1;
    // A batch counts for the file only once its end record is whole.
    if (open == 0) goodBytes_ = base + pos;
  }
  // A batch whose records a crash cut short was never written.
  if (open != 0) batches_.pop_back();
}

void RpsRegister::AddLine(std::string_view key, const Line& line) {
  // In keys_ and previous, lines_ is indexed from 1, and 0 ends a chain. Example: a key's first
  // line goes to slot 1 with previous 0, and its second to slot 2 with previous 1; keys_ then
  // holds 2.
  lines_.push_back(line);
  std::uint32_t& latest = keys_[KeyOf(key)];
  lines_.back().previous = latest;
  latest = static_cast<std::uint32_t>(lines_.size());
}

void RpsRegister::Append(const std::string& records) {
  if (fd_ < 0) throw UserError("Erro interno: o registro de RPS foi aberto só para leitura");
  std::size_t done = 0;
  while (done < records.size()) {
    // A partial write continues from where it stopped. A write of zero or a failure throws and
    // leaves memory as it was.
    const long wrote = raw_file::WriteSome(fd_, records.data() + done, records.size() - done);
    if (wrote <= 0) {
      throw FileError("Não foi possível gravar o registro de RPS " + path_ + " (" +
                      SystemErrorText(errno) + ")");
    }
    done += static_cast<std::size_t>(wrote);
  }
  // Records reach memory only after the sync succeeds, so a failed write or sync does not show up
  // in lookups.
  if (!raw_file::SyncToDisk(fd_)) {
    throw FileError("Não foi possível gravar o registro de RPS " + path_ + " (" +
                    SystemErrorText(errno) + ")");
  }
  // What was appended is read as a load reads it, so that both always agree.
  Load(records, goodBytes_);
}

bool RpsRegister::Counts(int batch) const {
  const RegisteredBatch* b = Batch(batch);
  // A batch counts when its files are confirmed on disk, it is not marked not sent, and it is not
  // listed in supposedNotSent_; an unknown sent state still counts.
  return b != nullptr && b->onDisk && b->sent != BatchSent::kNotSent &&
         std::find(supposedNotSent_.begin(), supposedNotSent_.end(), batch) ==
             supposedNotSent_.end();
}

RegisteredBatch* RpsRegister::MutableBatch(std::int64_t id) {
  // Ids start at 1, so batch n sits at index n minus 1. An id of 0, a negative id or one past the
  // end gives nullptr.
  if (id < 1 || id > static_cast<std::int64_t>(batches_.size())) return nullptr;
  return &batches_[static_cast<std::size_t>(id - 1)];
}

const RegisteredBatch* RpsRegister::Batch(int id) const {
  if (id < 1 || id > static_cast<int>(batches_.size())) return nullptr;
  return &batches_[static_cast<std::size_t>(id - 1)];
}

std::optional<RpsRegister::Entry> RpsRegister::Find(std::string_view key) const {
  const auto it = keys_.find(KeyOf(key));
  if (it == keys_.end()) return std::nullopt;
  // Newest first: the latest line of the key whose batch counts wins, and older ones are used only
  // when newer batches do not count.
  for (std::uint32_t at = it->second; at != 0; at = lines_[at - 1].previous) {
    const Line& line = lines_[at - 1];
    if (Counts(static_cast<int>(line.batch)))
      return Entry{static_cast<int>(line.batch), line.hash, line.situation};
  }
  return std::nullopt;
}

std::string RpsRegister::LineOf(std::string_view key) const {
  const auto it = keys_.find(KeyOf(key));
  if (it == keys_.end()) return {};
  for (std::uint32_t at = it->second; at != 0; at = lines_[at - 1].previous) {
    const Line& line = lines_[at - 1];
    if (!Counts(static_cast<int>(line.batch))) continue;
    // The file is opened anew for each lookup, and the stored escaped field is read back from its
    // offset.
    std::ifstream file(PathFromUtf8(path_), std::ios::binary);
    std::string text(line.size, '\0');
    if (!file.seekg(static_cast<std::streamoff>(line.offset)) ||
        !file.read(text.data(), static_cast<std::streamsize>(text.size()))) {
      throw FileError("Não foi possível ler o registro de RPS " + path_);
    }
    return Unescaped(text);
  }
  return {};
}

void RpsRegister::SetRegime(ProviderRegime regime) {
  // Setting the same regime again writes nothing.
  if (regime == regime_) return;
  std::string records;
  Record('G').Add(std::string(1, RegimeCode(regime))).Add(Now()).AppendTo(records);
  Append(records);
}

int RpsRegister::NumberFor(std::string_view serial, int sequenceNumber) const {
  const auto taken = [&](int number) {
    return std::any_of(printers_.begin(), printers_.end(),
                       [&](const RegisteredPrinter& p) { return p.number == number; });
  };
  for (const RegisteredPrinter& printer : printers_) {
    if (printer.serial == serial) return printer.number;
  }
  // A serial already registered keeps its number. Otherwise the printer gets its own sequence
  // number if that is in 1..99 and free, then the lowest free number, and 0 once all 99 are taken.
  if (sequenceNumber >= 1 && sequenceNumber <= 99 && !taken(sequenceNumber)) return sequenceNumber;
  for (int number = 1; number <= 99; ++number) {
    if (!taken(number)) return number;
  }
  return 0;
}

void RpsRegister::AssignPrinter(std::string_view serial, int number, int sequenceNumber) {
  // Nothing is written for a serial already registered, even with another number.
  for (const RegisteredPrinter& printer : printers_) {
    if (printer.serial == serial) return;
  }
  std::string records;
  Record('P').Add(serial).Add(number).Add(sequenceNumber).Add(Now()).AppendTo(records);
  Append(records);
}

std::vector<const RegisteredBatch*> RpsRegister::BatchesCovering(std::string_view serial,
                                                                 std::string_view start,
                                                                 std::string_view end) const {
  std::vector<const RegisteredBatch*> found;
  for (const RegisteredBatch& batch : batches_) {
    if (batch.onDisk && batch.serial == serial && batch.Covers(start, end)) found.push_back(&batch);
  }
  return found;
}

void RpsRegister::MarkSent(int id, BatchSent sent) {
  const RegisteredBatch* batch = Batch(id);
  // Only a batch confirmed on disk can be marked; marking it with its current state writes
  // nothing.
  if (batch == nullptr || !batch->onDisk) {
    throw UserError("O registro de RPS da IM " + im_ + " não tem o lote " + std::to_string(id));
  }
  if (batch->sent == sent) return;
  std::string records;
  Record('S').Add(id).Add(std::string(1, SentCode(sent))).Add(Now()).AppendTo(records);
  Append(records);
}

int RpsRegister::RecordBatch(const NewBatch& batch) {
  // The next id is one past the last batch, matching the order Load demands.
  const int id = static_cast<int>(batches_.size()) + 1;
  std::string records;
  Record('B')
      .Add(id)
      .Add(std::string(1, KindCode(batch.kind)))
      .Add(batch.serial)
      .Add(batch.periodStart)
      .Add(batch.periodEnd)
      .Add(Now())
      .AppendTo(records);
  for (const auto& [path, bytes] : batch.files) {
    Record('F')
        .Add(id)
        .Add(path)
        .Add(static_cast<std::int64_t>(bytes.size()))
        .Add(Hex8(Crc32(bytes)))
        .AppendTo(records);
  }
  for (const std::string& line : batch.lines) Record('L').Add(id).Add(line).AppendTo(records);
  Record('E').Add(id).Add(static_cast<std::int64_t>(batch.lines.size())).AppendTo(records);
  // All the records go out in one Append and one sync. If a crash cuts them before E, Load drops
  // the batch and Open cuts its bytes off.
  Append(records);
  return id;
}

void RpsRegister::ConfirmOnDisk(int id) {
  std::string records;
  Record('K').Add(id).AppendTo(records);
  Append(records);
}

bool RpsRegister::FilesOnDisk(const RegisteredBatch& batch) const {
  for (const RegisteredFile& file : batch.files) {
    const FileFacts facts = FactsOf(file.path);
    // Each file must still read as a regular file of the recorded size and CRC.
    if (!facts.regular || facts.size != file.size || facts.crc != file.crc) return false;
  }
  return true;
}

// Only a file that is exactly what the batch wrote goes: another one in its place is the user's.
void RpsRegister::RemoveFilesOf(const RegisteredBatch& batch) const {
  for (const RegisteredFile& file : batch.files) {
    const FileFacts facts = FactsOf(file.path);
    if (!facts.regular || facts.size != file.size || facts.crc != file.crc) continue;
    std::error_code ignored;
    std::filesystem::remove(PathFromUtf8(file.path), ignored);
  }
}

// A batch between its record and the word that its files are in place was cut short by the end
// of its run: whole on disk, it was written; otherwise what came of it goes, so that no part of a
// batch the register does not count is ever sent.
void RpsRegister::Settle() {
  for (const RegisteredBatch& batch : batches_) {
    if (batch.onDisk || batch.settled) continue;
    std::string records;
    // Only flags change when K or X is loaded, so appending inside this loop leaves batches_ and
    // the loop valid.
    if (FilesOnDisk(batch)) {
      Record('K').Add(batch.id).AppendTo(records);
    } else {
      RemoveFilesOf(batch);
      Record('X').Add(batch.id).AppendTo(records);
    }
    Append(records);
  }
}

std::string RegisterFolderIn(const std::string& settingsFolder) {
  return PathIn(settingsFolder, "registro");
}

std::vector<std::string> RegisteredIms(const std::string& folder) {
  std::vector<std::string> ims;
  std::error_code error;
  // A listing error ends the scan quietly with whatever was found.
  for (std::filesystem::directory_iterator it(PathFromUtf8(folder), error), end;
       !error && it != end; it.increment(error)) {
    const std::string name = Utf8FromPath(it->path().filename());
    // Accepts only names of exactly 19 characters: IM, eight digits and .registro.
    if (name.size() != 2 + 8 + kExtension.size() || !name.starts_with("IM") ||
        !name.ends_with(kExtension))
      continue;
    const std::string im = name.substr(2, 8);
    if (ValidIm(im)) ims.push_back(im);
  }
  // Sorted, so callers see the registrations in a steady order.
  std::sort(ims.begin(), ims.end());
  return ims;
}

std::vector<BatchOfIm> BatchesCovering(const std::string& folder, std::string_view serial,
                                       std::string_view start, std::string_view end) {
  std::vector<BatchOfIm> found;
  for (const std::string& im : RegisteredIms(folder)) {
    // Each register is read without being held; a damaged one throws and ends the whole search.
    const RpsRegister reg = RpsRegister::Read(folder, im);
    for (const RegisteredBatch* batch : reg.BatchesCovering(serial, start, end))
      found.push_back(BatchOfIm{im, *batch});
  }
  return found;
}

const char* SentName(BatchSent sent) {
  switch (sent) {
    case BatchSent::kSent:
      return "enviado";
    case BatchSent::kNotSent:
      return "não enviado";
    case BatchSent::kUnknown:
      break;
  }
  return "envio não informado";
}

const char* KindName(BatchKind kind) {
  switch (kind) {
    case BatchKind::kReissue:
      return "reemissão";
    case BatchKind::kCancellation:
      return "cancelamento";
    case BatchKind::kEmission:
      break;
  }
  return "emissão";
}

}  // namespace vizod
