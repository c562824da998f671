/*
 * Writes the batch files of one run, one emission batch per municipal registration (IM), plus
 * reissue and cancellation batches where the RPS register calls for them. WriteRunBatches hands
 * the request to a single RunBatches, whose Write keeps a fixed order. A first in-memory
 * conversion (ReadUsers) only learns each user's days and the printer's number. The users are then
 * grouped by IM, and each IM's register, regime and earlier batches are settled. A second
 * conversion per IM routes every line to a batch, and only then are all files and register records
 * committed together, followed by the completion notes.
 */
#include "run/run_batches.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>

#include "base/errors.h"
#include "base/folders.h"
#include "base/text.h"
#include "base/whole_file.h"
#include "convert/field_helpers.h"
#include "register/rps_register.h"

namespace vizod {

namespace {

// An RPS line's register key is the 17 characters from offset 6, and its situation character sits
// at offset 31, which Route rewrites to 'C' for a cancellation.
constexpr std::size_t kKeyPos = 6, kKeySize = 17, kSituationPos = 31;

// With no separator, find_last_of gives npos, and npos + 1 wraps to 0, so the whole path comes
// back, e.g. "lote.txt" stays "lote.txt".
std::string BaseName(const std::string& path) {
  return path.substr(path.find_last_of("/\\") + 1);
}

// A line shorter than 23 characters yields a shorter key, since substr clips at the end.
std::string_view KeyOf(std::string_view line) {
  return line.substr(kKeyPos, kKeySize);
}

// Reads a run of digits as a number, e.g. "20261101" gives 20261101, so days in that form compare
// in date order as integers. Any non-digit, and the empty text, gives 0.
int DayNumber(std::string_view day) {
  int value = 0;
  for (const char c : day) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
  }
  return value;
}

// "01/11/2026" for "20261101"; anything else as it is.
std::string DayText(std::string_view day) {
  // Texts that are not 8 characters, or not all digits, are returned unchanged, e.g. the empty day
  // stays empty.
  if (day.size() != 8 || DayNumber(day) == 0) return std::string(day);
  return std::string(day.substr(6, 2)) + "/" + std::string(day.substr(4, 2)) + "/" +
         std::string(day.substr(0, 4));
}

// "1.234.567-8"? The IM as the user typed it is not known: its digits, as the header has them.
std::string ImText(const std::string& im) {
  // Returns the IM unchanged, as the eight header digits ImOfUser builds.
  return im;
}

// The set keeps days sorted and unique. Each is shown as "dd/mm", the first five characters of
// DayText. With 12 days, ten are listed and then " e outros 2". With exactly 10, no suffix is
// added, because the check runs only when an eleventh day comes.
std::string JoinDays(const std::set<std::string>& days) {
  std::string text;
  std::size_t shown = 0;
  for (const std::string& day : days) {
    if (shown == 10) {
      text += " e outros " + std::to_string(days.size() - shown);
      break;
    }
    if (!text.empty()) text += ", ";
    text += DayText(day).substr(0, 5);
    ++shown;
  }
  return text;
}

// What a first reading of the COTEPE file tells: each user's days, and the number the printer
// states.
struct UserDays {
  // Earliest and latest issue dates of one user, compared as text. This matches date order for the
  // 8-digit form.
  std::string first, last;
};

// Result of the first pass: days per user number, the first sequence number the conversion
// reported, and the period the conversion found.
struct Prescan {
  std::map<int, UserDays> users;
  int sequenceNumber = 0;
  std::string periodStart, periodEnd;
};

// Converts the whole file in memory with a route that sends every line elsewhere. Nothing goes
// into a batch; the route serves only to see each line's user and issue date. The printer-number
// callback keeps the first sequence it sees and returns it unchanged. anyIm is needed only because
// the conversion takes an IM. The bytes produced go into `ignored`.
Prescan ReadUsers(const BatchesRequest& request, const std::string& anyIm) {
  Prescan scan;
  ConversionOptions options = request.options;
  // Only Write consults the abandon callback, once all planning is done, so the conversions here
  // and in Plan run without it.
  options.abandonBeforeCommit = nullptr;
  options.route = [&](const RpsLineMade& line) {
    UserDays& days = scan.users[line.user];
    const std::string day(line.issueDate);
    if (days.first.empty() || day < days.first) days.first = day;
    if (days.last.empty() || day > days.last) days.last = day;
    return LineRoute::kElsewhere;
  };
  options.printerNumber = [&](std::string_view, int sequence) {
    if (scan.sequenceNumber == 0) scan.sequenceNumber = sequence;
    return sequence;
  };
  std::vector<std::string> ignored;
  const ConversionOutcome outcome =
      ConvertCotepeFileToMemory(request.cotepePath, request.rpsPath, anyIm, options, ignored);
  scan.periodStart = outcome.periodStart;
  scan.periodEnd = outcome.periodEnd;
  return scan;
}

// One file to be written, with its bytes.
struct PlannedFile {
  std::string path;
  std::string bytes;
};

// What one IM's batches hold.
struct ImPlan {
  std::string im;
  std::set<int> users;
  std::string firstDay, lastDay;
  std::optional<RpsRegister> reg;
  std::optional<ProviderRegime> regime;
  bool regimeSaid = false;  // by the option or an answer, not only kept
  // Number written into this IM's RPS series. It is the scanned sequence number unless the
  // register assigns another.
  int printerNumber = 0;
  // True when the register lists no printer with this serial yet; Commit then assigns it the
  // number.
  bool newPrinter = false;
  // Earlier batches of unknown fate this run supposes unsent, to see whether it writes them
  // again unchanged.
  std::vector<RegisteredBatch> unanswered;

