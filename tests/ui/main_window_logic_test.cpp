#include "ui/main_window_logic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <iterator>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/folders.h"
#include "run/run_messages.h"
#include "tests/run/run_fakes.h"
#include "tests/support/files.h"
#include "ui/settings_folder.h"
#include "ui/window_texts.h"

namespace vizod {
namespace {

using std::chrono::year_month_day;

// The window's controls as plain values, with a log of what the logic did to them.
class FakeView : public MainWindowView {
 public:
  year_month_day today = std::chrono::year(2026) / 12 / 3;
  // A period the run accepts on `today`.
  year_month_day start = std::chrono::year(2026) / 11 / 1, end = std::chrono::year(2026) / 11 / 30;
  bool automatic = false, discount = true, dumpFilesEnabled = false, saoPaulo = false;
  std::string mfPath, mfdPath;
  std::optional<std::string> answer;  // what the user chooses in the file-open dialog
  std::vector<std::string> openedIn;  // the folders the dialog opened in

  year_month_day Today() const override { return today; }
  year_month_day StartDate() const override { return start; }
  year_month_day EndDate() const override { return end; }
  bool AutomaticSelected() const override { return automatic; }
  std::string DumpPath(MemoryKind kind) const override {
    return kind == MemoryKind::kMf ? mfPath : mfdPath;
  }
  bool DiscountEnabled() const override { return discount; }
  void SetPeriod(const Period& period) override { start = period.start, end = period.end; }
  void FocusStartDate() override {}
  void ShowMode(bool shown) override { automatic = shown; }
  void EnableDumpFiles(bool enabled) override { dumpFilesEnabled = enabled; }
  void ShowSaoPauloSelected() override { saoPaulo = true; }
  std::optional<std::string> ChooseDumpFile(MemoryKind, const std::string& folder) override {
    openedIn.push_back(folder);
    return answer;
  }
  void ShowRunning(bool running) override { log.push_back(running ? "running" : "idle"); }
  void ShowStatus(const std::string& text) override { log.push_back("status: " + text); }
  void CloseWindow() override { log.push_back("closed"); }
  bool stopRun = false;  // the user's answer when a close asks whether to stop the run
  bool AskStopRunAndClose() override {
    log.push_back("asked to stop");
    return stopRun;
  }
  bool keepDumps = false;  // the user's answer when a called-off run offers its captured dumps
  bool AskKeepCapturedDumps(const std::string& text) override {
    log.push_back("asked to keep: " + text);
    return keepDumps;
  }
  std::vector<std::string> log;
  void SetDumpPath(MemoryKind kind, const std::string& path) override {
    (kind == MemoryKind::kMf ? mfPath : mfdPath) = path;
  }
  void ShowWarning(const std::string& text) override { log.push_back("warning: " + text); }
};

// A window's thread that nothing reaches: the chooser reads no file.
class UnusedWindowThread : public WindowThread {
 public:
  void Call(const std::function<void()>&) override { ADD_FAILURE() << "called"; }
  void Post(std::function<void()>) override { ADD_FAILURE() << "posted"; }
};

// The chooser given a name of no file, which it takes without reading it.
void ChooseNoFile(MainWindowLogic& logic, MemoryKind kind) {
  UnusedWindowThread thread;
  logic.ChooseDumpFile(
      kind, []() -> DeviceLibrary& { throw std::logic_error("the library was opened"); }, thread);
}

TEST(MainWindowLogic, FirstActivationReadsTheMunicipalityAndOpensInManualModeOnce) {
  for (const char* rpsIni : {"", "[CONFIG]\r\nDEFAULT=RJ\r\n"}) {
    test::TempFolder folder;
    if (*rpsIni) test::WriteFile(folder.Path("RPS.INI"), rpsIni);
    FakeView view;
    MainWindowLogic logic(folder.path().string() + "/", view);
    logic.Activate();
    const bool saoPaulo = !*rpsIni;
    EXPECT_EQ(view.saoPaulo, saoPaulo) << rpsIni;
    EXPECT_EQ(test::FileExists(folder.Path("gerador.ini")), saoPaulo) << rpsIni;
    EXPECT_TRUE(view.dumpFilesEnabled);

    view.today = std::chrono::year(2027) / 1 / 1;
    view.start = view.end = view.today;
    logic.SelectAutomaticMode();
    logic.Activate();
    EXPECT_EQ(view.start, view.today);
    EXPECT_FALSE(view.dumpFilesEnabled);
  }
}

// The status bar tells the first step for the mode and for what the dump fields hold.
TEST(MainWindowLogic, StatusBarShowsTheFirstStep) {
  test::TempFolder folder;
  FakeView view;
  MainWindowLogic logic(folder.path().string() + "/", view);
  logic.Activate();
  EXPECT_EQ(view.log.back(), "status: " + FirstStepText(false, false));
  EXPECT_NE(FirstStepText(false, false).find("botões \"...\""), std::string::npos);
  view.mfPath = "/d/A.MF";
  ChooseNoFile(logic, MemoryKind::kMfd);  // the dialog answers nothing: the field stays empty
  view.mfdPath = "/d/A.MFD";
  logic.ShowFirstStep();
  EXPECT_EQ(view.log.back(), "status: " + FirstStepText(false, true));
  view.automatic = true;
  logic.SelectAutomaticMode();
  EXPECT_EQ(view.log.back(), "status: " + FirstStepText(true, true));
  EXPECT_NE(FirstStepText(true, true).find("ligue o ECF"), std::string::npos);
}

TEST(MainWindowLogic, DumpChooserOpensWhereTheLastChoiceWasAndGathersTheRunsInputs) {
  test::TempFolder folder;
  FakeView view;
  MainWindowLogic logic(folder.path().string() + "/", view);
  view.answer = "/dumps/São Paulo/ECF1.MF";
  ChooseNoFile(logic, MemoryKind::kMf);
  view.answer.reset();
  ChooseNoFile(logic, MemoryKind::kMfd);
  EXPECT_EQ(view.openedIn, (std::vector<std::string>{HomeFolder(), "/dumps/São Paulo/"}));
  EXPECT_EQ(test::ReadFile(folder.Path("RPS.INI")), "[PATH]\r\nBinarios=/dumps/S\xE3o Paulo/\r\n");

  view.mfdPath = "/typed/ECF1.MFD";
  view.automatic = true;
  view.discount = false;
  const RunInputs inputs = logic.GatherRunInputs();
  EXPECT_EQ(inputs.mfPath, "/dumps/São Paulo/ECF1.MF");
  EXPECT_EQ(inputs.mfdPath, "/typed/ECF1.MFD");
  EXPECT_TRUE(inputs.automatic);
  EXPECT_FALSE(inputs.discountEnabled);
}

// A window's thread as a queue that the test's own thread works through.
class QueuedWindowThread : public WindowThread {
 public:
  void Call(const std::function<void()>& task) override {
    std::packaged_task<void()> call(task);
    std::future<void> done = call.get_future();
    Post([&call] { call(); });
    done.get();
  }
  void Post(std::function<void()> task) override {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    queued_.notify_one();
  }
  // Runs the queued tasks until `finished` holds after one of them.
  void RunUntil(const std::function<bool()>& finished) {
    while (!finished()) {
      std::unique_lock lock(mutex_);
      queued_.wait(lock, [this] { return !tasks_.empty(); });
      std::function<void()> task = std::move(tasks_.front());
      tasks_.pop_front();
      lock.unlock();
      task();
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable queued_;
  std::deque<std::function<void()>> tasks_;
};

// A printer whose dumps carry serial KV0123 and IM 12345678 for user 1.
void ArrangePrinter(testing::FakeDeviceLibrary& library) {
  for (DeviceInfo* info : {&library.mfInfo, &library.mfdInfo}) {
    info->SetText(DeviceInfo::kSerialOffset, DeviceInfo::kSerialWidth, "KV0123");
    info->SetCurrentUser(1);
    info->SetText(DeviceInfo::kImOffset + DeviceInfo::kImStride, DeviceInfo::kImWidth, "12345678");
  }
}

// A chosen dump is read, off the window's thread, before its field takes it: the other kind or
// a file the library cannot read leaves the field as it was, with one warning saying what to
// choose; the folder is remembered either way.
TEST(MainWindowLogic, ChosenDumpIsReadBeforeItsFieldTakesIt) {
  test::TempFolder dumps;
  const std::string mf = dumps.Path("ECF1.MF"), mfd = dumps.Path("ECF1.MFD");
  test::WriteFile(mf, "dump");
  test::WriteFile(mfd, "dump");
  struct Row {
    MemoryKind field;
    std::string chosen;
    std::optional<int16_t> result;  // unset: the kind the file is
    std::string warning;            // its start; empty: the field takes the file
  };
  const Row rows[] = {
      {MemoryKind::kMf, mf, {}, ""},
      {MemoryKind::kMfd, mfd, {}, ""},
      {MemoryKind::kMfd,
       mf,
       {},
       "Este arquivo é a MF da impressora; escolha a MFD.\r\nArquivo escolhido no campo da MFD: " +
           mf},
      {MemoryKind::kMf,
       mfd,
       {},
       "Este arquivo é a MFD da impressora; escolha a MF.\r\nArquivo escolhido no campo da MF: " +
           mfd},
      {MemoryKind::kMfd, mfd, 11,
       "Não foi possível ler o arquivo escolhido como MFD (" + mfd +
           ").\r\nO arquivo não é a MFD de uma impressora: escolha o arquivo da MFD gravado "
           "por ela."},
  };
  for (const Row& row : rows) {
    test::TempFolder folder;
    FakeView view;
    view.mfPath = "/old/A.MF", view.mfdPath = "/old/A.MFD";
    view.answer = row.chosen;
    testing::Log log;
    testing::FakeDeviceLibrary library(log);
    library.mfPath = mf;
    if (row.result) library.readResults.push_back(*row.result);
    QueuedWindowThread windowThread;
    MainWindowLogic logic(folder.path().string() + "/", view);

    ASSERT_TRUE(logic.ChooseDumpFile(
        row.field, [&]() -> DeviceLibrary& { return library; }, windowThread));
    EXPECT_FALSE(logic.ChooseDumpFile(
        row.field, [&]() -> DeviceLibrary& { return library; }, windowThread));
    windowThread.RunUntil([&] { return !logic.Running(); });

    const bool taken = row.warning.empty();
    const bool mfField = row.field == MemoryKind::kMf;
    EXPECT_EQ(mfField ? view.mfPath : view.mfdPath,
              taken ? row.chosen : (mfField ? "/old/A.MF" : "/old/A.MFD"))
        << row.chosen;
    EXPECT_EQ(mfField ? view.mfdPath : view.mfPath, mfField ? "/old/A.MFD" : "/old/A.MF");
    // Once the read is done, the status bar shows the first step again.
    const std::string firstStep = "status: " + FirstStepText(false, true);
    std::vector<std::string> shown = {"running", std::string("status: ") + kReadingChosenDump,
                                      firstStep, "idle"};
    ASSERT_EQ(view.log.size(), shown.size() + 1) << row.chosen;
    EXPECT_TRUE(std::equal(shown.begin(), shown.end(), view.log.begin()));
    if (taken) {
      EXPECT_EQ(view.log.back(), firstStep);
    } else {
      EXPECT_EQ(view.log.back().rfind("warning: " + row.warning, 0), 0u) << view.log.back();
    }
    EXPECT_EQ(test::ReadFile(folder.Path("RPS.INI")),
              "[PATH]\r\nBinarios=" + dumps.path().string() + kPathSeparator + "\r\n");
  }
}

// Dumps of two printers in the two fields are named by both serials; once the other field no
// longer names the dump read there, nothing is compared.
TEST(MainWindowLogic, ChosenDumpsOfTwoPrintersAreNamedByBothSerials) {
  test::TempFolder folder, dumps;
  const std::string mf = dumps.Path("A.MF"), mfd = dumps.Path("B.MFD");
  test::WriteFile(mf, "dump");
  test::WriteFile(mfd, "dump");
  FakeView view;
  testing::Log log;
  testing::FakeDeviceLibrary library(log);
  library.mfPath = mf;
  library.mfInfo.SetText(DeviceInfo::kSerialOffset, DeviceInfo::kSerialWidth, "KV0123");
  library.mfdInfo.SetText(DeviceInfo::kSerialOffset, DeviceInfo::kSerialWidth, "KV0999");
  QueuedWindowThread windowThread;
  MainWindowLogic logic(folder.path().string() + "/", view);
  const auto choose = [&](MemoryKind kind, const std::string& path) {
    view.answer = path;
    logic.ChooseDumpFile(
        kind, [&]() -> DeviceLibrary& { return library; }, windowThread);
    windowThread.RunUntil([&] { return !logic.Running(); });
  };

  choose(MemoryKind::kMf, mf);
  choose(MemoryKind::kMfd, mfd);
  EXPECT_EQ(view.mfPath, mf);
  EXPECT_EQ(view.mfdPath, mfd);
  ASSERT_EQ(view.log.back(),
            "warning: A MF é da impressora KV0123 e a MFD da impressora KV0999.\r\nEscolha a MF "
            "e a MFD da mesma impressora.");

  view.mfPath = "/typed/C.MF";
  view.log.clear();
  choose(MemoryKind::kMfd, mfd);
  EXPECT_EQ(view.log.back(), "status: " + FirstStepText(false, true));  // no warning
}

TEST(MainWindowLogic, RunOnItsOwnThreadKeepsTheWindowBoundUntilItEnds) {
  test::TempFolder folder;
  FakeView view;
  view.automatic = true;
  testing::Log log;
  testing::FakeDeviceLibrary library(log);
  library.detectResult = 0;
  library.captureMfResult = 14;
  testing::RecordingUi ui(log);
  ui.folder = folder.path().string();
  QueuedWindowThread windowThread;
  MainWindowLogic logic(folder.path().string() + "/", view);

  ASSERT_TRUE(logic.StartGenerate(library, ui, windowThread));
  EXPECT_FALSE(logic.StartGenerate(library, ui, windowThread));
  // The user answers "Não": the run goes on to its end, and the window stays.
  EXPECT_FALSE(logic.RequestClose());
  windowThread.RunUntil([&] { return !logic.Running(); });

  EXPECT_EQ(view.log,
            (std::vector<std::string>{"running", "asked to stop", "status: Detectando o ECF...",
                                      "status: Capturando a MF...",
                                      "status: " + FirstStepText(true, false), "idle"}));
  // The dialogs came one at a time, in the run's order.
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0].rfind("folder: ", 0), 0u);
  EXPECT_EQ(log[1], "DetectarECF 0");
  EXPECT_EQ(
      log[3].rfind("error: Não foi possível capturar a MF da impressora: ela não respondeu", 0),
      0u);
  EXPECT_TRUE(logic.RequestClose());
}

// A close during a capture, answered "Sim": the run is stopped, shows nothing more, and the window
// closes at its end saying so.
TEST(MainWindowLogic, CloseAnsweredYesStopsTheRunAndClosesAtItsEnd) {
  test::TempFolder folder;
  FakeView view;
  view.automatic = true;
  view.stopRun = true;
  testing::Log log;
  testing::FakeDeviceLibrary library(log);
  library.detectResult = 0;
  library.captureBlocksUntilCancelled = 2;
  testing::RecordingUi ui(log);
  ui.folder = folder.path().string();
  QueuedWindowThread windowThread;
  MainWindowLogic logic(folder.path().string() + "/", view);

  ASSERT_TRUE(logic.StartGenerate(library, ui, windowThread));
  // The window's first task is the folder question, asked before the printer.
  int tasks = 0;
  windowThread.RunUntil([&] { return tasks++ == 1; });
  while (!library.capturing) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_FALSE(logic.RequestClose());
  EXPECT_FALSE(logic.RequestClose());  // asked once: the close is already on its way
  windowThread.RunUntil([&] { return !logic.Running(); });

  EXPECT_EQ(std::count(view.log.begin(), view.log.end(), "asked to stop"), 1);
  ASSERT_GE(view.log.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(view.log.end() - 3, view.log.end()),
            (std::vector<std::string>{std::string("status: ") + kRunCancelled, "idle", "closed"}));
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(testing::Log(log.begin() + 1, log.end()),
            (testing::Log{"DetectarECF 0", "CapturarDispositivo 2 0 512 000 empty"}));
}

// A manual run on the sample dumps in a window whose settings lie in `programFolder`; the
// printer's COTEPE step fails, so each run stops right after the output folder was chosen.
struct RunStoppingAfterTheFolder {
  explicit RunStoppingAfterTheFolder(const test::TempFolder& programFolder)
      : logic(programFolder.path().string() + "/", view) {
    view.mfPath = "/dumps/SAMPLE.MF";
    view.mfdPath = "/dumps/SAMPLE.MFD";
    ArrangePrinter(library);
    library.cotepeResult = -1;
  }
  void Generate() { logic.Generate(library, ui); }

