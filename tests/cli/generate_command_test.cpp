#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "run/run_messages.h"
#include "tests/support/files.h"
#include "tests/support/programs.h"

namespace {

namespace fs = std::filesystem;

// Runs vizod-cli generate in a fresh folder and keeps what it printed.
struct CliRun {
  vizod::test::TempFolder scratch;
  fs::path folder = scratch.path();
  vizod::test::TempFolder registerFolder;  // the run's own register of RPS
  int status = -1;
  std::string out, err;

  void Generate(const std::vector<std::string>& args) { Run("generate", args); }
  void Run(const std::string& command, std::vector<std::string> args) {
    std::vector<std::string> words = {VIZOD_CLI, command, "--register",
                                      registerFolder.path().string()};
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

// A copy of the program and its device library in a folder of their own, beside a settings file
// that names the shop's own key, saved as a user may save it: the sample printer's dumps, signed
// with the demonstration key, are refused whatever the encoding, and a settings file that cannot
// be read at all is named in the refusal.
TEST(GenerateCommand, SettingsNamingTheShopsKeyRefuseTheSampleInEveryEncoding) {
  CliRun run;
  const fs::path install = run.folder / "install";
  fs::create_directory(install);
  fs::copy_file(VIZOD_CLI, install / "vizod-cli");
  fs::copy_file(KVMFD_LIBRARY_PATH, install / fs::path(KVMFD_LIBRARY_PATH).filename());
  fs::copy_file(VIZOD_TEST_DATA "/run/shop-public.pem", install / "shop.pem");
  const std::string naming = "[Assinatura]\r\nChavePublica1=shop.pem\r\n";
  std::string utf16 = "\xFF\xFE";
  for (const char c : naming) utf16.append({c, '\0'});
  struct Row {
    const char* what;
    std::string bytes;  // empty: a folder of that name
    const char* reason;
  };
  const Row rows[] = {
      {"UTF-8 with its mark", "\xEF\xBB\xBF" + naming, "28"},
      {"UTF-16", utf16, "28"},
      {"a folder", "", "KVMFD.INI não pôde ser lido como configuração"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    fs::remove_all(install / "KVMFD.INI");
    if (row.bytes.empty()) {
      fs::create_directory(install / "KVMFD.INI");
    } else {
      vizod::test::WriteFile((install / "KVMFD.INI").string(), row.bytes);
    }
    const vizod::test::ProgramRun refused = vizod::test::RunProgram(
        {(install / "vizod-cli").string(), "generate", "--mf", VIZOD_SAMPLES "/printer/SAMPLE.MF",
         "--mfd", VIZOD_SAMPLES "/printer/SAMPLE.MFD", "--from", "2026-11-01", "--to", "2026-11-30",
         "--out", run.folder.string()});
    EXPECT_EQ(refused.status, 3);
    EXPECT_NE(refused.err.find(row.reason), std::string::npos) << refused.err;
    EXPECT_FALSE(fs::exists(run.folder / "RPS_KV0820190004711_20261101_20261130.TXT"));
  }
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
                "--out", run.folder.string(), "--regime", "outro"});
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
                written[1].string() + "\n\n" + vizod::kDemonstrationKeyLine + "\n");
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

// The register across runs: an overlap is refused until the earlier batch's fate is said, then
// only what was not sent goes; the register lists its batches and takes a batch's fate later.
TEST(GenerateCommand, OverlapsAreSettledThroughTheRegister) {
  CliRun run;
  const std::vector<std::string> dumps = {"--mf",       VIZOD_SAMPLES "/printer/SAMPLE.MF",
                                          "--mfd",      VIZOD_SAMPLES "/printer/SAMPLE.MFD",
                                          "--regime",   "outro",
                                          "--out",      run.folder.string(),
                                          "--no-report"};
  const auto generate = [&](const std::string& from, const std::string& to,
                            std::vector<std::string> more = {}) {
    std::vector<std::string> args = dumps;
    args.insert(args.end(), {"--from", from, "--to", to});
    args.insert(args.end(), more.begin(), more.end());
    run.Generate(args);
  };
  const std::string first = "RPS_KV0820190004711_20261101_20261120.TXT";
  generate("2026-11-01", "2026-11-20");
  ASSERT_EQ(run.status, 0) << run.err;
  generate("2026-11-01", "2026-11-20");  // the same batch again: nothing to ask
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("gravados de novo"), std::string::npos) << run.out;

  generate("2026-11-01", "2026-11-30");
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.err.find(first), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("--sent"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(run.folder / "RPS_KV0820190004711_20261101_20261130.TXT"));

  generate("2026-11-01", "2026-11-30", {"--sent", first});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("já foram enviadas, iguais, em lotes anteriores (" + first),
            std::string::npos)
      << run.out;
  const std::string month =
      vizod::test::ReadFile((run.folder / "RPS_KV0820190004711_20261101_20261130.TXT").string());
  EXPECT_EQ(month.find("20261120T"), std::string::npos);  // none of the first batch's days
  EXPECT_NE(month.find("20261121T"), std::string::npos);

  run.Run("batches", {});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("1  " + first + "  emissão, 01/11/2026 a 20/11/2026"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("enviado"), std::string::npos);
  run.Run("mark", {"--not-sent", "2"});
  ASSERT_EQ(run.status, 0) << run.err;
  run.Run("batches", {});
  EXPECT_NE(run.out.find("não enviado"), std::string::npos) << run.out;
}

// A Simples provider's services from the date its rule names go by the national system, and the
// run says so; a run that does not know the regime writes them and warns.
TEST(GenerateCommand, TheRegimeDecidesTheChannel) {
  CliRun run;
  std::vector<std::string> args = {"--mf",       VIZOD_SAMPLES "/printer/SAMPLE.MF",
                                   "--mfd",      VIZOD_SAMPLES "/printer/SAMPLE.MFD",
                                   "--from",     "2026-11-01",
                                   "--to",       "2026-11-30",
                                   "--out",      run.folder.string(),
                                   "--no-report"};
  run.Generate(args);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("não envie este arquivo"), std::string::npos) << run.out;

  CliRun simples;
  args[9] = simples.folder.string();
  args.insert(args.end(), {"--regime", "simples"});
  simples.Generate(args);
  ASSERT_EQ(simples.status, 0) << simples.err;
  EXPECT_NE(simples.out.find("Nenhum arquivo de lote foi gravado"), std::string::npos)
      << simples.out;
  EXPECT_NE(simples.out.find("Emissor Nacional"), std::string::npos) << simples.out;
  EXPECT_TRUE(fs::is_empty(simples.folder));
}

}  // namespace