  std::string emissionPath;
  ConversionOutcome emission;
  std::vector<std::string> emissionFiles;
  std::vector<std::string> emissionLines;  // for the register
  std::vector<std::string> reissueLines, cancelLines;
  ConversionOutcome reissue, cancel;
  std::vector<std::string> reissueFiles, cancelFiles;
  // Counts of lines Route left out: identical to a line already sent, and already cancelled in an
  // earlier cancellation file.
  std::int64_t alreadySent = 0, cancelledBefore = 0;
  std::set<int> sentBatches;
  std::int64_t barredLines = 0;
  std::set<std::string> barredDays;
  std::optional<RegimeBar> bar;
  // The earlier batch that this run writes again, unchanged, when it does.
  std::optional<RegisteredBatch> same;
  // Nothing new for the emission batch, and something else was written or left out: no empty
  // batch is written then.
  bool noEmission = false;
};

bool SentAnswerFor(const RegisterChoices& choices, const ImPlan& plan, const RegisteredBatch& batch,
                   bool& sent) {
  for (const auto& [name, said] : choices.batchesSent) {
    const std::string base = name.substr(name.find_last_of("/\\") + 1);
    if (name == "todos" || base == batch.Name() || name == std::to_string(batch.id) ||
        name == plan.im + ":" + std::to_string(batch.id)) {
      sent = said;
      return true;
    }
  }
  return false;
}

std::string BatchText(const RegisteredBatch& batch) {
  return "o lote " + std::to_string(batch.id) + " (" + batch.Name() + ", de " +
         DayText(batch.periodStart) + " a " + DayText(batch.periodEnd) + ", gravado em " +
         batch.writtenAt + ")";
}

std::string SentQuestion(const ImPlan& plan, const RegisteredBatch& batch) {
  return "O período escolhido cobre dias já gravados em " + BatchText(batch) + " da IM " +
         ImText(plan.im) +
         ".\r\nEsse lote foi enviado à prefeitura e aceito?\r\n\"Sim\": só as RPS novas vão no "
         "lote novo.\r\n\"Não\": as RPS dele vão de novo, e ele fica marcado como não enviado.";
}

std::string RegimeQuestion(const std::string& im) {
  return "Qual é o regime do prestador da IM " + ImText(im) +
         "?\r\nDo Simples Nacional (ME/EPP), os serviços a partir de 01/11/2026 e, de um MEI, os "
         "a partir de 01/09/2023 não vão no arquivo de lote: são emitidos como NFS-e de padrão "
         "nacional (Emissor Nacional). A resposta fica guardada para essa IM.";
}

// Writes a set of files, all or none, with the register's records: the files' bytes first, then
// the records, then the files in place, then the word that they are.
class FileSet {
 public:
  void Add(const PlannedFile& file) {
    writers_.push_back(std::make_unique<WholeFileWriter>(file.path));
    writers_.back()->Write(file.bytes);
    paths_.push_back(file.path);
  }
  void CommitAll() {
    for (const auto& writer : writers_) writer->Commit();
  }
  const std::vector<std::string>& Paths() const { return paths_; }