  FakeView view;
  testing::Log log;
  testing::FakeDeviceLibrary library{log};
  testing::RecordingUi ui{log};
  MainWindowLogic logic;
};

TEST(MainWindowLogic, OutputFolderChooserOpensWhereTheLastRunChoseAFolder) {
  test::TempFolder folder, output;
  RunStoppingAfterTheFolder run(folder);

  run.ui.folder = "";  // cancelled: nothing to remember
  run.Generate();
  run.ui.folder = output.path().string();
  run.Generate();
  run.Generate();
  std::vector<std::string> openedIn;
  for (const std::string& entry : run.log)
    if (entry.rfind("folder: ", 0) == 0) openedIn.push_back(entry.substr(entry.find('|') + 1));
  const std::string root = HomeFolder() + "|new";
  EXPECT_EQ(openedIn, (std::vector<std::string>{root, root, run.ui.folder + "|new"}));
}

// An automatic run called off once the dumps are captured (here: the earlier batch is not to be
// replaced) offers them: kept, they fill manual mode; refused, they go.
TEST(MainWindowLogic, DumpsOfARunCalledOffAfterTheCaptureAreOfferedForManualMode) {
  for (const bool keep : {true, false}) {
    SCOPED_TRACE(keep ? "kept" : "refused");
    test::TempFolder folder, output, captured;
    RunStoppingAfterTheFolder run(folder);
    run.view.automatic = true;
    run.view.keepDumps = keep;
    run.ui.folder = output.path().string();
    run.ui.replace = false;
    run.library.capturedMfPath = captured.Path("KV0123.MF");
    run.library.capturedMfdPath = captured.Path("KV0123.MFD");
    test::WriteFile(run.library.capturedMfPath, "MF");
    test::WriteFile(run.library.capturedMfdPath, "MFD");
    test::WriteFile(output.Path("RPS_KV0123_20261101_20261130.TXT"), "earlier batch");
    run.Generate();

    const std::string asked =
        "asked to keep: " +
        KeepCapturedDumpsQuestion(run.library.capturedMfPath, run.library.capturedMfdPath);
    EXPECT_EQ(std::count(run.view.log.begin(), run.view.log.end(), asked), 1);
    EXPECT_EQ(run.view.automatic, !keep);
    EXPECT_EQ(test::FileExists(run.library.capturedMfPath), keep);
    EXPECT_EQ(test::FileExists(run.library.capturedMfdPath), keep);
    if (keep) {
      EXPECT_TRUE(run.view.dumpFilesEnabled);
      EXPECT_EQ(run.view.mfPath, run.library.capturedMfPath);
      EXPECT_EQ(run.view.mfdPath, run.library.capturedMfdPath);
    }
    EXPECT_EQ(test::ReadFile(output.Path("RPS_KV0123_20261101_20261130.TXT")), "earlier batch");
  }
}

TEST(MainWindowLogic, OutputFolderWithAnAccentIsRememberedInTheSettingsCodePage) {
  // The folder is a UTF-8 path, on Windows too; the settings file holds Windows-1252.
  test::TempFolder folder;
  const std::string base = folder.path().string() + kPathSeparator;
  const std::string chosen = base + "Relatórios", stored = base + "Relat\xF3rios";
  // The run goes on only into a folder that exists.
  std::filesystem::create_directory(PathFromUtf8(chosen));
  RunStoppingAfterTheFolder run(folder);

  run.ui.folder = chosen;
  run.Generate();
  EXPECT_EQ(test::ReadFile(folder.Path("RPS.INI")), "[PATH]\r\nSaida=" + stored + "\r\n");
  EXPECT_EQ(run.logic.GatherRunInputs().outputFolder, chosen);
}

// The user's settings folder named by the environment while it lives.
class UserSettingsHome {
 public:
  UserSettingsHome() {
#if defined(_WIN32)
    _putenv_s("APPDATA", home_.path().string().c_str());
#else
    setenv("XDG_CONFIG_HOME", home_.path().string().c_str(), 1);
#endif
  }
  ~UserSettingsHome() {
#if defined(_WIN32)
    _putenv_s("APPDATA", "");
#else
    unsetenv("XDG_CONFIG_HOME");
#endif
  }
  std::string Folder() const {
    return home_.Path("VIZOD-U") + kPathSeparator;
  }

