/*
 * Drives WriteRunBatches end to end over generated COTEPE input and checks the RPS files it writes
 * and the register it keeps. Each test describes sales, which Cotepe turns into records, and
 * passes them to the fixture's Run. Run writes the input to a temporary folder and fills a
 * BatchesRequest with a fixed today, the fixture's register choices and its step hook. Answers
 * stands in for the user, returning preset replies and counting how often it is asked. Successive
 * Run calls in one test share the register folder in choices_, so later runs see the batches
 * earlier ones recorded.
 */
#include "run/run_batches.h"

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "register/rps_register.h"
#include "tests/convert/cotepe_records.h"
#include "tests/support/files.h"

namespace vizod {
namespace {

namespace fs = std::filesystem;

// One sale in the generated input. Its ccf also serves as the COO of both its E14 and E15 records,
// and value fills both the E14 subtotal and the E15 net total.
struct Sale {
  std::string day;  // AAAAMMDD
  std::string ccf;
  std::string value = "1000";
  std::string user = "1";
  std::string cancel = "N";  // the whole coupon
  std::string description = "SERVICO";
};

// Its serial goes into every record and into the RPS file name. Its sequence is the E01 sequence
// number, which NumberFor takes along with the serial.
struct Printer {
  std::string serial = "KV0101000000000123";
  std::string sequence = "1";
};

// Emits records in a fixed order: the E01 header for start to end, then every sale's E14, then
// every sale's E15.
std::string Cotepe(const Printer& printer, const std::string& start, const std::string& end,
                   const std::vector<Sale>& sales) {
  std::vector<std::string> records = {test::E01({.serial = printer.serial,
                                                 .sequenceNumber = printer.sequence,
                                                 .initialDate = start,
                                                 .finalDate = end})};
  for (const Sale& s : sales) {
    records.push_back(test::E14({.serial = printer.serial,
                                 .user = s.user,
                                 .ccf = s.ccf,
                                 .coo = s.ccf,
                                 .issueDate = s.day,
                                 .subtotal = s.value,
                                 .cancel = s.cancel}));
  }
  for (const Sale& s : sales) {
    records.push_back(test::E15({.serial = printer.serial,
                                 .coo = s.ccf,
                                 .ccf = s.ccf,
                                 .description = s.description,
                                 .netTotal = s.value}));
  }
  return test::Lines(records);
}

// Scripted RunQuestions. Each question returns its preset optional, with nullopt meaning no
// answer, and bumps a counter so tests can check whether and how often the run asked.
class Answers : public RunQuestions {
 public:
  // Left empty, an overlap with an earlier batch ends the run as kStopped, as the first test
  // shows.
  std::optional<bool> sent;
  std::optional<ProviderRegime> regime;
  int sentAsked = 0, regimeAsked = 0;

