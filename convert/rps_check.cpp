#include "convert/rps_check.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "base/page_memory.h"
#include "base/text.h"
#include "base/whole_file.h"
#include "convert/field_helpers.h"
#include "convert/number_text.h"

namespace vizod {

namespace {

// Every rule the check applies. The order is that of kRuleTable below.
enum class Rule : std::uint8_t {
  kHeaderType,
  kHeaderVersion,
  kHeaderStartInvalid,
  kHeaderStartTooEarly,
  kHeaderEndInvalid,
  kHeaderEndTooEarly,
  kHeaderEndAfterToday,
  kHeaderEndBeforeStart,
  kHeaderIm,
  kHeaderTooLong,
  kHeaderStartAfterToday,
  kRecordType,
  kNoDetailLines,
  kRpsType,
  kSituation,
  kDateOutsidePeriod,
  kIssRetained,
  kBuyerNotZero,
  kBuyerIndicator,
  kDuplicateRps,
  kServiceCodeTooHigh,
  kRate,
  kRpsNumber,
  kCnpjCheckDigits,
  kServicesValue,
  kDeductionsAboveValue,
  kDeductionsValue,
  kServiceCodeMissing,
  kRetentionWithoutBuyer,
  kIssueDateInvalid,
  kIssueDateAfterToday,
  kIssueDateTooEarly,
  kRpsNumberMissing,
  kDescriptionMissing,
  kServiceCode,
  kCpfCheckDigits,
  kBuyerNumber,
  kDeductionsOnCoupon,
  kRetentionByIntermediary,
  kTrailerCount,
  kTrailerServices,
  kTrailerDeductions,
  kNoTrailer,
  kLinesAfterTrailer,
  kTrailerCountInvalid,
  kTrailerServicesInvalid,
  kTrailerDeductionsInvalid,
  kTrailerTooLong,
  kLineNotChecked,
};

struct RuleRow {
  Rule rule;
  int code;
  RpsSeverity severity;
  const char* text;
};

constexpr RpsSeverity kError = RpsSeverity::kError;
constexpr RpsSeverity kAlert = RpsSeverity::kAlert;

// The prefeitura's rules for layout 001 that need none of its registers, with the codes of its
// manual ("Arquivo de Envio de RPS em Lote", version 3.14, lists of errors and alerts). A new
// version of the manual changes this table.
constexpr RuleRow kRuleTable[] = {
    {Rule::kHeaderType, 101, kError,
     "a primeira linha deve ser o cabeçalho: registro tipo 1, versão 001"},
    {Rule::kHeaderVersion, 102, kError, "versão do arquivo no cabeçalho deve ser 001"},
    {Rule::kHeaderStartInvalid, 103, kError,
     "data inicial do cabeçalho (posições 13 a 20) deve ser uma data válida AAAAMMDD"},
    {Rule::kHeaderStartTooEarly, 104, kError,
     "data inicial do cabeçalho não pode ser anterior a 01/06/2006"},
    {Rule::kHeaderEndInvalid, 105, kError,
     "data final do cabeçalho (posições 21 a 28) deve ser uma data válida AAAAMMDD"},
    {Rule::kHeaderEndTooEarly, 106, kError,
     "data final do cabeçalho não pode ser anterior a 01/06/2006"},
    {Rule::kHeaderEndAfterToday, 107, kError,
     "data final do cabeçalho não pode ser posterior a hoje: gere o arquivo após o fim do "
     "período"},
    {Rule::kHeaderEndBeforeStart, 108, kError,
     "data final do cabeçalho deve ser igual ou posterior à data inicial"},
    {Rule::kHeaderIm, 111, kError,
     "inscrição municipal do cabeçalho (posições 5 a 12) deve ter só algarismos"},
    {Rule::kHeaderTooLong, 112, kError, "cabeçalho com caracteres além da posição 28: remova-os"},
    {Rule::kHeaderStartAfterToday, 113, kError,
     "data inicial do cabeçalho não pode ser posterior a hoje"},
    {Rule::kRecordType, 201, kError,
     "tipo de registro inválido nesta posição: entre o cabeçalho e o rodapé só há linhas "
     "tipo 2 ou 3"},
    {Rule::kNoDetailLines, 202, kError,
     "arquivo sem linhas de detalhe: não há RPS a enviar (verifique os finais de linha CR LF)"},
    {Rule::kRpsType, 205, kError, "tipo do RPS (posições 2 a 6) deve ser \"RPS-C\""},
    {Rule::kSituation, 206, kError,
     "situação do RPS (posição 32) deve ser T (normal) ou C (cancelado)"},
    {Rule::kDateOutsidePeriod, 207, kError,
     "data de emissão fora do período do cabeçalho: corrija a data ou o período"},
    {Rule::kIssRetained, 210, kError,
     "ISS retido (posição 72) deve ser 1 (retido pelo tomador) ou 2 (sem retenção)"},
    {Rule::kBuyerNotZero, 212, kError,
     "com indicador 3 (CPF não informado) o CPF/CNPJ do tomador deve ser só zeros"},
    {Rule::kBuyerIndicator, 213, kError,
     "indicador de CPF/CNPJ (posição 73) deve ser 1 (CPF), 2 (CNPJ) ou 3 (não informado)"},
    {Rule::kDuplicateRps, 215, kError,
     "RPS em duplicidade: série e número já usados; cada RPS precisa de série e número "
     "próprios"},
    {Rule::kServiceCodeTooHigh, 222, kError, "código de serviço deve ser no máximo 9000"},
    {Rule::kRate, 227, kError, "alíquota (posições 68 a 71) deve ter só algarismos"},
    {Rule::kRpsNumber, 228, kError, "número do RPS (posições 12 a 23) deve ter só algarismos"},
    {Rule::kCnpjCheckDigits, 302, kError,
     "CNPJ do tomador com dígitos verificadores errados: corrija-o ou use o indicador 3"},
    {Rule::kServicesValue, 303, kError,
     "valor dos serviços (posições 33 a 47) deve ter só algarismos, em centavos, sem sinal"},
    {Rule::kDeductionsAboveValue, 304, kError,
     "valor das deduções não pode ser maior que o valor dos serviços"},
    {Rule::kDeductionsValue, 305, kError,
     "valor das deduções (posições 48 a 62) deve ter só algarismos, em centavos, sem sinal"},
    {Rule::kServiceCodeMissing, 310, kError, "código de serviço não informado (só zeros)"},
    {Rule::kRetentionWithoutBuyer, 311, kError,
     "ISS retido pelo tomador exige o tomador identificado: informe o CNPJ ou use 2 (sem "
     "retenção)"},
    {Rule::kIssueDateInvalid, 312, kError,
     "data de emissão (posições 24 a 31) deve ser uma data válida AAAAMMDD"},
    {Rule::kIssueDateAfterToday, 313, kError, "data de emissão não pode ser posterior a hoje"},
    {Rule::kIssueDateTooEarly, 314, kError, "data de emissão não pode ser anterior a 01/06/2006"},
    {Rule::kRpsNumberMissing, 315, kError, "número do RPS não informado (só zeros)"},
    {Rule::kDescriptionMissing, 322, kError,
     "discriminação dos serviços (a partir da posição 88) em branco: descreva o serviço"},
    {Rule::kServiceCode, 333, kError,
     "código de serviço (posições 63 a 67) deve ter só algarismos"},
    {Rule::kCpfCheckDigits, 337, kAlert,
     "CPF do tomador com dígitos verificadores errados: o tomador não terá crédito"},
    {Rule::kBuyerNumber, 360, kError,
     "CPF/CNPJ do tomador (posições 74 a 87) inválido: só algarismos, CPF com 11 e CNPJ com 14, "
     "não só zeros"},
    {Rule::kDeductionsOnCoupon, 391, kError,
     "linha de cupom (tipo 3) não admite deduções: o valor das deduções deve ser zero"},
    {Rule::kRetentionByIntermediary, 517, kError,
     "ISS retido pelo intermediário (3) não cabe em cupom: use 1 ou 2"},
    {Rule::kTrailerCount, 902, kError,
     "número de linhas de detalhe do rodapé não confere com as linhas do arquivo"},
    {Rule::kTrailerServices, 903, kError,
     "valor total dos serviços do rodapé não confere com a soma das linhas"},
    {Rule::kTrailerDeductions, 904, kError,
     "valor total das deduções do rodapé não confere com a soma das linhas"},
    {Rule::kNoTrailer, 905, kError,
     "rodapé (registro tipo 9) não encontrado no fim do arquivo (verifique os finais de linha "
     "CR LF)"},
    {Rule::kLinesAfterTrailer, 906, kAlert,
     "linhas após o rodapé: a prefeitura as ignora; remova-as ou mova o rodapé para o fim"},
    {Rule::kTrailerCountInvalid, 908, kError,
     "número de linhas de detalhe do rodapé (posições 2 a 8) deve ter só algarismos"},
    {Rule::kTrailerServicesInvalid, 909, kError,
     "valor total dos serviços do rodapé (posições 9 a 23) deve ter só algarismos"},
    {Rule::kTrailerDeductionsInvalid, 910, kError,
     "valor total das deduções do rodapé (posições 24 a 38) deve ter só algarismos"},
    {Rule::kTrailerTooLong, 911, kError, "rodapé com caracteres além da posição 38: remova-os"},
    {Rule::kLineNotChecked, 0, RpsSeverity::kNotChecked,
     "registro tipo 2 ou 5 (RPS e RPS-M) não verificado por este programa: confira-o no sistema "
     "da prefeitura"},
};

constexpr bool TableFollowsTheRules() {
  for (std::size_t i = 0; i < std::size(kRuleTable); ++i) {
    if (static_cast<std::size_t>(kRuleTable[i].rule) != i) return false;
  }
  return std::size(kRuleTable) == static_cast<std::size_t>(Rule::kLineNotChecked) + 1;
}
static_assert(TableFollowsTheRules(), "one row per rule, in the order of Rule");

const RuleRow& RowOf(Rule rule) {
  return kRuleTable[static_cast<std::size_t>(rule)];
}

// The earliest date the prefeitura takes in a batch.
constexpr int kEarliestDate = 20060601;
constexpr std::int64_t kAmountLimit = 1'000'000'000'000'000;  // 15 digits

// Record layout 001, 1-based positions.
constexpr std::size_t kHeaderLength = 28;
constexpr std::size_t kTrailerLength = 38;
constexpr std::size_t kDescriptionPos = 88;

// The text at a 1-based position, cut by the line's end.
std::string_view At(std::string_view line, std::size_t position, std::size_t width) {
  if (position > line.size()) return {};
  const std::size_t start = position - 1;
  return {line.data() + start, std::min(width, line.size() - start)};
}

char CharAt(std::string_view line, std::size_t position) {
  return position <= line.size() ? line[position - 1] : '\0';
}

constexpr std::int64_t kNotANumber = -1;

// The value of a numeric field, which is whole only when every one of its `Width` characters
// is a digit; kNotANumber otherwise.
template <std::size_t Width>
std::int64_t NumberValue(std::string_view field) {
  std::int64_t value = 0;
  return field.size() == Width && ReadFixedDigits<Width>(field.data(), value) ? value : kNotANumber;
}

// An AAAAMMDD field as the number AAAAMMDD, or 0 when it is no calendar date.
int DateValue(std::string_view field) {
  const auto value = static_cast<int>(NumberValue<8>(field));
  if (value <= 0) return 0;
  const std::chrono::year_month_day date{
      std::chrono::year{value / 10000},
      std::chrono::month{static_cast<unsigned>(value / 100 % 100)},
      std::chrono::day{static_cast<unsigned>(value % 100)}};
  return date.ok() ? value : 0;
}

int DateValue(std::chrono::year_month_day date) {
  return static_cast<int>(date.year()) * 10000 +
         static_cast<int>(static_cast<unsigned>(date.month())) * 100 +
         static_cast<int>(static_cast<unsigned>(date.day()));
}

std::string DateText(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d", value % 100, value / 100 % 100, value / 10000);
  return text;
}

// File bytes quoted in a message: anything but printable ASCII shows as "?".
std::string Quoted(std::string_view bytes) {
  std::string text = "\"";
  for (char c : bytes) text += c >= 32 && c < 127 ? c : '?';
  return text + "\"";
}

// The values of `N` characters already known to be digits.
template <std::size_t N>
std::array<int, N> DigitValues(std::string_view digits) {
  std::array<int, N> values{};
  for (std::size_t i = 0; i < N; ++i) values[i] = digits[i] - '0';
  return values;
}

std::string Plural(std::int64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The RPS keys (series and number) seen so far, each with the line that first used it, 16 bytes
// per key and no allocation per line. A batch lists its RPS by ascending number, so a repeated
// key can only sit among the keys of the current number: while the numbers ascend the keys are
// just appended. The first number out of order moves them into a hash table that takes the
// rest of the batch.
class RpsKeySet {
 public:
  // Adds the key; gives 0 when it is new, else the line that used it first.
  std::uint32_t Insert(std::string_view series, std::int64_t number, std::uint32_t line) {
    const Slot key = MakeKey(series, number, line);
    if (!hashed_ && history_.size() > 0 && number < history_.LastNumber()) MoveToHashTable();
    if (hashed_) return Place(key);
    if (runSize_ == 0 || NumberOf(run_[0]) != number) runSize_ = 0;
    for (std::size_t i = 0; i < runSize_; ++i) {
      if (SameKey(run_[i], key)) return LineOf(run_[i]);
    }
    history_.Append(key, number, line);
    // Many series under one number would make every search long.
    if (runSize_ == kMaxSameNumber) {
      MoveToHashTable();
    } else {
      run_[runSize_++] = key;
    }
    return 0;
  }

 private:
  static constexpr std::uint64_t kNumberMask = (std::uint64_t{1} << 40) - 1;
  static constexpr std::size_t kMaxSameNumber = 64;

  // Two whole words, each written at once: a key is made and copied on every line.
  struct Slot {
    std::uint64_t low = 0;   // the number (40 bits) and the series' first three bytes
    std::uint64_t rest = 0;  // the series' last two bytes, and the line in the upper half (0: free)
  };

  static Slot MakeKey(std::string_view series, std::int64_t number, std::uint32_t line) {
    // A series cut by the line's end keeps zero bytes where it has none, unlike blanks.
    std::uint64_t bytes = 0;
    if (series.size() >= 5) {
      std::uint32_t firstFour = 0;
      std::memcpy(&firstFour, series.data(), sizeof firstFour);
      bytes = firstFour | std::uint64_t{static_cast<unsigned char>(series[4])} << 32;
    } else {
      for (std::size_t i = 0; i < series.size(); ++i) {
        bytes |= std::uint64_t{static_cast<unsigned char>(series[i])} << (8 * i);
      }
    }
    return {static_cast<std::uint64_t>(number) | (bytes & 0xFFFFFF) << 40,
            bytes >> 24 | std::uint64_t{line} << 32};
  }

  static std::uint32_t LineOf(const Slot& slot) {
    return static_cast<std::uint32_t>(slot.rest >> 32);
  }

  static std::int64_t NumberOf(const Slot& slot) {
    return static_cast<std::int64_t>(slot.low & kNumberMask);
  }

  static bool SameKey(const Slot& a, const Slot& b) {
    return a.low == b.low &&
           static_cast<std::uint16_t>(a.rest) == static_cast<std::uint16_t>(b.rest);
  }

  std::size_t Index(const Slot& key) const {
    const std::uint64_t high = key.rest & 0xFFFF;
    std::uint64_t h = key.low * 0x9E3779B97F4A7C15ULL ^ (high + 1) * 0xC2B2AE3D27D4EB4FULL;
    h ^= h >> 29;
    return static_cast<std::size_t>(h) & (slotCount_ - 1);
  }

  std::uint32_t Place(const Slot& key) {
    if ((count_ + 1) * 10 > slotCount_ * 7) Grow(slotCount_ == 0 ? 1024 : slotCount_ * 2);
    for (std::size_t i = Index(key);; i = (i + 1) & (slotCount_ - 1)) {
      Slot& slot = static_cast<Slot*>(slots_.data())[i];
      if (LineOf(slot) == 0) {
        slot = key;
        ++count_;
        return 0;
      }
      if (SameKey(slot, key)) return LineOf(slot);
    }
  }

  void Grow(std::size_t size) {
    const PageBlock old = std::exchange(slots_, PageBlock(size * sizeof(Slot)));
    const std::size_t oldSize = std::exchange(slotCount_, size);
    count_ = 0;
    for (std::size_t i = 0; i < oldSize; ++i) {
      const Slot& slot = static_cast<const Slot*>(old.data())[i];
      if (LineOf(slot) != 0) Place(slot);
    }
  }

  void MoveToHashTable() {
    hashed_ = true;
    std::size_t size = 1024;
    while (history_.size() * 10 >= size * 7) size *= 2;
    Grow(size);
    history_.ForEach([this](const Slot& key) { Place(key); });
    history_.Clear();
  }

  // The keys while the numbers ascend, in file order, packed: each key's number and line as the
  // difference from the key before (LEB128), then its series' five bytes; some 7 bytes a key
  // rather than 16. They are only appended, and read once, in order, if the numbers turn back.
  class PackedKeys {
   public:
    std::size_t size() const { return count_; }
    std::int64_t LastNumber() const { return lastNumber_; }

    void Append(const Slot& key, std::int64_t number, std::uint32_t line) {
      if (blocks_.empty() || blocks_.back().used + kRoomForARecord > blocks_.back().bytes.size()) {
        NewBlock();
      }
      Block& block = blocks_.back();
      unsigned char* const start = static_cast<unsigned char*>(block.bytes.data()) + block.used;
      unsigned char* end = PutVarint(start, static_cast<std::uint64_t>(number - lastNumber_));
      end = PutVarint(end, line - lastLine_);  // lines ascend; a count past 2^32 wraps alike
      const std::uint64_t series = key.low >> 40 | (key.rest & 0xFFFF) << 24;
      // Eight bytes stored at once, the first byte lowest; the three beyond the series are the
      // next record's room.
      static_assert(std::endian::native == std::endian::little);
      std::memcpy(end, &series, sizeof series);
      end += kSeriesBytes;
      block.used += static_cast<std::size_t>(end - start);
      lastNumber_ = number;
      lastLine_ = line;
      ++count_;
    }

    template <class Visit>
    void ForEach(Visit visit) const {
      std::uint64_t number = 0;
      std::uint32_t line = 0;
      for (const Block& block : blocks_) {
        const auto* next = static_cast<const unsigned char*>(block.bytes.data());
        const unsigned char* end = next + block.used;
        while (next < end) {
          std::uint64_t delta = 0;
          next = GetVarint(next, delta);
          number += delta;
          next = GetVarint(next, delta);
          line += static_cast<std::uint32_t>(delta);
          std::uint64_t series = 0;
          for (int i = 0; i < 5; ++i) series |= std::uint64_t{*next++} << (8 * i);
          visit(Slot{number | (series & 0xFFFFFF) << 40, series >> 24 | std::uint64_t{line} << 32});
        }
      }
    }

    void Clear() { *this = PackedKeys(); }

   private:
    // A number of 40 bits and a line of 32 take at most 6 and 5 bytes, and the series 5, which
    // is stored as eight.
    static constexpr std::size_t kSeriesBytes = 5;
    static constexpr std::size_t kRoomForARecord = 6 + 5 + 8;
    static constexpr std::size_t kFirstBlockBytes = 4096;

    struct Block {
      PageBlock bytes;
      std::size_t used = 0;
    };

    static unsigned char* PutVarint(unsigned char* out, std::uint64_t value) {
      while (value >= 0x80) {
        *out++ = static_cast<unsigned char>(value | 0x80);
        value >>= 7;
      }
      *out++ = static_cast<unsigned char>(value);
      return out;
    }

    static const unsigned char* GetVarint(const unsigned char* in, std::uint64_t& value) {
      value = 0;
      for (int shift = 0;; shift += 7) {
        const unsigned char byte = *in++;
        value |= std::uint64_t{byte & 0x7Fu} << shift;
        if (byte < 0x80) return in;
      }
    }

    // Blocks double in size, so that a small batch stays small; a record never spans two.
    void NewBlock() {
      const std::size_t bytes =
          blocks_.empty() ? kFirstBlockBytes : blocks_.back().bytes.size() * 2;
      blocks_.push_back(Block{PageBlock(bytes), 0});
    }

    std::vector<Block> blocks_;
    std::size_t count_ = 0;
    std::int64_t lastNumber_ = 0;
    std::uint32_t lastLine_ = 0;
  };

  PackedKeys history_;
  // The keys of the history's last number, where a repeated key can only be.
  std::array<Slot, kMaxSameNumber> run_;
  std::size_t runSize_ = 0;
  // Afterwards: open addressing, linear probing, slotCount_ (a power of two) slots.
  PageBlock slots_;
  std::size_t slotCount_ = 0;
  std::size_t count_ = 0;
  bool hashed_ = false;
};

// A field of the last line, kept to tell whether the next line repeats it: the lines of a coupon
// share some. `Width` is the field's width; a field cut by the line's end is shorter.
template <std::size_t Width>
class RememberedField {
 public:
  bool Holds(std::string_view field) const {
    if (field.size() != size_) return false;
    // The full width, the usual case, compares in a few whole words.
    if (size_ == Width) return std::memcmp(chars_.data(), field.data(), Width) == 0;
    return field == std::string_view(chars_.data(), size_);
  }

  void Keep(std::string_view field) { size_ = field.copy(chars_.data(), Width); }

 private:
  std::array<char, Width> chars_{};
  std::size_t size_ = 0;
};

// A running sum of 15-digit amounts that stays exact up to the trailer's limit and then only
// remembers that it passed it.
class AmountSum {
 public:
  void Add(std::int64_t amount) {
    if (known_) sum_ = sum_ + amount >= kAmountLimit ? kAmountLimit : sum_ + amount;
  }
  void MarkUnknown() { known_ = false; }
  bool Known() const { return known_; }
  bool Matches(std::int64_t stated) const { return sum_ == stated; }
  std::string Text() const {
    return sum_ >= kAmountLimit ? "mais de 15 algarismos" : std::to_string(sum_);
  }

 private:
  std::int64_t sum_ = 0;
  bool known_ = true;
};

}  // namespace

class RpsChecker::Rules {
 public:
  Rules(std::chrono::year_month_day today, RpsFindingHandler onFinding)
      : today_(DateValue(today)), onFinding_(std::move(onFinding)) {}

