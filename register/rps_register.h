#pragma once

// The register of every RPS written for one provider (one IM): the shop's printers and their
// numbers, the provider's tax regime, every batch written with its files, and for every RPS key
// the line written and the batch it went in. It is a journal of records, only ever appended to
// (docs/register.md): a crash at any moment leaves the records written before it, and a batch
// counts only once its files are on disk.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "convert/provider_regime.h"

namespace vizod {

// The prefeitura's three functions of a batch file.
enum class BatchKind { kEmission, kReissue, kCancellation };

// What the user said of a batch: whether it was sent and accepted.
enum class BatchSent { kUnknown, kSent, kNotSent };

struct RegisteredFile {
  std::string path;  // as written, UTF-8
  std::uint64_t size = 0;
  std::uint32_t crc = 0;  // CRC-32 of its bytes
};

struct RegisteredBatch {
  int id = 0;  // 1, 2, ... in the order written, per IM
  BatchKind kind = BatchKind::kEmission;
  std::string serial;       // the printer's
  std::string periodStart;  // AAAAMMDD
  std::string periodEnd;
  std::string writtenAt;  // "AAAA-MM-DD HH:MM:SS", local time
  std::vector<RegisteredFile> files;
  std::int64_t lines = 0;  // RPS lines
  BatchSent sent = BatchSent::kUnknown;
  std::string sentSaidAt;  // when the user said so, as writtenAt
  // Its files were put in place. A batch whose run ended before that never counts.
  bool onDisk = false;
  // Its end is known: on disk, or found never written when the register was next opened.
  bool settled = false;

  // The name of its first file, without the folder: how the user knows it.
  std::string Name() const;
  // Whether its period shares a day with [start, end] (AAAAMMDD).
  bool Covers(std::string_view start, std::string_view end) const {
    return !(periodEnd < start || end < periodStart);
  }
};

// A printer of the shop and its number, which starts every RPS series of it.
struct RegisteredPrinter {
  std::string serial;
  int number = 0;
  int sequenceNumber = 0;  // the number the printer itself states
};

// A batch about to be written: what the register keeps of it.
struct NewBatch {
  BatchKind kind = BatchKind::kEmission;
  std::string serial;
  std::string periodStart;
  std::string periodEnd;
  // Each file's path and bytes.
  std::vector<std::pair<std::string, std::string_view>> files;
  // Its RPS lines, without CR LF (the header and trailer are not kept).
  std::vector<std::string> lines;
};

// The register of one IM, in a file of its folder. Throws UserError (FileError for the system's
// failures) with the user's text.
class RpsRegister {
 public:
  // Reads the register of `im` (its 8 digits) in `folder` and keeps it open for this process
  // alone, making both when missing. A batch left between its record and its files by a run that
  // ended is settled here: on disk whole, it counts; otherwise it never does, and those of its
  // files that were put in place are removed.
  static RpsRegister Open(const std::string& folder, const std::string& im);
  // Reads it without keeping it, nor settling anything: for showing it. A register that does not
  // exist reads as empty.
  static RpsRegister Read(const std::string& folder, const std::string& im);

  RpsRegister(RpsRegister&&) noexcept;
  RpsRegister& operator=(RpsRegister&&) noexcept;
  ~RpsRegister();

  const std::string& Im() const { return im_; }
  const std::string& Path() const { return path_; }

  // The provider's regime, once someone said it.
  std::optional<ProviderRegime> GetRegime() const { return regime_; }
  void SetRegime(ProviderRegime regime);

  const std::vector<RegisteredPrinter>& Printers() const { return printers_; }
  // The printer's number in the shop: the one it has, else `sequenceNumber` when no other printer
  // of this IM has it, else the lowest free one (0 when 1 to 99 are all taken). Nothing is
  // written: AssignPrinter does that.
  int NumberFor(std::string_view serial, int sequenceNumber) const;
  void AssignPrinter(std::string_view serial, int number, int sequenceNumber);