 private:
  test::TempFolder home_;
};

// An installed program writes nothing beside itself: its settings live in the user's folder,
// start from the ones shipped beside it, and come back at the next start.
TEST(MainWindowLogic, InstalledProgramKeepsItsSettingsInTheUsersFolder) {
  const UserSettingsHome home;
  test::TempFolder program;
  test::WriteFile(program.Path(kInstalledMarker), "");
  test::WriteFile(program.Path("RPS.INI"), "[CONFIG]\r\nDEFAULT=RJ\r\n");
  const std::string programFolder = program.path().string() + kPathSeparator;
  {
    FakeView view;
    MainWindowLogic logic(programFolder, view);
    EXPECT_EQ(logic.SettingsFolder(), home.Folder());
    logic.Activate();
    EXPECT_EQ(logic.Municipality(), "RJ");
    logic.SelectAutomaticMode();
    view.answer = "/dumps/ECF1.MF";
    ChooseNoFile(logic, MemoryKind::kMf);
  }
  EXPECT_EQ(test::ReadFile(program.Path("RPS.INI")), "[CONFIG]\r\nDEFAULT=RJ\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(program.path()),
                          std::filesystem::directory_iterator()),
            2);

  FakeView view;
  MainWindowLogic logic(programFolder, view);
  logic.Activate();
  EXPECT_TRUE(view.automatic);
  EXPECT_FALSE(view.dumpFilesEnabled);
  view.answer.reset();
  ChooseNoFile(logic, MemoryKind::kMfd);
  EXPECT_EQ(view.openedIn, std::vector<std::string>{"/dumps/"});
}

// A program that may write beside itself keeps its settings there, as it always did.
TEST(MainWindowLogic, WritableProgramFolderHoldsTheSettings) {
  const UserSettingsHome home;
  test::TempFolder program;
  FakeView view;
  MainWindowLogic logic(program.path().string() + kPathSeparator, view);
  EXPECT_EQ(logic.SettingsFolder(), program.path().string() + kPathSeparator);
  logic.Activate();
  EXPECT_TRUE(test::FileExists(program.Path("gerador.ini")));
  EXPECT_FALSE(std::filesystem::exists(home.Folder()));
}

TEST(DefaultPeriod, FollowsTheLastPeriodUpToYesterdayElseThePreviousMonth) {
  using namespace std::chrono;
  struct Row {
    year_month_day today;
    std::optional<year_month_day> lastEnd;
    year_month_day start, end;
  };
  const Row rows[] = {
      {2026y / December / 3, std::nullopt, 2026y / November / 1, 2026y / November / 30},
      {2027y / January / 1, std::nullopt, 2026y / December / 1, 2026y / December / 31},
      {2024y / March / 31, std::nullopt, 2024y / February / 1, 2024y / February / 29},
      {2026y / December / 3, 2026y / November / 30, 2026y / December / 1, 2026y / December / 2},
      {2026y / December / 3, 2026y / October / 31, 2026y / November / 1, 2026y / December / 2},
      // Nothing new since: yesterday alone, the latest period a run takes.
      {2026y / December / 3, 2026y / December / 2, 2026y / December / 2, 2026y / December / 2},
      {2026y / December / 3, 2026y / December / 9, 2026y / December / 2, 2026y / December / 2},
  };
  for (const Row& row : rows) {
    const Period period = DefaultPeriod(row.today, row.lastEnd);
    EXPECT_EQ(period.start, row.start) << static_cast<int>(row.today.year());
    EXPECT_EQ(period.end, row.end) << static_cast<int>(row.today.year());
  }
}

// A batch the prefeitura accepts is remembered for its printer: the window opened next proposes
// the days after it.
TEST(MainWindowLogic, NextActivationProposesThePeriodAfterTheLastAcceptedBatch) {
  test::TempFolder folder, output;
  {
    RunStoppingAfterTheFolder run(folder);
    run.logic.Activate();
    EXPECT_EQ(run.view.start, std::chrono::year(2026) / 11 / 1);
    EXPECT_EQ(run.view.end, std::chrono::year(2026) / 11 / 30);
    run.library.cotepeResult = 0;
    run.library.cotepeContents = test::ReadFile(VIZOD_RUN_DATA "/one_service_item.cotepe");
    run.ui.folder = output.path().string();
    run.Generate();
  }
  RunStoppingAfterTheFolder next(folder);
  next.logic.Activate();
  EXPECT_EQ(next.view.start, std::chrono::year(2026) / 12 / 1);
  EXPECT_EQ(next.view.end, std::chrono::year(2026) / 12 / 2);

  // A run that stops remembers no period.
  next.view.start = std::chrono::year(2026) / 12 / 1, next.view.end = next.view.start;
  next.ui.folder = output.path().string();
  next.Generate();
  RunStoppingAfterTheFolder third(folder);
  third.logic.Activate();
  EXPECT_EQ(third.view.start, std::chrono::year(2026) / 12 / 1);
}

}  // namespace
}  // namespace vizod