  void TakeLine(std::string_view line) {
    ++lineNumber_;
    if (afterTrailer_) {
      if (!reportedAfterTrailer_) Report(Rule::kLinesAfterTrailer);
      reportedAfterTrailer_ = true;
      return;
    }
    const char type = CharAt(line, 1);
    if (lineNumber_ == 1) {
      if (type == '1') {
        CheckHeader(line);
        return;
      }
      Report(Rule::kHeaderType);
    }
    switch (type) {
      case '3':
        CheckCouponLine(line);
        break;
      case '2':
        CountOtherDetailLine(line);  // it counts in the trailer all the same
        Report(Rule::kLineNotChecked);
        break;
      case '5':
        Report(Rule::kLineNotChecked);
        break;
      case '9':
        CheckTrailer(line);
        break;
      default:
        if (lineNumber_ > 1) Report(Rule::kRecordType, "tipo " + Quoted(line.substr(0, 1)));
        break;
    }
  }

  RpsCheckReport Finish() {
    if (lineNumber_ == 0) ReportAt(0, Rule::kHeaderType, "arquivo vazio");
    if (detailLines_ == 0) ReportAt(0, Rule::kNoDetailLines);
    if (!afterTrailer_) ReportAt(0, Rule::kNoTrailer);
    return std::move(report_);
  }