  std::optional<ProviderRegime> AskRegime(const std::string&, const std::string&) override {
    ++regimeAsked;
    return regime;
  }
  std::optional<bool> AskBatchSent(const BatchOfIm&, const std::string&) override {
    ++sentAsked;
    return sent;
  }
};

class RunBatchesTest : public ::testing::Test {
 protected:
  // One run over the sales given, as the generation run makes it.
  BatchesOutcome Run(const std::vector<Sale>& sales, const std::string& start,
                     const std::string& end, Answers& answers, const Printer& printer = {},
                     std::map<int, std::string> ims = {{1, "4789123"}}) {
    // The input is rewritten to the same TDM.TXT on every call, so each Run sees only the sales
    // passed to it.
    test::WriteFile(scratch_.Path("TDM.TXT"), Cotepe(printer, start, end, sales));
    BatchesRequest request;
    request.cotepePath = scratch_.Path("TDM.TXT");
    // The name joins serial, start and end, for example
    // RPS_KV0101000000000123_20261101_20261130.TXT. With several IMs the files written carry an
    // extra _IM part, as the IM test checks.
    request.rpsPath = Out("RPS_" + printer.serial + "_" + start + "_" + end + ".TXT");
    request.serial = printer.serial;
    request.userIms = std::move(ims);
    // Pinned so that results depending on the day of the run stay fixed.
    request.options.today = std::chrono::year_month_day{std::chrono::year{2026} / 12 / 10};
    // choices_ and atStep_ are copied at call time, so a test can change them between runs.
    request.choices = choices_;
    request.atStep = atStep_;
    return WriteRunBatches(request, answers);
  }
  std::string Out(const std::string& name) const { return (out_ / name).string(); }
  // Splits the output on CRLF and keeps only lines starting with '3', the detail records. Each
  // line, the last included, is taken to end in CRLF.
  std::vector<std::string> DetailLines(const std::string& name) const {
    std::vector<std::string> lines;
    const std::string text = test::ReadFile(Out(name));
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = text.find("\r\n", at);
      if (text[at] == '3') lines.push_back(text.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }
  static std::vector<std::string> Days(const std::vector<std::string>& lines) {
    std::vector<std::string> days;
    // Columns 23 to 30 of a detail line hold its day as AAAAMMDD, for example "20261105" for the
    // first sale.
    for (const std::string& line : lines) days.push_back(line.substr(23, 8));
    return days;
  }
  // Reads the register under the zero-padded IM: the default "4789123" given to Run is stored as
  // "04789123".
  RpsRegister Register(const std::string& im = "04789123") const {
    return RpsRegister::Read(choices_.folder, im);
  }

  test::TempFolder scratch_;
  // Runs after scratch_ is built, because members initialise in declaration order, and creates the
  // out folder inside it.
  fs::path out_ = [this] {
    fs::create_directory(scratch_.path() / "out");
    return scratch_.path() / "out";
  }();
  // Every test starts with register folder "registro" and a set regime, so the regime question is
  // not asked unless a test clears it.
  RegisterChoices choices_{
      .folder = scratch_.Path("registro"), .regime = ProviderRegime::kOther, .batchesSent = {}};
  // Called by the run at each BatchesRequest::Step; set only in the kill test.
  std::function<void(BatchesRequest::Step)> atStep_;
};

// The two lists differ by the 25th (CCF 3), so a month run overlaps a run over days 1 to 20.
const std::vector<Sale> kFirstDays = {{"20261105", "1"}, {"20261115", "2"}};
const std::vector<Sale> kWholeMonth = {{"20261105", "1"}, {"20261115", "2"}, {"20261125", "3"}};

TEST_F(RunBatchesTest, AnOverlapSendsOnlyWhatWasNotSentOrAgainWhenItWasNot) {
  Answers none;
  // Empty answers are enough for a first batch, which writes both days.
  ASSERT_EQ(Run(kFirstDays, "20261101", "20261120", none).end, BatchesOutcome::End::kWritten);
  EXPECT_EQ(Days(DetailLines("RPS_KV0101000000000123_20261101_20261120.TXT")),
            (std::vector<std::string>{"20261105", "20261115"}));

  // Nobody says whether the first batch was sent: nothing is written, and the batch is named.
  const BatchesOutcome refused = Run(kWholeMonth, "20261101", "20261130", none);
  EXPECT_EQ(refused.end, BatchesOutcome::End::kStopped);
  EXPECT_NE(refused.refusal.find("RPS_KV0101000000000123_20261101_20261120.TXT"), std::string::npos)
      << refused.refusal;
  // The refusal leaves no month file behind.
  EXPECT_FALSE(test::FileExists(Out("RPS_KV0101000000000123_20261101_20261130.TXT")));

  Answers yes;
  yes.sent = true;
  // Confirming batch 1 was sent leaves only the 25th, the sale it did not cover, for the new file.
  ASSERT_EQ(Run(kWholeMonth, "20261101", "20261130", yes).end, BatchesOutcome::End::kWritten);
  EXPECT_EQ(yes.sentAsked, 1);
  EXPECT_EQ(Days(DetailLines("RPS_KV0101000000000123_20261101_20261130.TXT")),
            (std::vector<std::string>{"20261125"}));
  EXPECT_EQ(Register().Batch(1)->sent, BatchSent::kSent);

  // The month's batch was not sent after all: it goes again whole, and the register says so.
  Answers no;
  no.sent = false;
  // This run overlaps both earlier batches, yet only one question is asked. Saying no marks batch
  // 2 not sent and writes its day again.
  ASSERT_EQ(Run(kWholeMonth, "20261101", "20261130", no).end, BatchesOutcome::End::kWritten);
  EXPECT_EQ(no.sentAsked, 1);  // the first batch's fate is known now
  EXPECT_EQ(Days(DetailLines("RPS_KV0101000000000123_20261101_20261130.TXT")),
            (std::vector<std::string>{"20261125"}));
  EXPECT_EQ(Register().Batch(2)->sent, BatchSent::kNotSent);
}

TEST_F(RunBatchesTest, SayingNoSendsTheEarlierBatchesRpsAgain) {
  Answers none, no;
  no.sent = false;
  ASSERT_EQ(Run(kFirstDays, "20261101", "20261120", none).end, BatchesOutcome::End::kWritten);
  ASSERT_EQ(Run(kWholeMonth, "20261101", "20261130", no).end, BatchesOutcome::End::kWritten);
  // All three sales go into the month file; the 5th and 15th go again because batch 1 was not
  // sent.
  EXPECT_EQ(DetailLines("RPS_KV0101000000000123_20261101_20261130.TXT").size(), 3u);
  const RpsRegister reg = Register();
  EXPECT_EQ(reg.Batch(1)->sent, BatchSent::kNotSent);
  // Columns 6 to 22 of a detail line hold its RPS key. The first line's key now belongs to batch
  // 2.
  EXPECT_EQ(
      reg.Find(DetailLines("RPS_KV0101000000000123_20261101_20261130.TXT")[0].substr(6, 17))->batch,
      2);
}

// The same period written again, unchanged, is the same batch: no question, nothing new in the
// register.
TEST_F(RunBatchesTest, TheSameBatchWrittenAgainIsNoOverlap) {
  Answers none;
  ASSERT_EQ(Run(kWholeMonth, "20261101", "20261130", none).end, BatchesOutcome::End::kWritten);
  // Matches the recorded batch rather than overlapping it, so an empty answer still writes.
  const BatchesOutcome again = Run(kWholeMonth, "20261101", "20261130", none);
  ASSERT_EQ(again.end, BatchesOutcome::End::kWritten) << again.refusal;
  EXPECT_EQ(Register().Batches().size(), 1u);
  EXPECT_EQ(DetailLines("RPS_KV0101000000000123_20261101_20261130.TXT").size(), 3u);

  // Once it is known to be sent, the period has nothing new: no batch, and the sent one's file
  // stays as it was.
  Answers yes;
  yes.sent = true;
  // Once the batch is known sent, nothing is left to send: no files are listed and the earlier
  // output keeps its three lines.
  const BatchesOutcome sent = Run(kWholeMonth, "20261101", "20261130", yes);
  ASSERT_EQ(sent.end, BatchesOutcome::End::kWritten) << sent.refusal;
  EXPECT_TRUE(sent.conversion.files.empty());
  EXPECT_EQ(Register().Batches().size(), 1u);
  EXPECT_EQ(DetailLines("RPS_KV0101000000000123_20261101_20261130.TXT").size(), 3u);
}

TEST_F(RunBatchesTest, ChangedLinesAreReissuedAndCancelledOnesCancelled) {
  Answers yes;
  yes.sent = true;
  ASSERT_EQ(Run(kWholeMonth, "20261101", "20261130", yes).end, BatchesOutcome::End::kWritten);
  // Against the sent month batch, CCF 2's description changes, CCF 3 becomes cancelled and a new
  // sale on the 28th appears.
  std::vector<Sale> later = kWholeMonth;
  later[1].description = "SERVICO CORRIGIDO";
  later[2].cancel = "S";
  later.push_back({"20261128", "4"});
  const BatchesOutcome outcome = Run(later, "20261101", "20261130", yes);
  ASSERT_EQ(outcome.end, BatchesOutcome::End::kWritten) << outcome.refusal;
  const std::string stem = "RPS_KV0101000000000123_20261101_20261130";
  // The new sale goes in the main file, the changed one in _REEMISSAO and the cancelled one in
  // _CANCELAMENTO.
  EXPECT_EQ(Days(DetailLines(stem + ".TXT")), (std::vector<std::string>{"20261128"}));
  const std::vector<std::string> reissue = DetailLines(stem + "_REEMISSAO.TXT");
  ASSERT_EQ(reissue.size(), 1u);
  EXPECT_TRUE(reissue[0].ends_with("SERVICO CORRIGIDO"));
  const std::vector<std::string> cancel = DetailLines(stem + "_CANCELAMENTO.TXT");
  ASSERT_EQ(cancel.size(), 1u);
  // Columns 23 to 31 hold the day plus a situation letter, with C for cancelled. Columns 32 to 46
  // hold the value zero-padded to 15 digits, so 1000 becomes "000000000001000".
  EXPECT_EQ(cancel[0].substr(23, 9), "20261125C");
  EXPECT_EQ(cancel[0].substr(32, 15), "000000000001000");  // only the situation changes
  std::string words;
  for (const std::string& note : outcome.notes) words += note;
  // The joined notes must warn about cancelling notes issued earlier.
  EXPECT_NE(words.find("cancela as notas emitidas antes"), std::string::npos) << words;
}

TEST_F(RunBatchesTest, TwoPrintersOfOneImNeverShareAKey) {
  Answers none;
  // Both printers have sequence 1 and share the default IM, so the second must get another number.
  const Printer first{"KV0101000000000123", "1"}, second{"KV0101000000000999", "1"};
  ASSERT_EQ(Run(kWholeMonth, "20261101", "20261130", none, first).end,
            BatchesOutcome::End::kWritten);
  const BatchesOutcome outcome = Run(kWholeMonth, "20261101", "20261130", none, second);
  ASSERT_EQ(outcome.end, BatchesOutcome::End::kWritten) << outcome.refusal;
  const std::vector<std::string> a = DetailLines("RPS_KV0101000000000123_20261101_20261130.TXT");
  const std::vector<std::string> b = DetailLines("RPS_KV0101000000000999_20261101_20261130.TXT");
  // Columns 6 and 7 start each key with the printer's number, 01 or 02, so keys from the two
  // printers cannot collide. The loop takes both files to have as many lines.
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].substr(6, 2), "01");
    EXPECT_EQ(b[i].substr(6, 2), "02");
  }
  ASSERT_FALSE(outcome.notes.empty());
  EXPECT_NE(outcome.notes[0].find("recebeu o número 2"), std::string::npos) << outcome.notes[0];
  // The register keeps number 2 for the second serial with sequence 1.
  EXPECT_EQ(Register().NumberFor("KV0101000000000999", 1), 2);
}