  const std::vector<RegisteredBatch>& Batches() const { return batches_; }
  // The batch of that number, or null.
  const RegisteredBatch* Batch(int id) const;
  // The batches on disk of this printer that cover a day of [start, end] (AAAAMMDD), in order.
  std::vector<const RegisteredBatch*> BatchesCovering(std::string_view serial,
                                                      std::string_view start,
                                                      std::string_view end) const;
  void MarkSent(int id, BatchSent sent);

  // What the register holds for an RPS key (positions 7-23 of its line): the line of the last
  // batch on disk not said to be unsent, with that batch.
  struct Entry {
    int batch = 0;
    std::uint64_t lineHash = 0;
    char situation = 'T';
  };
  std::optional<Entry> Find(std::string_view key) const;
  // From now on Find and LineOf take these batches for unsent, whatever was said of them: for
  // working out what a run would write if they were. Nothing is written.
  void SupposeNotSent(std::vector<int> ids) { supposedNotSent_ = std::move(ids); }
  // The line kept for a key, read back from the register's file; empty when none.
  std::string LineOf(std::string_view key) const;
  std::size_t KeyCount() const { return keys_.size(); }
  static std::uint64_t HashOfLine(std::string_view line);
  // The CRC-32 of a file's bytes, as the register keeps it.
  static std::uint32_t CrcOf(std::string_view bytes);

  // Writes the batch's record, with its lines, before its files are put in place, and gives its
  // number. ConfirmOnDisk says they are; a register opened after a crash between the two finds
  // out from the files themselves.
  int RecordBatch(const NewBatch& batch);
  void ConfirmOnDisk(int id);

  // For the tests of what a crash leaves: the number of bytes of the register file that hold
  // whole records.
  std::uint64_t GoodBytes() const { return goodBytes_; }

 private:
  RpsRegister() = default;
  // Reads records that start at `base` in the file.
  void Load(std::string_view bytes, std::uint64_t base);
  void Settle();
  void Append(const std::string& records);
  bool FilesOnDisk(const RegisteredBatch& batch) const;
  void RemoveFilesOf(const RegisteredBatch& batch) const;
  bool Counts(int batch) const;
  RegisteredBatch* MutableBatch(std::int64_t id);

  struct Key {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const;
  };
  static Key KeyOf(std::string_view key);
  // Every line of every batch, newest last; each entry links to the one it replaced.
  struct Line {
    std::uint64_t hash = 0;
    std::uint64_t offset = 0;  // of the line's text in the file
    std::uint32_t size = 0;
    std::uint32_t batch = 0;
    std::uint32_t previous = 0;  // index + 1, 0 for none
    char situation = 'T';
  };
  void AddLine(std::string_view key, const Line& line);

  std::string im_;
  std::string path_;
  int fd_ = -1;
  std::uint64_t goodBytes_ = 0;
  std::uint64_t records_ = 0;
  std::optional<ProviderRegime> regime_;
  std::vector<RegisteredPrinter> printers_;
  std::vector<RegisteredBatch> batches_;
  std::vector<Line> lines_;
  std::unordered_map<Key, std::uint32_t, KeyHash> keys_;  // to index + 1 in lines_
  std::vector<int> supposedNotSent_;
};

// The register's folder in the folder of the user's settings.
std::string RegisterFolderIn(const std::string& settingsFolder);

// The IMs whose registers are in `folder`, their 8 digits each.
std::vector<std::string> RegisteredIms(const std::string& folder);

// A batch of one IM's register, for questions across IMs.
struct BatchOfIm {
  std::string im;
  RegisteredBatch batch;
};
// The batches on disk of the printer `serial`, of every register in `folder`, that cover a day
// of [start, end] (AAAAMMDD): which earlier batches a new period meets, with their files, when
// they were written and whether they were sent.
std::vector<BatchOfIm> BatchesCovering(const std::string& folder, std::string_view serial,
                                       std::string_view start, std::string_view end);

// "enviado", "não enviado", "envio não informado".
const char* SentName(BatchSent sent);
// "emissão", "reemissão", "cancelamento".
const char* KindName(BatchKind kind);

}  // namespace vizod
