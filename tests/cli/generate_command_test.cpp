#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/programs.h"

namespace {

namespace fs = std::filesystem;

// Runs vizod-cli generate in a fresh folder and keeps what it printed.
struct CliRun {
  vizod::test::TempFolder scratch;
  fs::path folder = scratch.path();
  int status = -1;
  std::string out, err;

  void Generate(const std::vector<std::string>& args) {
    std::vector<std::string> words = {VIZOD_CLI, "generate"};
    words.insert(words.end(), args.begin(), args.end());
    vizod::test::ProgramRun run = vizod::test::RunProgram(words);
    status = run.status;
    out = std::move(run.out);
    err = std::move(run.err);
  }
};

TEST(GenerateCommand, UsageErrorsExitWithTwo) {
  const std::vector<std::vector<std::string>> rows = {
      {},
      {"--mf", "a", "--mfd", "b", "--from", "2026-11-01", "--to", "2026-11-30"},
      {"--mf", "a", "--from", "2026-11-01", "--to", "2026-11-30", "--out", "."},
      {"--automatic", "--mf", "a", "--from", "2026-11-01", "--to", "2026-11-30", "--out", "."},
      {"--automatic", "--from", "2026-02-30", "--to", "2026-11-30", "--out", "."},
      {"--automatic", "--from", "2026-11-01", "--to", "2026-1-30", "--out", "."},
      {"--automatic", "--from", "2026-11-01", "--to", "2026-11-30", "--out", ""},
      {"--automatic", "--from", "2026-11-01", "--to", "2026-11-30", "--out"},
      {"--automatic", "--from", "2026-11-01", "--to", "2026-11-30", "--out", ".", "--extra"},
      {"--automatic", "--from", "2026-11-01", "--from", "2026-11-02", "--to", "2026-11-30", "--out",
       "."},
  };
  for (const auto& args : rows) {
    CliRun run;
    run.Generate(args);
    EXPECT_EQ(run.status, 2) << ::testing::PrintToString(args);
    EXPECT_FALSE(run.err.empty());
  }
}

// A date, a path or an option as typed comes back in a usage error with its control characters
// shown, so that it can neither drive the terminal nor forge a line.
TEST(GenerateCommand, UsageErrorsShowControlCharactersEscaped) {
  CliRun run;
  run.Generate({"--automatic", "--from", "\x1B[31m\n\x07", "--to", "2026-11-30", "--out", "."});
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(run.err.starts_with(
      "vizod-cli generate: data inválida em --from (use AAAA-MM-DD): \\x1B[31m\\x0A\\x07\nuso: "))
      << run.err;
}

// A run that ends on a message, not with the RPS file, fails; the message goes to standard error.
TEST(GenerateCommand, RunThatWritesNothingExitsWithThree) {
  CliRun run;
  run.Generate({"--mf", (run.folder / "missing.MF").string(), "--mfd",
                (run.folder / "missing.MFD").string(), "--from", "2026-11-02", "--to", "2026-11-01",
                "--out", run.folder.string()});
  EXPECT_EQ(run.status, 3);
  EXPECT_TRUE(
      run.err.starts_with("Período inválido: a data final (01/11/2026) é anterior à data "
                          "inicial (02/11/2026).\n"))
      << run.err;
  EXPECT_EQ(run.out, "");
}

// The RPS file is all the run leaves: its COTEPE file went to a private folder, now gone, and a
// file of the user's own under the COTEPE file's name stays as it was.
TEST(GenerateCommand, SampleDumpsGiveTheRpsFileAndNoCotepeFile) {
  CliRun run;
  const fs::path users = run.folder / "TDMKV0820190004711.TXT";
  vizod::test::WriteFile(users.string(), "the user's own file");
  run.Generate({"--mf", VIZOD_SAMPLES "/printer/SAMPLE.MF", "--mfd",
                VIZOD_SAMPLES "/printer/SAMPLE.MFD", "--from", "2026-11-01", "--to", "2026-11-30",
                "--out", run.folder.string()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(vizod::test::ReadFile(users.string()), "the user's own file");
  fs::remove(users);
  std::vector<fs::path> written{fs::directory_iterator(run.folder), fs::directory_iterator()};
  std::sort(written.begin(), written.end());
  // The batch and the period's report beside it.
  ASSERT_EQ(written.size(), 3u);
  const fs::path rps = written.back();
  EXPECT_TRUE(rps.filename().string().starts_with("RPS_")) << rps;
  EXPECT_EQ(written[1].filename(), "RELATORIO_KV0820190004711_20261101_20261130.html");
  // The figures agree with the trailer of the sample month's file.
  EXPECT_EQ(run.out,
            "Gerado o arquivo " + rps.string() +
                "\n\nPeríodo: 01/11/2026 a 30/11/2026\nCupons lidos: 1262"
                "\nLinhas de RPS: 1594\nItens de serviço cancelados no ECF, fora do "
                "lote: 69 (8 cupons cancelados inteiros).\nTotal dos serviços: R$ 62.854,14"
                "\n\nA prefeitura aceitaria o arquivo: 0 erros, 0 alertas."
                "\n\nConferido com as reduções Z: sem diferença\nRelatório: " +
                written[1].string() + "\n");
  EXPECT_FALSE(vizod::test::ReadFile(rps.string()).empty());
}

// A period that ends after today is refused before the dumps are read: nothing is written.
TEST(GenerateCommand, PeriodEndingAfterTodayExitsWithThreeAndWritesNothing) {
  CliRun run;
  run.Generate({"--mf", VIZOD_SAMPLES "/printer/SAMPLE.MF", "--mfd",
                VIZOD_SAMPLES "/printer/SAMPLE.MFD", "--from", "2026-12-01", "--to", "2999-12-31",
                "--out", run.folder.string()});
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(
      run.err.starts_with("Período inválido: a data final (31/12/2999) precisa ser "
                          "anterior a hoje"))
      << run.err;
  EXPECT_TRUE(fs::is_empty(run.folder));
}

// A failure of the device library goes to standard error, and a COTEPE file the user already
// had under the run's name stays when the library wrote nothing.
TEST(GenerateCommand, LibraryFailureGoesToStandardErrorAndKeepsTheUsersFile) {
  CliRun run;
  const std::vector<std::string> dumps = {"--mf", VIZOD_SAMPLES "/printer/SAMPLE.MF", "--mfd",
                                          VIZOD_SAMPLES "/printer/SAMPLE.MFD"};
  std::vector<std::string> args = dumps;
  args.insert(args.end(),
              {"--from", "2026-11-01", "--to", "2026-11-30", "--out", run.folder.string()});
  run.Generate(args);
  ASSERT_EQ(run.status, 0) << run.err;
  const fs::path rps = fs::directory_iterator(run.folder)->path();
  const std::string serial = rps.filename().string().substr(4);  // "RPS_" <serial>.TXT
  fs::remove(rps);
  const std::string cotepe = (run.folder / ("TDM" + serial)).string();
  vizod::test::WriteFile(cotepe, "the user's own file");

  args = dumps;
  args.insert(args.end(),
              {"--from", "2001-01-01", "--to", "2001-01-31", "--out", run.folder.string()});
  run.Generate(args);
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(run.err.starts_with("A impressora não registrou movimento")) << run.err;
  EXPECT_EQ(vizod::test::ReadFile(cotepe), "the user's own file");
}

// The advice of a message speaks of the options the user typed, not of the window's buttons.
TEST(GenerateCommand, MissingDumpIsNamedByItsOption) {
  CliRun run;
  const std::string missing = (run.folder / "missing.MF").string();
  run.Generate({"--mf", missing, "--mfd", VIZOD_SAMPLES "/printer/SAMPLE.MFD", "--from",
                "2026-11-01", "--to", "2026-11-30", "--out", run.folder.string()});
  EXPECT_EQ(run.status, 3);
  EXPECT_TRUE(run.err.starts_with("Não foi possível ler o arquivo informado como MF (" + missing +
                                  ").\nO arquivo não está nesse caminho: confira o caminho dado "
                                  "em --mf.\n"))
      << run.err;
  EXPECT_EQ(run.err.find("botão"), std::string::npos);
  EXPECT_TRUE(fs::is_empty(run.folder));
}

}  // namespace