 private:
  std::vector<std::unique_ptr<WholeFileWriter>> writers_;
  std::vector<std::string> paths_;
};

// Counts are always summed, but findings are appended only while the total holds fewer than
// kKeptFindings, so later parts may lose theirs.
void AddCheck(RpsCheckReport& total, const RpsCheckReport& part) {
  total.errors += part.errors;
  total.alerts += part.alerts;
  total.notChecked += part.notChecked;
  for (const RpsFinding& finding : part.findings) {
    if (total.findings.size() >= RpsCheckReport::kKeptFindings) break;
    total.findings.push_back(finding);
  }
}

// Single use: it keeps a reference to the request, which must outlive it, and Write is meant to
// run once.
class RunBatches {
 public:
  RunBatches(const BatchesRequest& request, RunQuestions& questions)
      : request_(request), questions_(questions) {}

  // Each stage that can stop returns the outcome as Stop left it, before any batch file is
  // written.
  BatchesOutcome Write() {
    if (!GroupByIm()) return outcome_;
    for (ImPlan& plan : plans_) {
      if (!Prepare(plan)) return outcome_;
    }
    for (ImPlan& plan : plans_) Plan(plan);
    if (!SettleUnanswered()) return outcome_;
    // Abandoning here writes and records no batch. Register changes already made by Prepare
    // (regime, sent marks, supposed unsent batches) stay as made.
    if (request_.options.abandonBeforeCommit && request_.options.abandonBeforeCommit()) {
      outcome_.end = BatchesOutcome::End::kAbandoned;
      return outcome_;
    }
    Commit();
    Tell();
    return outcome_;
  }

 private:
  // Returns false so callers can write `return Stop(...)`.
  bool Stop(std::string why) {
    outcome_.end = BatchesOutcome::End::kStopped;
    outcome_.refusal = std::move(why);
    return false;
  }

  // An unknown user, or an IM that ImForHeader finds a problem with, gives the empty text.
  // Otherwise the digits are left-padded with zeros to 8, e.g. "12345" becomes "00012345".
  std::string ImOfUser(int user) const {
    const auto it = request_.userIms.find(user);
    if (it == request_.userIms.end()) return {};
    const ImField field = ImForHeader(it->second);
    return field.problem == ImProblem::kNone
               ? std::string(8 - field.digits.size(), '0') + field.digits
               : std::string();
  }

  // Every user found in the file must have a valid IM, or the run stops before anything is
  // written. Users of the same IM share one plan, whose days span all of them. Plans are ordered
  // by first day.
  bool GroupByIm() {
    std::string anyIm;
    for (const auto& [user, im] : request_.userIms) {
      // Takes the first user whose IM is valid; the empty result lets later users try.
      if (anyIm.empty()) anyIm = ImOfUser(user);
    }
    if (anyIm.empty()) anyIm = "00000001";  // only to read: nothing is written under it
    scan_ = ReadUsers(request_, anyIm);
    for (const auto& [user, days] : scan_.users) {
      const std::string im = ImOfUser(user);
      if (im.empty()) {
        return Stop("Os cupons de " + DayText(days.first) + " a " + DayText(days.last) +
                    " foram emitidos pelo usuário " + std::to_string(user) + " da impressora " +
                    request_.serial +
                    ", que não tem inscrição municipal (IM) válida na memória fiscal. Cada "
                    "arquivo de lote é de uma só IM: sem ela, nenhum arquivo foi gravado. "
                    "Confira o cadastro dos usuários da impressora.");
      }
      auto plan =
          std::find_if(plans_.begin(), plans_.end(), [&](const ImPlan& p) { return p.im == im; });
      if (plan == plans_.end()) {
        plans_.emplace_back();
        plan = plans_.end() - 1;
        plan->im = im;
      }
      plan->users.insert(user);
      if (plan->firstDay.empty() || days.first < plan->firstDay) plan->firstDay = days.first;
      if (plan->lastDay.empty() || days.last > plan->lastDay) plan->lastDay = days.last;
    }
    // A period without service items still has its batch, under the current user's IM.
    if (plans_.empty()) {
      plans_.emplace_back();
      plans_.back().im = anyIm;
    }
    std::sort(plans_.begin(), plans_.end(),
              [](const ImPlan& a, const ImPlan& b) { return a.firstDay < b.firstDay; });
    for (ImPlan& plan : plans_) {
      // A single IM keeps the requested name. Several IMs get names like RPS_<serial>_IM<im>_...,
      // from PathForIm.
      plan.emissionPath = plans_.size() == 1
                              ? request_.rpsPath
                              : PathForIm(request_.rpsPath, request_.serial, plan.im);
      outcome_.ims.push_back(plan.im);
    }
    return true;
  }