 private:
  void CheckHeader(std::string_view line) {
    if (At(line, 2, 3) != "001") Report(Rule::kHeaderVersion, "versão " + Quoted(At(line, 2, 3)));
    if (NumberValue<8>(At(line, 5, 8)) == kNotANumber) Report(Rule::kHeaderIm);
    const int start = CheckHeaderDate(At(line, 13, 8), Rule::kHeaderStartInvalid,
                                      Rule::kHeaderStartTooEarly, Rule::kHeaderStartAfterToday);
    const int end = CheckHeaderDate(At(line, 21, 8), Rule::kHeaderEndInvalid,
                                    Rule::kHeaderEndTooEarly, Rule::kHeaderEndAfterToday);
    if (start != 0 && end != 0 && end < start) {
      Report(Rule::kHeaderEndBeforeStart);
    } else if (start != 0 && end != 0) {
      periodStart_ = start;
      periodEnd_ = end;
    }
    if (line.size() > kHeaderLength) {
      Report(Rule::kHeaderTooLong,
             Plural(static_cast<std::int64_t>(line.size()), "caractere", "caracteres"));
    }
  }

  // The date's value, or 0 when it is no valid date.
  int CheckHeaderDate(std::string_view field, Rule invalid, Rule tooEarly, Rule afterToday) {
    const int date = DateValue(field);
    if (date == 0) {
      Report(invalid, Quoted(field));
    } else if (date < kEarliestDate) {
      Report(tooEarly, DateText(date));
    } else if (date > today_) {
      Report(afterToday, DateText(date) + ", hoje é " + DateText(today_));
    }
    return date;
  }