TEST_F(RunBatchesTest, EachImHasItsBatchAndAUserWithoutImStopsTheRun) {
  Answers none;
  std::vector<Sale> sales = kWholeMonth;
  // Moves the third sale to user 2, who maps to a second IM.
  sales[2].user = "2";
  const BatchesOutcome outcome =
      Run(sales, "20261101", "20261130", none, {}, {{1, "4789123"}, {2, "12.345.678"}});
  ASSERT_EQ(outcome.end, BatchesOutcome::End::kWritten) << outcome.refusal;
  EXPECT_EQ(outcome.ims, (std::vector<std::string>{"04789123", "12345678"}));
  // With two IMs, each file name carries _IM and the IM.
  const std::string first = "RPS_KV0101000000000123_IM04789123_20261101_20261130.TXT";
  const std::string second = "RPS_KV0101000000000123_IM12345678_20261101_20261130.TXT";
  EXPECT_EQ(Days(DetailLines(first)), (std::vector<std::string>{"20261105", "20261115"}));
  EXPECT_EQ(Days(DetailLines(second)), (std::vector<std::string>{"20261125"}));
  // Columns 4 to 11 of the file's first line hold the IM.
  EXPECT_EQ(test::ReadFile(Out(second)).substr(4, 8), "12345678");
  EXPECT_NE(outcome.notes[0].find("2 contribuintes"), std::string::npos) << outcome.notes[0];

  // User 3 has no IM in the map, so the run stops and the refusal names that user.
  sales[2].user = "3";
  const BatchesOutcome refused =
      Run(sales, "20261101", "20261130", none, {}, {{1, "4789123"}, {2, "12345678"}});
  EXPECT_EQ(refused.end, BatchesOutcome::End::kStopped);
  EXPECT_NE(refused.refusal.find("usuário 3"), std::string::npos) << refused.refusal;
}