  // The register, the regime and the printer's number of an IM, and what the user says of the
  // earlier batches that the period meets.
  bool Prepare(ImPlan& plan) {
    const RegisterChoices& choices = request_.choices;
    if (!choices.folder.empty()) plan.reg.emplace(RpsRegister::Open(choices.folder, plan.im));
    plan.regime = choices.regime;
    plan.regimeSaid = choices.regime.has_value();
    if (!plan.regime && plan.reg) plan.regime = plan.reg->GetRegime();
    if (!plan.regime) {
      plan.regime = questions_.AskRegime(plan.im, RegimeQuestion(plan.im));
      plan.regimeSaid = plan.regime.has_value();
    }
    if (plan.regime) plan.bar = BarOfRegime(*plan.regime);
    if (plan.reg && plan.regime && plan.regimeSaid) plan.reg->SetRegime(*plan.regime);

    plan.printerNumber = scan_.sequenceNumber;
    if (plan.reg) {
      plan.newPrinter =
          std::none_of(plan.reg->Printers().begin(), plan.reg->Printers().end(),
                       [&](const RegisteredPrinter& p) { return p.serial == request_.serial; });
      // The register may give a number other than the one the printer states; TellIm explains the
      // difference.
      plan.printerNumber = plan.reg->NumberFor(request_.serial, scan_.sequenceNumber);
    }
    if (!plan.reg) return true;
    // Uses the period the conversion found, and falls back to this IM's days when the scan found
    // none.
    for (const RegisteredBatch* batch : plan.reg->BatchesCovering(
             request_.serial, scan_.periodStart.empty() ? plan.firstDay : scan_.periodStart,
             scan_.periodEnd.empty() ? plan.lastDay : scan_.periodEnd)) {
      if (batch->sent != BatchSent::kUnknown) continue;
      bool sent = false;
      if (!SentAnswerFor(choices, plan, *batch, sent)) {
        const std::optional<bool> answer =
            questions_.AskBatchSent(BatchOfIm{plan.im, *batch}, SentQuestion(plan, *batch));
        if (!answer) {
          plan.unanswered.push_back(*batch);
          continue;
        }
        sent = *answer;
      }
      plan.reg->MarkSent(batch->id, sent ? BatchSent::kSent : BatchSent::kNotSent);
    }
    std::vector<int> ids;
    for (const RegisteredBatch& batch : plan.unanswered) ids.push_back(batch.id);
    plan.reg->SupposeNotSent(ids);
    return true;
  }

  // Decides where one converted line goes and counts what it leaves out. Lines of other IMs' users
  // go elsewhere. The one fallback plan with no users takes every line. Lines on or after the
  // regime's bar day go elsewhere. A cancelled line whose register entry is taxed ('T') becomes a
  // cancellation line. A line not in the register joins the emission. An identical line already
  // sent is left out. A changed one goes to the reissue batch.
  LineRoute Route(ImPlan& plan, const RpsLineMade& made) {
    if (plan.users.count(made.user) == 0 && !(plan.users.empty() && plans_.size() == 1))
      return LineRoute::kElsewhere;
    // Cancelled lines past the bar are routed away without being counted as barred.
    if (plan.bar && DayNumber(made.issueDate) >= plan.bar->firstDay) {
      if (!made.cancelled) {
        ++plan.barredLines;
        plan.barredDays.insert(std::string(made.issueDate));
      }
      return LineRoute::kElsewhere;
    }
    const std::optional<RpsRegister::Entry> entry =
        plan.reg ? plan.reg->Find(KeyOf(made.line)) : std::nullopt;
    if (made.cancelled) {
      // Sent as taxed, it became a note: only the cancellation function undoes it.
      if (entry && entry->situation == 'T') {
        std::string line = plan.reg->LineOf(KeyOf(made.line));
        // The cancellation line is the registered line with its situation set to 'C'. A registered
        // line of 31 characters or fewer is kept unchanged.
        if (line.size() > kSituationPos) line[kSituationPos] = 'C';
        plan.cancelLines.push_back(std::move(line));
      }
      return LineRoute::kLeftOut;
    }
    if (!entry) {
      plan.emissionLines.emplace_back(made.line);
      return LineRoute::kBatch;
    }
    if (entry->situation != 'T') {
      ++plan.cancelledBefore;
      return LineRoute::kLeftOut;
    }
    // Same key and same hash of the whole line means the RPS went before exactly as it is now.
    if (entry->lineHash == RpsRegister::HashOfLine(made.line)) {
      ++plan.alreadySent;
      plan.sentBatches.insert(entry->batch);
      return LineRoute::kLeftOut;
    }
    plan.reissueLines.emplace_back(made.line);
    return LineRoute::kLeftOut;
  }