  void CheckCouponLine(std::string_view line) {
    ++detailLines_;
    if (At(line, 2, 5) != "RPS-C") Report(Rule::kRpsType, "tipo " + Quoted(At(line, 2, 5)));
    CheckRpsKey(At(line, 7, 5), At(line, 12, 12));
    CheckIssueDate(At(line, 24, 8));
    const char situation = CharAt(line, 32);
    if (situation != 'T' && situation != 'C') {
      Report(Rule::kSituation, "situação " + Quoted(At(line, 32, 1)));
    }
    CheckAmounts(At(line, 33, 15), At(line, 48, 15));
    CheckServiceCode(At(line, 63, 5));
    if (NumberValue<4>(At(line, 68, 4)) == kNotANumber) {
      Report(Rule::kRate, Quoted(At(line, 68, 4)));
    }
    CheckBuyer(CharAt(line, 72), CharAt(line, 73), At(line, 74, 14));
    if (line.size() < kDescriptionPos || TrimmedView(line.substr(kDescriptionPos - 1)).empty()) {
      Report(Rule::kDescriptionMissing);
    }
  }

  void CheckRpsKey(std::string_view series, std::string_view numberField) {
    const std::int64_t number = NumberValue<12>(numberField);
    if (number == kNotANumber) {
      Report(Rule::kRpsNumber, Quoted(numberField));
      return;
    }
    if (number == 0) {
      Report(Rule::kRpsNumberMissing);
      return;
    }
    const std::uint32_t first =
        keys_.Insert(series, number, static_cast<std::uint32_t>(lineNumber_));
    if (first != 0) {
      Report(Rule::kDuplicateRps, "série " + Quoted(series) + ", número " +
                                      std::string(numberField) + ", já na linha " +
                                      std::to_string(first));
    }
  }

