/*
 * Checks RPS batches line by line: RpsChecker hands each line, cut to its kept bytes, to the file
 * rules it owns and returns their report from Finish. CheckRpsFile reads a file through a fixed
 * buffer, splits it into CR LF lines and feeds them to one checker, optionally tied to an
 * RpsCrossCheck that compares keys across files. The checker constructed with `across` starts the
 * file there before any line comes, so lines must follow construction and Finish must come last.
 * The rest derives a batch's function from its file name, gives the local date and words findings
 * and summaries for the user.
 */
#include "convert/rps_check.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "base/text.h"
#include "base/whole_file.h"
#include "convert/rps_cross_check.h"
#include "convert/rps_file_rules.h"

namespace vizod {

RpsChecker::RpsChecker(std::chrono::year_month_day today, RpsFindingHandler onFinding)
    : RpsChecker(RpsCheckOptions(today), std::move(onFinding)) {}

RpsChecker::RpsChecker(const RpsCheckOptions& options, RpsFindingHandler onFinding)
    : rules_(std::make_unique<RpsFileRules>(options, std::move(onFinding), nullptr)) {}

namespace {

// A batch compared with others is sent for some function; its name's default is emission.
RpsCheckOptions SentFor(RpsCheckOptions options) {
  if (options.function == RpsFunction::kUnstated) options.function = RpsFunction::kEmission;
  return options;
}

}  // namespace

RpsChecker::RpsChecker(const RpsCheckOptions& options, RpsFindingHandler onFinding,
                       RpsCrossCheck& across, std::string name)
    : rules_(std::make_unique<RpsFileRules>(SentFor(options), std::move(onFinding), &across)) {
  // The same SentFor result goes to `across` and to the rules, so an unstated function counts as
  // an emission in both.
  across.StartFile(std::move(name), SentFor(options).function);
}

RpsChecker::~RpsChecker() = default;

void RpsChecker::TakeLine(std::string_view line) {
  TakeLine(line, line.size(), true);
}

void RpsChecker::TakeLine(std::string_view start, std::uint64_t length, bool endsWithCrLf) {
  // Only the first kKeptLineBytes reach the rules; `length` still carries the line's true size.
  rules_->TakeLine(start.substr(0, kKeptLineBytes), length, endsWithCrLf);
}

RpsCheckReport RpsChecker::Finish() {
  return rules_->Finish();
}

std::uint64_t RpsChecker::Bytes() const {
  return rules_->Bytes();
}

namespace {

constexpr std::size_t kReadSize = std::size_t{1} << 20;
static_assert(kReadSize > kKeptLineBytes + 2, "a kept line and its CR LF fit in the buffer");

// Reads a file in a buffer of fixed size and hands each CR LF line to `take` as (start, length,
// ended by CR LF). A line longer than kKeptLineBytes gives its first kKeptLineBytes bytes and its
// whole length: memory does not grow with a line. A lone LF or CR belongs to its line, as the
// prefeitura reads it.
template <typename Take>
void ForEachCrLfLine(const std::string& path, Take take) {
  std::string reason;
  std::FILE* file = OpenRegularFileForReading(path, reason);
  if (file == nullptr) {
    throw FileError("Não foi possível abrir o arquivo " + path + " (" + reason + ")");
  }
  std::vector<char> buffer(kReadSize);
  std::size_t length = 0;  // bytes in the buffer
  // A line longer than kept: its first bytes, the bytes seen so far, whether the last was CR.
  std::string longStart;
  std::uint64_t longLength = 0;
  bool longEndsInCr = false;
  bool inLongLine = false;
  bool atEnd = false;
  while (!atEnd) {
    // New bytes go after any unfinished line left at the buffer's front.
    const std::size_t got = std::fread(buffer.data() + length, 1, buffer.size() - length, file);
    // A read of zero bytes without an error is the file's end; the bytes already in the buffer are
    // still scanned once before the loop stops.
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
      if (inLongLine) {
        // The buffer holds the long line's continuation from its first byte.
        if (newline == 0 ? !longEndsInCr : buffer[newline - 1] != '\r') continue;
        // longLength counts every earlier byte of the line, its CR included when LF is at index 0,
        // so `- 1` drops the CR. Example: longLength 70000, CR at 4 and LF at 5 give 70004.
        take(std::string_view(longStart), longLength + newline - 1, true);
        inLongLine = false;
      } else {
        // An LF at the line's first byte has no CR before it. Testing `newline == start` first
        // also keeps `newline - 1` from reading before the buffer.
        if (newline == start || buffer[newline - 1] != '\r') continue;
        take(std::string_view(buffer.data() + start, newline - 1 - start), newline - 1 - start,
             true);
      }
      start = scan;
    }
    // The whole buffer continues the long line: it is counted, its last byte noted, and the buffer
    // emptied for the next read.
    if (inLongLine) {
      longLength += length;
      if (length > 0) longEndsInCr = buffer[length - 1] == '\r';
      length = 0;
    } else if (length - start > kKeptLineBytes) {
      longStart.assign(buffer.data() + start, kKeptLineBytes);
      longLength = length - start;
      longEndsInCr = buffer[length - 1] == '\r';
      inLongLine = true;
      length = 0;
    } else {
      // A short unfinished line moves to the front. The static_assert above leaves room to read
      // more after it.
      std::memmove(buffer.data(), buffer.data() + start, length - start);
      length -= start;
    }
  }
  std::fclose(file);
  // A last line without CR LF goes out with `false`; a lone CR at its end stays part of it.
  if (inLongLine) {
    take(std::string_view(longStart), longLength, false);
  } else if (length > 0) {
    take(std::string_view(buffer.data(), length), length, false);
  }
}

}  // namespace