  // Runs the second conversion for this IM, during which Route fills the reissue and cancellation
  // lines, so `side` must follow it. Those side batches take the emission's period and its name
  // plus a suffix. Every RPS of the IM is written under plan.printerNumber, whatever sequence the
  // file states.
  void Plan(ImPlan& plan) {
    ConversionOptions options = request_.options;
    options.abandonBeforeCommit = nullptr;
    options.route = [&](const RpsLineMade& made) { return Route(plan, made); };
    options.printerNumber = [&](std::string_view, int) { return plan.printerNumber; };
    plan.emission = ConvertCotepeFileToMemory(request_.cotepePath, plan.emissionPath, plan.im,
                                              options, plan.emissionFiles);
    const auto side = [&](std::vector<std::string>& lines, std::string_view suffix,
                          ConversionOutcome& out, std::vector<std::string>& files) {
      if (lines.empty()) return;
      out = RpsBatchOfLines(lines, PathWithFunction(plan.emissionPath, suffix), plan.im,
                            plan.emission.periodStart, plan.emission.periodEnd, options, files);
    };
    side(plan.reissueLines, kReissueSuffix, plan.reissue, plan.reissueFiles);
    side(plan.cancelLines, kCancellationSuffix, plan.cancel, plan.cancelFiles);
    // Lines of other IMs do not count here, and neither do cancelled lines past the bar.
    const bool wentElsewhere = plan.alreadySent + plan.cancelledBefore + plan.barredLines > 0 ||
                               !plan.reissueLines.empty() || !plan.cancelLines.empty();
    // E.g. zero detail lines with 3 RPS already sent: no emission batch, and emptyBatchOmitted
    // stays false. Zero detail lines and nothing routed away: no batch only under omitEmptyBatch,
    // and then emptyBatchOmitted is true.
    plan.noEmission =
        plan.emission.detailLines == 0 && (wentElsewhere || request_.options.omitEmptyBatch);
    // A period without a single service: no file to send, and none to pick by mistake.
    plan.emission.emptyBatchOmitted = plan.noEmission && !wentElsewhere;
    if (plan.noEmission) {
      plan.emissionFiles.clear();
      plan.emission.files.clear();
    }
  }

  // Whether the run writes an earlier batch of unknown fate again, exactly as it was (the same
  // names and bytes, in whatever folder): then it is that batch, and nothing needs asking. Any
  // other overlap with such a batch stops the run.
  bool SettleUnanswered() {
    for (ImPlan& plan : plans_) {
      if (plan.unanswered.empty()) continue;
      if (plan.unanswered.size() == 1 && plan.reissueLines.empty() && plan.cancelLines.empty() &&
          SameFiles(plan.unanswered[0], plan)) {
        plan.same = plan.unanswered[0];
        continue;
      }
      std::string names;
      for (const RegisteredBatch& batch : plan.unanswered) names += "\r\n  " + BatchText(batch);
      return Stop("O período de " + DayText(scan_.periodStart) + " a " + DayText(scan_.periodEnd) +
                  " cobre dias de lotes já gravados da IM " + ImText(plan.im) +
                  ", e não se sabe se foram enviados à prefeitura:" + names +
                  "\r\nNenhum arquivo foi gravado. Diga de cada lote se foi enviado e aceito "
                  "(--sent LOTE: só as RPS novas saem) ou não (--not-sent LOTE: as RPS dele saem "
                  "de novo), com o nome do arquivo ou o número do lote; \"vizod-cli batches\" "
                  "lista os lotes.");
    }
    return true;
  }