  void CheckIssueDate(std::string_view field) {
    // The lines of one coupon share their date: it is read once.
    if (!lastDateField_.Holds(field)) {
      lastDateField_.Keep(field);
      lastDate_ = DateValue(field);
    }
    const int date = lastDate_;
    if (date == 0) {
      Report(Rule::kIssueDateInvalid, Quoted(field));
    } else if (date < kEarliestDate) {
      Report(Rule::kIssueDateTooEarly, DateText(date));
    } else if (date > today_) {
      Report(Rule::kIssueDateAfterToday, DateText(date) + ", hoje é " + DateText(today_));
    } else if (periodStart_ != 0 && (date < periodStart_ || date > periodEnd_)) {
      Report(Rule::kDateOutsidePeriod, DateText(date) + ", período de " + DateText(periodStart_) +
                                           " a " + DateText(periodEnd_));
    }
  }

  void CheckAmounts(std::string_view servicesField, std::string_view deductionsField) {
    const std::int64_t services = NumberValue<15>(servicesField);
    const std::int64_t deductions = NumberValue<15>(deductionsField);
    AddToTotals(services, deductions);
    if (services == kNotANumber) Report(Rule::kServicesValue, Quoted(servicesField));
    if (deductions == kNotANumber) Report(Rule::kDeductionsValue, Quoted(deductionsField));
    if (services == kNotANumber || deductions == kNotANumber) return;
    if (deductions > services) Report(Rule::kDeductionsAboveValue);
    if (deductions > 0) Report(Rule::kDeductionsOnCoupon);
  }