RpsCheckReport CheckRpsFile(const std::string& path, std::chrono::year_month_day today,
                            RpsFindingHandler onFinding) {
  RpsChecker checker(today, std::move(onFinding));
  ForEachCrLfLine(path, [&](std::string_view start, std::uint64_t length, bool crLf) {
    checker.TakeLine(start, length, crLf);
  });
  return checker.Finish();
}

RpsCheckReport CheckRpsFile(const std::string& path, const RpsCheckOptions& options,
                            RpsFindingHandler onFinding, RpsCrossCheck& across) {
  RpsChecker checker(options, std::move(onFinding), across, path);
  ForEachCrLfLine(path, [&](std::string_view start, std::uint64_t length, bool crLf) {
    checker.TakeLine(start, length, crLf);
  });
  return checker.Finish();
}

std::chrono::year_month_day LocalToday() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#if defined(_WIN32)
  // The thread-safe forms fill `local` instead of sharing a static struct tm.
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  return std::chrono::year_month_day{std::chrono::year{local.tm_year + 1900},
                                     std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
                                     std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
}

namespace {

// Only `text` is upper-cased, so `end` must be given in capitals.
bool EndsWithNoCase(std::string_view text, std::string_view end) {
  if (text.size() < end.size()) return false;
  text.remove_prefix(text.size() - end.size());
  for (std::size_t i = 0; i < end.size(); ++i) {
    const char c = text[i];
    if ((c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c) != end[i]) return false;
  }
  return true;
}

}  // namespace

RpsFunction RpsFunctionOfFileName(std::string_view path) {
  // With no separator, find_last_of gives npos and the addition wraps to 0, keeping the whole
  // path.
  std::string_view stem = path.substr(path.find_last_of("/\\") + 1);  // npos + 1 is 0
  if (const std::size_t dot = stem.rfind('.'); dot != std::string_view::npos) {
    stem = stem.substr(0, dot);
  }
  // A part of a batch split in several files: "..._REEMISSAO_parte2".
  if (const std::size_t part = stem.rfind('_'); part != std::string_view::npos) {
    const std::string_view tail = stem.substr(part + 1);
    // The tail must be "parte" in any case and then one or more digits. "LOTE_REEMISSAO_parte2"
    // becomes "LOTE_REEMISSAO"; a bare "_parte" is kept.
    if (tail.size() > 5 && EndsWithNoCase(tail.substr(0, 5), "PARTE") &&
        tail.find_first_not_of("0123456789", 5) == std::string_view::npos) {
      stem = stem.substr(0, part);
    }
  }
  // The extension is already gone, so "X_reemissao.txt" ends with "_REEMISSAO" here.
  if (EndsWithNoCase(stem, "_REEMISSAO")) return RpsFunction::kReissue;
  if (EndsWithNoCase(stem, "_CANCELAMENTO")) return RpsFunction::kCancellation;
  return RpsFunction::kEmission;
}

const char* RpsFunctionName(RpsFunction function) {
  switch (function) {
    case RpsFunction::kReissue:
      return "reemissão";
    case RpsFunction::kCancellation:
      return "cancelamento";
    case RpsFunction::kEmission:
    // An unstated function is named as an emission, as RpsChecker treats it.
    case RpsFunction::kUnstated:
      break;
  }
  return "emissão";
}

std::string FindingKind(const RpsFinding& finding) {
  // A finding that was not checked has neither a code nor a severity word.
  if (finding.severity == RpsSeverity::kNotChecked) return "Não verificada";
  std::string text = finding.severity == RpsSeverity::kError ? "Erro" : "Alerta";
  if (finding.code != 0) return text + " " + std::to_string(finding.code);
  // A rule without a code is named by the manual item it comes from.
  return text + " (" + std::string(finding.statedIn) + ")";
}

std::string FormatFinding(const RpsFinding& finding) {
  const std::string where =
      finding.line == 0 ? "Arquivo: " : "Linha " + std::to_string(finding.line) + ": ";
  return where + FindingKind(finding) + ": " + finding.text;
}

std::string FormatCheckSummary(const RpsCheckReport& report, RpsFunction function) {
  std::string text =
      report.Accepted() ? "A prefeitura aceitaria o arquivo" : "A prefeitura rejeitaria o arquivo";
  // Emission and unstated files get no function name in the summary.
  if (function == RpsFunction::kReissue || function == RpsFunction::kCancellation) {
    text += std::string(" de ") + RpsFunctionName(function);
  }
  text += ": ";
  text +=
      Plural(report.errors, "erro", "erros") + ", " + Plural(report.alerts, "alerta", "alertas");
  // The not-checked count appears only when it is nonzero.
  if (report.notChecked > 0) {
    text += ", " + Plural(report.notChecked, "linha não verificada", "linhas não verificadas");
  }
  return text + ".";
}

}  // namespace vizod