TEST_F(RunBatchesTest, TheRegimeAndTheDateDecideWhatGoesInTheBatch) {
  // Two October sales and one in November, over a period spanning both months, with today pinned
  // in December.
  const std::vector<Sale> sales = {{"20261025", "1"}, {"20261031", "2"}, {"20261105", "3"}};
  const std::string name = "RPS_KV0101000000000123_20261025_20261110.TXT";
  struct Case {
    std::optional<ProviderRegime> regime;
    std::vector<std::string> days;  // empty: no batch
    const char* note;
  };
  // kSimples keeps only the October days, kMei writes no file, and no regime asks once and writes
  // all three days.
  const Case cases[] = {
      {ProviderRegime::kSimples, {"20261025", "20261031"}, "CGSN nº 191/2026"},
      {ProviderRegime::kMei, {}, "359"},
      {std::nullopt, {"20261025", "20261031", "20261105"}, "não envie este arquivo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    // A register folder per case keeps a regime stored by one case from reaching the next. It is
    // named from the note's first three bytes, so "CGSN ..." gives registro-CGS, which is read
    // after the loop.
    choices_.folder = scratch_.Path("registro-" + std::string(c.note).substr(0, 3));
    choices_.regime = c.regime;
    // Removing the output first keeps an earlier case's file from passing the kMei check that none
    // exists.
    fs::remove(Out(name));
    Answers none;
    const BatchesOutcome outcome = Run(sales, "20261025", "20261110", none);
    ASSERT_EQ(outcome.end, BatchesOutcome::End::kWritten) << outcome.refusal;
    // The regime question is asked once when choices_ holds none, and not at all otherwise.
    EXPECT_EQ(none.regimeAsked, c.regime ? 0 : 1);
    if (c.days.empty()) {
      EXPECT_FALSE(test::FileExists(Out(name)));
    } else {
      EXPECT_EQ(Days(DetailLines(name)), c.days);
    }
    std::string words;
    for (const std::string& note : outcome.notes) words += note;
    EXPECT_NE(words.find(c.note), std::string::npos) << words;
  }
  // A regime said once is kept for the IM.
  EXPECT_EQ(RpsRegister::Read(scratch_.Path("registro-CGS"), "04789123").GetRegime(),
            ProviderRegime::kSimples);
}

#if !defined(_WIN32)
// The run is killed at each step of writing its batches: the register and the files on disk
// agree afterwards, whichever step it was.
TEST_F(RunBatchesTest, AKillAtAnyStepLeavesTheRegisterAndTheFilesInAgreement) {
  const std::string name = "RPS_KV0101000000000123_20261101_20261130.TXT";
  for (const BatchesRequest::Step step :
       {BatchesRequest::Step::kFilesMade, BatchesRequest::Step::kRecorded,
        BatchesRequest::Step::kInPlace}) {
    SCOPED_TRACE(static_cast<int>(step));
    // A fresh register per step, so each step is judged on its own.
    choices_.folder = scratch_.Path("registro" + std::to_string(static_cast<int>(step)));
    // Removing the output first means the file check reflects this step alone.
    fs::remove(Out(name));
    // Ends the process with status 9 at the chosen step, so nothing after that step runs.
    atStep_ = [step](BatchesRequest::Step now) {
      if (now == step) ::_exit(9);
    };
    // The run happens in a forked child so the kill ends only the child. _exit skips the child's
    // exit handlers and destructors.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      Answers none;
      // If the step is never reached, the child exits with 0 and the status check fails.
      Run(kWholeMonth, "20261101", "20261130", none);
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 9);
    // Cleared so the fixture holds no hook once the child is gone.
    atStep_ = nullptr;
    // The next opening settles what the kill left.
    const RpsRegister reg = RpsRegister::Open(choices_.folder, "04789123");
    // Of the three steps, only a kill at kInPlace leaves the file and one covering batch. The
    // three keys are kept from kRecorded on, while a kill at kFilesMade leaves none.
    const bool counts = step == BatchesRequest::Step::kInPlace;
    EXPECT_EQ(test::FileExists(Out(name)), counts);
    EXPECT_EQ(reg.BatchesCovering("KV0101000000000123", "20261101", "20261130").size(),
              counts ? 1u : 0u);
    EXPECT_EQ(reg.KeyCount(), step == BatchesRequest::Step::kFilesMade ? 0u : 3u);
  }
}
#endif

}  // namespace
}  // namespace vizod