  // Types 2 and 3 share the positions of the amounts that the trailer sums.
  void CountOtherDetailLine(std::string_view line) {
    ++detailLines_;
    AddToTotals(NumberValue<15>(At(line, 33, 15)), NumberValue<15>(At(line, 48, 15)));
  }

  void AddToTotals(std::int64_t services, std::int64_t deductions) {
    if (services == kNotANumber) {
      servicesTotal_.MarkUnknown();
    } else {
      servicesTotal_.Add(services);
    }
    if (deductions == kNotANumber) {
      deductionsTotal_.MarkUnknown();
    } else {
      deductionsTotal_.Add(deductions);
    }
  }

  void CheckServiceCode(std::string_view field) {
    const std::int64_t code = NumberValue<5>(field);
    if (code == kNotANumber) {
      Report(Rule::kServiceCode, Quoted(field));
    } else if (code == 0) {
      Report(Rule::kServiceCodeMissing);
    } else if (code > 9000) {
      Report(Rule::kServiceCodeTooHigh, std::string(field));
    }
  }

  void CheckBuyer(char retained, char indicator, std::string_view number) {
    if (retained == '3') {
      Report(Rule::kRetentionByIntermediary);
    } else if (retained != '1' && retained != '2') {
      Report(Rule::kIssRetained, Quoted(std::string_view(&retained, retained ? 1 : 0)));
    }
    if (indicator < '1' || indicator > '3') {
      Report(Rule::kBuyerIndicator, Quoted(std::string_view(&indicator, indicator ? 1 : 0)));
      return;
    }
    if (retained == '1' && indicator == '3') Report(Rule::kRetentionWithoutBuyer);
    const BuyerVerdict verdict = JudgeBuyer(indicator, number);
    if (verdict.rule) Report(*verdict.rule, verdict.quoted ? Quoted(number) : std::string(number));
  }