  // Compares the earlier emission batch with the planned one index by index: same file count, base
  // names, sizes and CRCs. The folders may differ.
  static bool SameFiles(const RegisteredBatch& batch, const ImPlan& plan) {
    if (batch.kind != BatchKind::kEmission || batch.files.size() != plan.emissionFiles.size())
      return false;
    for (std::size_t i = 0; i < batch.files.size(); ++i) {
      const RegisteredFile& file = batch.files[i];
      const std::string& bytes = plan.emissionFiles[i];
      if (BaseName(file.path) != BaseName(plan.emission.files[i].path) ||
          file.size != bytes.size() || file.crc != RpsRegister::CrcOf(bytes))
        return false;
    }
    return true;
  }

  // Points into plans_, which no longer grows after GroupByIm, so the pointer stays valid through
  // Commit.
  struct Recorded {
    ImPlan* plan;
    int id;
  };

  // Pairs conversion.files[i].path with the bytes files[i], so both vectors must list the same
  // files in the same order.
  NewBatch BatchOf(BatchKind kind, const ConversionOutcome& conversion,
                   const std::vector<std::string>& files, std::vector<std::string> lines) {
    NewBatch batch;
    batch.kind = kind;
    batch.serial = request_.serial;
    batch.periodStart = conversion.periodStart;
    batch.periodEnd = conversion.periodEnd;
    for (std::size_t i = 0; i < files.size(); ++i)
      batch.files.emplace_back(conversion.files[i].path, files[i]);
    batch.lines = std::move(lines);
    return batch;
  }

  // Order matters for recovery: all bytes are staged first, then printers are assigned and batches
  // recorded, then files go in place, then each record is confirmed. A batch written again
  // unchanged (plan.same) has its files rewritten but is not recorded a second time.
  void Commit() {
    FileSet set;
    const auto add = [&](const ConversionOutcome& conversion,
                         const std::vector<std::string>& files) {
      for (std::size_t i = 0; i < files.size(); ++i)
        set.Add(PlannedFile{conversion.files[i].path, files[i]});
    };
    for (const ImPlan& plan : plans_) {
      add(plan.emission, plan.emissionFiles);
      add(plan.reissue, plan.reissueFiles);
      add(plan.cancel, plan.cancelFiles);
    }
    // The records go once every file's bytes are safe in its temporary file, before any file is
    // in place: a crash after this is settled from the files at the next opening.
    std::vector<Recorded> recorded;
    Step(BatchesRequest::Step::kFilesMade);
    for (ImPlan& plan : plans_) {
      if (!plan.reg) continue;
      if (plan.newPrinter)
        plan.reg->AssignPrinter(request_.serial, plan.printerNumber, scan_.sequenceNumber);
      if (!plan.same && !plan.noEmission) {
        recorded.push_back(
            {&plan, plan.reg->RecordBatch(BatchOf(BatchKind::kEmission, plan.emission,
                                                  plan.emissionFiles, plan.emissionLines))});
      }
      if (!plan.reissueFiles.empty()) {
        recorded.push_back(
            {&plan, plan.reg->RecordBatch(BatchOf(BatchKind::kReissue, plan.reissue,
                                                  plan.reissueFiles, plan.reissueLines))});
      }
      if (!plan.cancelFiles.empty()) {
        recorded.push_back(
            {&plan, plan.reg->RecordBatch(BatchOf(BatchKind::kCancellation, plan.cancel,
                                                  plan.cancelFiles, plan.cancelLines))});
      }
    }
    Step(BatchesRequest::Step::kRecorded);
    set.CommitAll();
    Step(BatchesRequest::Step::kInPlace);
    // Confirmation follows CommitAll, so a record is confirmed only once its files are in place.
    for (const Recorded& r : recorded) r.plan->reg->ConfirmOnDisk(r.id);
    // A run that wrote no emission batch leaves the earlier one of the same name alone.
    for (const ImPlan& plan : plans_) {
      // Paths just written are passed so that only files beyond them under this emission name are
      // removed.
      if (!plan.noEmission) RemoveLeftoversOfAnEarlierSplit(plan.emissionPath, set.Paths());
    }
  }

  // Lets tests stop the commit between stages and see what a crash would leave.
  void Step(BatchesRequest::Step step) const {
    if (request_.atStep) request_.atStep(step);
  }

