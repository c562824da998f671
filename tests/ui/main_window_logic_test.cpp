#include "ui/main_window_logic.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/folders.h"
#include "tests/support/files.h"

namespace vizod {
namespace {

using std::chrono::year_month_day;

// The window's controls as plain values, with a log of what the logic did to them.
class FakeView : public MainWindowView {
 public:
  year_month_day today = std::chrono::year(2026) / 12 / 3;
  year_month_day start{}, end{};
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
  void SetPeriod(const year_month_day& day) override { start = end = day; }
  void FocusStartDate() override {}
  void EnableDumpFiles(bool enabled) override { dumpFilesEnabled = enabled; }
  void ShowSaoPauloSelected() override { saoPaulo = true; }
  std::optional<std::string> ChooseDumpFile(MemoryKind, const std::string& folder) override {
    openedIn.push_back(folder);
    return answer;
  }
  void SetDumpPath(MemoryKind kind, const std::string& path) override {
    (kind == MemoryKind::kMf ? mfPath : mfdPath) = path;
  }
};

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
    EXPECT_EQ(view.start, view.today);
    EXPECT_TRUE(view.dumpFilesEnabled);

    view.today = std::chrono::year(2027) / 1 / 1;
    logic.SelectAutomaticMode();
    logic.Activate();
    EXPECT_NE(view.start, view.today);
    EXPECT_FALSE(view.dumpFilesEnabled);
  }
}

TEST(MainWindowLogic, DumpChooserOpensWhereTheLastChoiceWasAndGathersTheRunsInputs) {
  test::TempFolder folder;
  FakeView view;
  MainWindowLogic logic(folder.path().string() + "/", view);
  view.answer = "/dumps/São Paulo/ECF1.MF";
  logic.ChooseDumpFile(MemoryKind::kMf);
  view.answer.reset();
  logic.ChooseDumpFile(MemoryKind::kMfd);
  EXPECT_EQ(view.openedIn, (std::vector<std::string>{kRootFolder, "/dumps/São Paulo/"}));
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

}  // namespace
}  // namespace vizod