  struct BuyerVerdict {
    std::optional<Rule> rule;
    bool quoted = false;  // the number holds other characters than digits
  };

  // The lines of one coupon share their buyer: it is judged once.
  BuyerVerdict JudgeBuyer(char indicator, std::string_view number) {
    if (indicator == lastIndicator_ && lastBuyer_.Holds(number)) return lastVerdict_;
    lastIndicator_ = indicator;
    lastBuyer_.Keep(number);
    lastVerdict_ = {};
    const std::int64_t value = NumberValue<14>(number);
    if (value == kNotANumber) {
      lastVerdict_ = {Rule::kBuyerNumber, true};
    } else if (indicator == '3') {
      if (value != 0) lastVerdict_.rule = Rule::kBuyerNotZero;
    } else if (value == 0 || (indicator == '1' && number.substr(0, 3) != "000")) {
      lastVerdict_.rule = Rule::kBuyerNumber;
    } else if (indicator == '1') {
      if (!CpfCheckDigitsMatch(DigitValues<11>(number.substr(3))))
        lastVerdict_.rule = Rule::kCpfCheckDigits;
    } else if (!CnpjCheckDigitsMatch(DigitValues<14>(number))) {
      lastVerdict_.rule = Rule::kCnpjCheckDigits;
    }
    return lastVerdict_;
  }

  void CheckTrailer(std::string_view line) {
    afterTrailer_ = true;
    const std::string_view countField = At(line, 2, 7);
    const std::int64_t count = NumberValue<7>(countField);
    if (count == kNotANumber) {
      Report(Rule::kTrailerCountInvalid, Quoted(countField));
    } else if (count != detailLines_) {
      Report(Rule::kTrailerCount,
             "rodapé " + std::to_string(count) + ", arquivo " + std::to_string(detailLines_));
    }
    CheckTrailerSum(At(line, 9, 15), Rule::kTrailerServicesInvalid, Rule::kTrailerServices,
                    servicesTotal_);
    CheckTrailerSum(At(line, 24, 15), Rule::kTrailerDeductionsInvalid, Rule::kTrailerDeductions,
                    deductionsTotal_);
    if (line.size() > kTrailerLength) {
      Report(Rule::kTrailerTooLong,
             Plural(static_cast<std::int64_t>(line.size()), "caractere", "caracteres"));
    }
  }

  void CheckTrailerSum(std::string_view field, Rule invalid, Rule differs, const AmountSum& sum) {
    const std::int64_t stated = NumberValue<15>(field);
    if (stated == kNotANumber) {
      Report(invalid, Quoted(field));
      return;
    }
    // A line whose amount is no number has its own finding; the sum then says nothing.
    if (sum.Known() && !sum.Matches(stated)) {
      Report(differs, "rodapé " + std::to_string(stated) + ", soma das linhas " + sum.Text());
    }
  }

  void Report(Rule rule, std::string detail = {}) {
    ReportAt(lineNumber_, rule, std::move(detail));
  }

  void ReportAt(std::int64_t line, Rule rule, std::string detail = {}) {
    const RuleRow& row = RowOf(rule);
    switch (row.severity) {
      case RpsSeverity::kError:
        ++report_.errors;
        break;
      case RpsSeverity::kAlert:
        ++report_.alerts;
        break;
      case RpsSeverity::kNotChecked:
        ++report_.notChecked;
        break;
    }
    if (!onFinding_ && report_.findings.size() >= RpsCheckReport::kKeptFindings) return;
    RpsFinding finding{line, row.severity, row.code, row.text};
    if (!detail.empty()) finding.text += " (" + detail + ")";
    if (onFinding_) onFinding_(finding);
    if (report_.findings.size() < RpsCheckReport::kKeptFindings) {
      report_.findings.push_back(std::move(finding));
    }
  }