  // Sums the emission counts of all IMs. Files and check reports come from emission, reissue and
  // cancellation alike, skipping any part not written unless its batch was omitted as empty. The
  // period is that of the first plan with a period.
  void Merge() {
    ConversionOutcome& all = outcome_.conversion;
    for (const ImPlan& plan : plans_) {
      const ConversionOutcome& e = plan.emission;
      if (all.periodStart.empty()) {
        all.periodStart = e.periodStart;
        all.periodEnd = e.periodEnd;
      }
      all.detailLines += e.detailLines;
      all.servicesTotal += e.servicesTotal;
      all.rpsWithInvalidBuyer += e.rpsWithInvalidBuyer;
      all.rpsWithAlphanumericBuyer += e.rpsWithAlphanumericBuyer;
      for (const std::string& coo : e.firstCoosWithoutBuyer) {
        if (all.firstCoosWithoutBuyer.size() < ConversionOutcome::kKeptBuyerCoos)
          all.firstCoosWithoutBuyer.push_back(coo);
      }
      all.cancelled.insert(all.cancelled.end(), e.cancelled.begin(), e.cancelled.end());
      for (const ConversionOutcome* part : {&plan.emission, &plan.reissue, &plan.cancel}) {
        // Not written: nothing of it to judge, but for a period without services, which the
        // check's verdict says.
        if (part->files.empty() && !part->emptyBatchOmitted) continue;
        for (const RpsFileWritten& file : part->files) all.files.push_back(file);
        AddCheck(all.check, part->check);
      }
    }
    // Taken from the first plan alone, not summed over plans.
    all.coupons = plans_.empty() ? 0 : plans_.front().emission.coupons;
    all.emptyBatchOmitted =
        !plans_.empty() && std::all_of(plans_.begin(), plans_.end(), [](const ImPlan& plan) {
          return plan.emission.emptyBatchOmitted;
        });
  }

  // Merge must come first, since the completion reads outcome_.conversion. The IM list note
  // appears only when there are several IMs, with "-" for an IM without an emission file.
  void Tell() {
    Merge();
    std::vector<std::string>& notes = outcome_.notes;
    if (plans_.size() > 1) {
      std::string text = "O período tem " + std::to_string(plans_.size()) +
                         " contribuintes (inscrições municipais), e cada arquivo de lote é de um "
                         "só:";
      for (const ImPlan& plan : plans_) {
        text += "\r\n  IM " + ImText(plan.im) + ", cupons de " + DayText(plan.firstDay) + " a " +
                DayText(plan.lastDay) + ": " +
                (plan.emission.files.empty() ? std::string("-") : plan.emission.files.front().path);
      }
      notes.push_back(text);
    }
    for (const ImPlan& plan : plans_) TellIm(plan, notes);
  }

  // The "(IM ...)" mark is added only when there are several IMs.
  void TellIm(const ImPlan& plan, std::vector<std::string>& notes) const {
    const std::string ofIm = plans_.size() > 1 ? " (IM " + ImText(plan.im) + ")" : "";
    // The note pads a number below 10 with a zero, e.g. 3 is shown as "03".
    if (plan.newPrinter && plan.printerNumber != scan_.sequenceNumber) {
      notes.push_back("A impressora " + request_.serial + " recebeu o número " +
                      std::to_string(plan.printerNumber) + " na loja" + ofIm + ", pois o número " +
                      std::to_string(scan_.sequenceNumber) +
                      ", que ela informa, já é de outra impressora da mesma IM: as séries das "
                      "RPS dela começam por " +
                      (plan.printerNumber < 10 ? "0" : "") + std::to_string(plan.printerNumber) +
                      ", e as RPS das duas nunca se confundem. O número fica guardado para ela.");
    }
    if (plan.same) {
      notes.push_back("Os arquivos são os mesmos de " + BatchText(*plan.same) +
                      ", gravados de novo: se aquele lote já foi enviado, não envie estes.");
    }
    if (plan.alreadySent > 0) {
      std::string batches;
      // sentBatches is only filled from register entries, so plan.reg is present whenever
      // alreadySent is above zero.
      for (const int id : plan.sentBatches) {
        if (!batches.empty()) batches += ", ";
        batches += plan.reg->Batch(id)->Name();
      }
      notes.push_back(std::to_string(plan.alreadySent) + " RPS" + ofIm +
                      " já foram enviadas, iguais, em lotes anteriores (" + batches +
                      ") e ficaram fora do lote.");
    }
    if (plan.cancelledBefore > 0) {
      notes.push_back(std::to_string(plan.cancelledBefore) + " RPS" + ofIm +
                      " já foram canceladas num arquivo de cancelamento anterior e ficaram fora "
                      "do lote.");
    }
    if (!plan.reissue.files.empty()) {
      notes.push_back("Arquivo de reemissão: " + plan.reissue.files.front().path + " (" +
                      std::to_string(plan.reissueLines.size()) +
                      " RPS já enviadas cujos dados mudaram). Envie-o pela função de reemissão "
                      "da prefeitura: enviá-lo cancela as notas emitidas antes para essas RPS e "
                      "emite notas novas no lugar delas.");
    }
    if (!plan.cancel.files.empty()) {
      notes.push_back("Arquivo de cancelamento: " + plan.cancel.files.front().path + " (" +
                      std::to_string(plan.cancelLines.size()) +
                      " RPS enviadas antes e agora canceladas no ECF). Envie-o pela função de "
                      "cancelamento da prefeitura: enviá-lo cancela as notas dessas RPS.");
    }
    if (plan.barredLines > 0) {
      notes.push_back(
          std::to_string(plan.barredLines) + " RPS" + ofIm + " de " +
          std::to_string(plan.barredDays.size()) + " dias a partir de " + BarDayText(*plan.bar) +
          " (" + JoinDays(plan.barredDays) + ") não foram para o lote: um prestador " +
          (plan.regime == ProviderRegime::kMei ? "MEI" : "do Simples Nacional (ME/EPP)") +
          " emite os serviços desde essa data como NFS-e de padrão nacional, no "
          "Emissor Nacional (" +
          plan.bar->source + ").");
    }
    // A run with a register is one that could have been told the regime.
    if (!plan.regime && plan.reg) WarnOfRegimes(plan, notes);
  }