  const int today_;
  const RpsFindingHandler onFinding_;
  RpsCheckReport report_;
  std::int64_t lineNumber_ = 0;
  int periodStart_ = 0;
  int periodEnd_ = 0;
  std::int64_t detailLines_ = 0;
  AmountSum servicesTotal_;
  AmountSum deductionsTotal_;
  RpsKeySet keys_;
  RememberedField<8> lastDateField_;
  int lastDate_ = 0;
  char lastIndicator_ = 0;
  RememberedField<14> lastBuyer_;
  BuyerVerdict lastVerdict_;
  bool afterTrailer_ = false;
  bool reportedAfterTrailer_ = false;
};

RpsChecker::RpsChecker(std::chrono::year_month_day today, RpsFindingHandler onFinding)
    : rules_(std::make_unique<Rules>(today, std::move(onFinding))) {}

RpsChecker::~RpsChecker() = default;

void RpsChecker::TakeLine(std::string_view line) {
  rules_->TakeLine(line);
}

RpsCheckReport RpsChecker::Finish() {
  return rules_->Finish();
}

namespace {

constexpr std::size_t kReadSize = std::size_t{1} << 20;

// Reads a file in large blocks and hands each CR LF line to `take`; a line longer than the
// buffer grows it. A lone LF or CR belongs to its line, as the prefeitura reads it.
template <typename Take>
void ForEachCrLfLine(const std::string& path, Take take) {
  std::string reason;
  std::FILE* file = OpenRegularFileForReading(path, reason);
  if (file == nullptr) {
    throw FileError("Não foi possível abrir o arquivo " + path + " (" + reason + ")");
  }
  std::vector<char> buffer(kReadSize);
  std::size_t length = 0;  // bytes in the buffer
  bool atEnd = false;
  while (!atEnd) {
    if (length == buffer.size()) buffer.resize(buffer.size() * 2);
    const std::size_t got = std::fread(buffer.data() + length, 1, buffer.size() - length, file);
    if (got == 0) {
      if (std::ferror(file)) {
        const std::string reason = SystemErrorText(errno);
        std::fclose(file);
        throw FileError("Não foi possível ler o arquivo " + path + " (" + reason + ")");
      }
      atEnd = true;
    }
    length += got;
    std::size_t start = 0;
    for (std::size_t scan = 0;;) {
      const void* found = std::memchr(buffer.data() + scan, '\n', length - scan);
      if (found == nullptr) break;
      const std::size_t newline =
          static_cast<std::size_t>(static_cast<const char*>(found) - buffer.data());
      scan = newline + 1;
      if (newline == start || buffer[newline - 1] != '\r') continue;
      take(std::string_view(buffer.data() + start, newline - 1 - start));
      start = scan;
    }
    if (atEnd && start < length) {
      take(std::string_view(buffer.data() + start, length - start));
      start = length;
    }
    std::memmove(buffer.data(), buffer.data() + start, length - start);
    length -= start;
  }
  std::fclose(file);
}

}  // namespace

RpsCheckReport CheckRpsFile(const std::string& path, std::chrono::year_month_day today,
                            RpsFindingHandler onFinding) {
  RpsChecker checker(today, std::move(onFinding));
  ForEachCrLfLine(path, [&](std::string_view line) { checker.TakeLine(line); });
  return checker.Finish();
}

std::chrono::year_month_day LocalToday() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#if defined(_WIN32)
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  return std::chrono::year_month_day{std::chrono::year{local.tm_year + 1900},
                                     std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
                                     std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
}

std::string FormatFinding(const RpsFinding& finding) {
  std::string text =
      finding.line == 0 ? "Arquivo: " : "Linha " + std::to_string(finding.line) + ": ";
  switch (finding.severity) {
    case RpsSeverity::kError:
      text += "Erro " + std::to_string(finding.code);
      break;
    case RpsSeverity::kAlert:
      text += "Alerta " + std::to_string(finding.code);
      break;
    case RpsSeverity::kNotChecked:
      text += "Não verificada";
      break;
  }
  return text + ": " + finding.text;
}

std::string FormatCheckSummary(const RpsCheckReport& report) {
  std::string text = report.Accepted() ? "A prefeitura aceitaria o arquivo: "
                                       : "A prefeitura rejeitaria o arquivo: ";
  text +=
      Plural(report.errors, "erro", "erros") + ", " + Plural(report.alerts, "alerta", "alertas");
  if (report.notChecked > 0) {
    text += ", " + Plural(report.notChecked, "linha não verificada", "linhas não verificadas");
  }
  return text + ".";
}

}  // namespace vizod