  // Without a regime the batch is written as for another regime; a Simples or MEI provider must
  // not send what the rules bar.
  void WarnOfRegimes(const ImPlan& plan, std::vector<std::string>& notes) const {
    std::string cases;
    for (const ProviderRegime regime : {ProviderRegime::kSimples, ProviderRegime::kMei}) {
      const std::optional<RegimeBar> bar = BarOfRegime(regime);
      if (!bar || plan.lastDay.empty() || DayNumber(plan.lastDay) < bar->firstDay) continue;
      cases += std::string(cases.empty() ? " Se ele for " : "; se for ") +
               (regime == ProviderRegime::kMei ? "MEI" : "do Simples Nacional (ME/EPP)") +
               ", não envie este arquivo: os serviços desde " + BarDayText(*bar) +
               " são emitidos como NFS-e de padrão nacional, no Emissor Nacional (" + bar->source +
               ")";
    }
    if (cases.empty()) return;
    notes.push_back(
        "Atenção: o arquivo foi gravado como para um prestador de outro regime, pois o "
        "regime do prestador" +
        std::string(plans_.size() > 1 ? " da IM " + ImText(plan.im) : "") + " não foi informado." +
        cases + ". Informe o regime (--regime simples, mei ou outro).");
  }

  const BatchesRequest& request_;
  RunQuestions& questions_;
  Prescan scan_;
  std::vector<ImPlan> plans_;
  BatchesOutcome outcome_;
};

}  // namespace

// Inserts "IM<im>_" after the last "RPS_<serial>_". E.g. RPS_X1_20261101.txt with IM 00012345
// becomes RPS_X1_IM00012345_20261101.txt. Without that mark, "_IM<im>" goes before the extension.
std::string PathForIm(const std::string& rpsPath, const std::string& serial,
                      const std::string& im) {
  const std::string mark = "RPS_" + serial + "_";
  const std::size_t at = rpsPath.rfind(mark);
  if (at == std::string::npos) return PathWithFunction(rpsPath, "_IM" + im);
  return rpsPath.substr(0, at + mark.size()) + "IM" + im + "_" + rpsPath.substr(at + mark.size());
}

// Inserts the suffix before the file name's last dot; a dot in a folder name is ignored. E.g.
// "a.b/lote" with "_X" gives "a.b/lote_X", and "lote.txt" gives "lote_X.txt".
std::string PathWithFunction(const std::string& rpsPath, std::string_view suffix) {
  const std::size_t nameStart = rpsPath.find_last_of("/\\") + 1;
  std::size_t dot = rpsPath.rfind('.');
  if (dot == std::string::npos || dot < nameStart) dot = rpsPath.size();
  return rpsPath.substr(0, dot) + std::string(suffix) + rpsPath.substr(dot);
}

// A fresh RunBatches per call, so no plan or register state carries over between runs.
BatchesOutcome WriteRunBatches(const BatchesRequest& request, RunQuestions& questions) {
  return RunBatches(request, questions).Write();
}

}  // namespace vizod
