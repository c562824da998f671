#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/errors.h"
#include "base/file_names.h"
#include "base/folders.h"
#include "device/short_date.h"
#include "run/generation_run.h"
#include "run_fakes.h"
#include "tests/support/files.h"

namespace vizod::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

const std::string kReadMf = "ExtrairInformacoesECF /dumps/SAMPLE.MF 1933 0";
const std::string kReadMfd = "ExtrairInformacoesECF /dumps/SAMPLE.MFD 1933 0";
const std::string kAskFolder =
    std::string("folder: Selecione a pasta para salvar o(s) arquivo(s)|") + kRootFolder + "|new";
const std::string kDetect = "DetectarECF 0";
const std::string kConnect = "ConectarECF 0 1933";
const std::string kCaptureMf = "CapturarDispositivo 2 0 512 000 empty";
const std::string kCaptureMfd = "CapturarDispositivo 1 0 512 000 empty";
// What the detection box says of a printer whose identification record is blank.
const std::string kDetectedBlank =
    "detection: ECF detectado!\r\n\n   Modelo: \r\n   FAB: \r\n   MFD: \r\n   Versão: \r\n\n"
    "   Porta: COM3\r\n   Velocidade: 115200\r\n\n";
const std::string kNoIm =
    "error: A impressora KV0123 não tem gravada a Inscrição Municipal (IM) do estabelecimento, e "
    "sem ela o lote RPS não pode ser gerado.\r\nPeça à assistência técnica que grave a IM na "
    "impressora.";

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void SetIm(DeviceInfo& info, int user, const std::string& im) {
  info.SetText(DeviceInfo::kImOffset + DeviceInfo::kImStride * user, DeviceInfo::kImWidth, im);
}

// One run's world: a printer whose MF dump names user 1 with IM "1.234.567-8", a window in
// manual mode with a November period, and an empty output folder.
struct Scenario {
  Log log;
  FakeDeviceLibrary library{log};
  RecordingUi ui{log};
  DeviceInfo deviceInfo;
  RunInputs inputs;
  test::TempFolder scratch;
  fs::path folder = scratch.path();

  Scenario() {
    ui.folder = folder.string();
    inputs.start = 2026y / November / 1;
    inputs.end = 2026y / November / 30;
    inputs.today = 2026y / December / 3;
    inputs.mfPath = "/dumps/SAMPLE.MF";
    inputs.mfdPath = "/dumps/SAMPLE.MFD";
    for (DeviceInfo* info : {&library.mfInfo, &library.mfdInfo}) {
      info->SetText(DeviceInfo::kSerialOffset, DeviceInfo::kSerialWidth, "KV0123");
      info->SetCurrentUser(1);
      SetIm(*info, 0, "00000000");
      SetIm(*info, 1, "1.234.567-8");
    }
  }

  RunOutcome Run() { return GenerationRun(inputs, library, deviceInfo, ui); }
  std::string CotepeCall(const std::string& serial) const {
    return "ArquivoEletronicoCOTEPE /dumps/SAMPLE.MF|/dumps/SAMPLE.MFD|" + CotepePath(serial) +
           "|" + FormatShortDate(inputs.start) + "|" + FormatShortDate(inputs.end) + "|28";
  }
  // Where the run had the library write the COTEPE file: its own private folder.
  std::string CotepePath(const std::string& serial) const {
    return fs::path(library.cotepeOutput).parent_path().string() + kPathSeparator + "TDM" + serial +
           ".TXT";
  }
  // A file of the user's own named like the run's COTEPE file, in the output folder.
  std::string UsersCotepePath(const std::string& serial) const {
    return folder.string() + kPathSeparator + "TDM" + serial + ".TXT";
  }
  std::string RpsPath(const std::string& serial) const {
    const auto compact = [](std::chrono::year_month_day day) {
      char text[16];
      std::snprintf(text, sizeof text, "%04d%02u%02u", static_cast<int>(day.year()),
                    static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
      return std::string(text);
    };
    return folder.string() + kPathSeparator + "RPS_" + serial + "_" + compact(inputs.start) + "_" +
           compact(inputs.end) + ".TXT";
  }
  std::vector<fs::path> FolderContents() const {
    return {fs::directory_iterator(folder), fs::directory_iterator()};
  }
};

void SetSerial(Scenario& s, const std::string& serial) {
  for (DeviceInfo* info : {&s.library.mfInfo, &s.library.mfdInfo})
    info->SetText(DeviceInfo::kSerialOffset, DeviceInfo::kSerialWidth, serial);
}

// A printer that does not answer the detection is named in the capture's failure: one message.
TEST(GenerationRun, UndetectedPrinterIsNamedInTheCapturesFailure) {
  Scenario s;
  s.inputs.automatic = true, s.library.detectResult = 0, s.library.captureMfResult = 17;
  s.Run();
  EXPECT_EQ(s.log, (Log{kAskFolder, kDetect, kCaptureMf,
                        "error: Não foi possível capturar a MF da impressora: ela não respondeu "
                        "em nenhuma porta.\r\nVerifique se o ECF está ligado e conectado ao "
                        "computador.\r\n\r\nDetalhe: código 17"}));
}

struct FailureRow {
  std::string name;
  std::function<void(Scenario&)> arrange;
  Log expected;
};

// Every stop before the COTEPE file: the exact messages and device calls, and nothing written.
TEST(GenerationRun, EachFailureShowsItsMessageAndStops) {
  const std::string longPath(512, 'p');
  const std::vector<FailureRow> rows = {
      {"start after end",
       [](Scenario& s) {
         s.inputs.start = 2026y / November / 2, s.inputs.end = 2026y / November / 1;
       },
       {"error: Período inválido: a data final (01/11/2026) é anterior à data inicial "
        "(02/11/2026).\r\nCorrija as datas e gere de novo. O período mais recente que pode ser "
        "gerado hoje é de 02/11/2026 a 02/12/2026."}},
      // Refused before the capture: an automatic run asks nothing of the printer.
      {"period ends today",
       [](Scenario& s) {
         s.inputs.automatic = true, s.inputs.start = 2026y / December / 3,
         s.inputs.end = 2026y / December / 3;
       },
       {"error: Período inválido: a data final (03/12/2026) precisa ser anterior a hoje "
        "(03/12/2026), porque o movimento do dia ainda não terminou e a prefeitura recusa um lote "
        "de data futura.\r\nCorrija a data final e gere de novo. O período mais recente que pode "
        "ser gerado hoje é de 01/12/2026 a 02/12/2026."}},
      {"MF capture fails",
       [](Scenario& s) { s.inputs.automatic = true, s.library.captureMfResult = -5; },
       {kAskFolder, kDetect, kConnect, kDetectedBlank, kCaptureMf,
        "error: Não foi possível capturar a MF da impressora.\r\nVerifique se a impressora está "
        "ligada e conectada ao computador e tente de novo.\r\n\r\nDetalhe: código -5"}},
      {"MFD capture fails",
       [](Scenario& s) { s.inputs.automatic = true, s.library.captureMfdResult = 7; },
       {kAskFolder, kDetect, kConnect, kDetectedBlank, kCaptureMf, kCaptureMfd,
        "error: Não foi possível capturar a MFD da impressora.\r\n"
        "Verifique se o caminho do arquivo binário está correto.\r\n\r\nDetalhe: código 7"}},
      {"captured path fills the whole buffer",
       [&](Scenario& s) {
         s.inputs.automatic = true, s.library.capturedMfPath = longPath,
         s.library.readResults = {5};
       },
       {kAskFolder, kDetect, kConnect, kDetectedBlank, kCaptureMf, kCaptureMfd,
        "ExtrairInformacoesECF " + longPath + " 1933 0",
        "error: Não foi possível ler a MF capturada da impressora (" + longPath +
            ").\r\nEscolha o arquivo de novo ou capture-o outra vez da impressora.\r\n\r\n"
            "Detalhe: código 5"}},
      {"the MFD in the MF field",
       [](Scenario& s) { s.library.readResults = {1}; },
       {kReadMf,
        "error: Este arquivo é a MFD da impressora; escolha a MF.\r\n"
        "Arquivo escolhido no campo da MF: /dumps/SAMPLE.MF"}},
      {"the MF in the MFD field",
       [](Scenario& s) {
         s.library.readResults = {2, 2};
       },
       {kReadMf, kReadMfd,
        "error: Este arquivo é a MF da impressora; escolha a MFD.\r\n"
        "Arquivo escolhido no campo da MFD: /dumps/SAMPLE.MFD"}},
      {"MF dump that does not open",
       [](Scenario& s) { s.library.readResults = {7}; },
       {kReadMf,
        "error: Não foi possível ler o arquivo escolhido como MF (/dumps/SAMPLE.MF)."
        "\r\nO arquivo não está mais nesse caminho: escolha-o de novo com o botão "
        "\"...\".\r\n\r\nDetalhe: código 7"}},
      {"second MF read fails",
       [](Scenario& s) {
         s.library.readResults = {2, 1, -1};
       },
       {kReadMf, kReadMfd, kReadMf,
        "error: Não foi possível ler o arquivo escolhido como MF (/dumps/SAMPLE.MF).\r\nEscolha "
        "o arquivo de novo ou capture-o outra vez da impressora.\r\n\r\nDetalhe: código -1"}},
      {"empty MF field",
       [](Scenario& s) { s.inputs.mfPath.clear(); },
       {"error: Nenhum arquivo foi escolhido para a MF.\r\nEscolha o arquivo da MF com o botão "
        "\"...\" ao lado do campo."}},
      {"dumps of two printers",
       [](Scenario& s) {
         s.library.mfdInfo.SetText(DeviceInfo::kSerialOffset, DeviceInfo::kSerialWidth, "KV0999");
       },
       {kReadMf, kReadMfd,
        "error: A MF é da impressora KV0123 e a MFD da impressora KV0999.\r\nEscolha a MF e a "
        "MFD da mesma impressora."}},
      {"IM without digits",
       [](Scenario& s) { SetIm(s.library.mfInfo, 1, "ISENTO - ./"); },
       {kReadMf, kNoIm}},
      {"IM of more digits than the header holds",
       [](Scenario& s) { SetIm(s.library.mfInfo, 1, "12.345.678-90"); },
       {kReadMf,
        "error: A inscrição municipal (IM) do usuário do ECF, \"12.345.678-90\", tem mais "
        "de 8 dígitos, fora os zeros à esquerda, e a prefeitura recusaria o arquivo. Corrija o "
        "cadastro da impressora."}},
      {"IM of zeros",
       [](Scenario& s) { SetIm(s.library.mfInfo, 1, "000.000-0"); },
       {kReadMf,
        "error: A inscrição municipal (IM) do usuário do ECF, \"000.000-0\", é feita só "
        "de zeros, e a prefeitura recusaria o arquivo. Corrija o cadastro da impressora."}},
      {"current user past the record",
       [](Scenario& s) { s.library.mfInfo.SetCurrentUser(14); },
       {kReadMf, kNoIm}},
      {"negative current user",
       [](Scenario& s) { s.library.mfInfo.SetCurrentUser(-1); },
       {kReadMf, kNoIm}},
      {"typed MF path too long",
       [&](Scenario& s) { s.inputs.mfPath = longPath; },
       {"error: O caminho do arquivo da MF é longo demais (máximo de 511 caracteres).\r\nMova o "
        "arquivo para uma pasta de caminho mais curto e escolha-o de novo."}},
      {"typed MFD path too long",
       [&](Scenario& s) { s.inputs.mfdPath = longPath; },
       {"error: O caminho do arquivo da MFD é longo demais (máximo de 511 caracteres).\r\nMova "
        "o arquivo para uma pasta de caminho mais curto e escolha-o de novo."}},
      {"folder choice cancelled",
       [](Scenario& s) { s.ui.folder.clear(); },
       {kReadMf, kReadMfd, kReadMf, kAskFolder}},
      // Asked before the printer, so that the capture then runs unattended.
      {"folder choice cancelled in automatic mode",
       [](Scenario& s) { s.inputs.automatic = true, s.ui.folder.clear(); },
       {kAskFolder}},
      {"chosen folder does not exist",
       [](Scenario& s) { s.ui.folder = std::string(kRootFolder) + "vizod-no-such-folder"; },
       {kReadMf, kReadMfd, kReadMf, kAskFolder,
        std::string("error: A pasta escolhida não existe: ") + kRootFolder +
            "vizod-no-such-folder. Escolha outra pasta."}},
  };
  for (const FailureRow& row : rows) {
    SCOPED_TRACE(row.name);
    Scenario s;
    row.arrange(s);
    s.Run();
    EXPECT_EQ(s.log, row.expected);
    EXPECT_TRUE(s.FolderContents().empty());
  }
}

// A root folder already ends with its separator; the file goes right into it.
TEST(GenerationRun, OutputPathsJoinFolderAndNameWithOneSeparator) {
  const std::string sep = kPathSeparator;
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"out", "out" + sep + "RPS_1.TXT"},
      {"out" + sep, "out" + sep + "RPS_1.TXT"},
      {kRootFolder, std::string(kRootFolder) + "RPS_1.TXT"},
  };
  for (const auto& [folder, path] : rows) EXPECT_EQ(PathInFolder(folder, "RPS_1.TXT"), path);
}

// The serial number comes from a dump file and goes into file names.
TEST(GenerationRun, RefusesSerialsThatCannotBeFileNames) {
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"../../etc", "../../etc"},
      {"A/B", "A/B"},
      {"A\\B", "A\\B"},
      {"C:X", "C:X"},
      {"AB.", "AB."},
      {"A*B", "A*B"},
      {"A?B", "A?B"},
      {"A<B>", "A<B>"},
      {"A|B", "A|B"},
      {"A\"B", "A\"B"},
      {"A\x01"
       "B",
       "A?B"},
      {" A\x7f ", "A?"},
  };
  for (const auto& [serial, shown] : rows) {
    SCOPED_TRACE(serial);
    Scenario s;
    SetSerial(s, serial);
    s.Run();
    EXPECT_EQ(s.log, (Log{kReadMf, kReadMfd, kReadMf,
                          "error: Número de série do ECF inválido para nome de arquivo: \"" +
                              shown + "\""}));
    EXPECT_TRUE(s.FolderContents().empty());
  }
}

// The port is the one the library names when it can, else its COM number.
TEST(GenerationRun, DetectionReportsTheIdentifiedPrinter) {
  const std::vector<std::pair<std::optional<std::string>, std::string>> ports = {
      {std::nullopt, "COM4"}, {"/dev/pts/2", "/dev/pts/2"}, {"COM12", "COM12"}};
  for (const auto& [portName, shown] : ports) {
    Scenario s;
    s.inputs.automatic = true;
    s.library.port = 4;
    s.library.speed = 9600;
    s.library.portName = portName;
    DeviceInfo& id = s.library.identification;
    id.SetText(DeviceInfo::kModelOffset, DeviceInfo::kModelWidth, "TH 2000");
    id.SetText(DeviceInfo::kSerialOffset, DeviceInfo::kSerialWidth, "KV0123");
    id.SetText(DeviceInfo::kMfdSerialOffset, DeviceInfo::kMfdSerialWidth, "KV0123-MFD");
    id.SetText(DeviceInfo::kFirmwareOffset, DeviceInfo::kFirmwareWidth, "01.02\xC7");
    s.library.captureMfResult = 1;
    s.Run();
    ASSERT_EQ(s.log.size(), 6u);
    EXPECT_EQ(s.log[3],
              "detection: ECF detectado!\r\n\n   Modelo: TH 2000\r\n   FAB: KV0123\r\n"
              "   MFD: KV0123-MFD\r\n   Versão: 01.02Ç\r\n\n   Porta: " +
                  shown + "\r\n   Velocidade: 9600\r\n\n");
  }
}

// A printer names itself with whatever bytes it likes: a line break or an escape sequence in a
// value is shown as an escape, on the value's own line, rather than forging a line of the box.
TEST(GenerationRun, DetectionShowsThePrintersControlCharactersEscaped) {
  Scenario s;
  s.inputs.automatic = true;
  s.library.port = 4;
  s.library.speed = 9600;
  s.library.portName = "COM4\n   Velocidade: 1";
  DeviceInfo& id = s.library.identification;
  id.SetText(DeviceInfo::kModelOffset, DeviceInfo::kModelWidth, "TH\r\n   FAB: X\x1B[31m");
  id.SetText(DeviceInfo::kSerialOffset, DeviceInfo::kSerialWidth, "KV\x07\x81");
  s.library.captureMfResult = 1;
  s.Run();
  ASSERT_EQ(s.log.size(), 6u);
  EXPECT_EQ(s.log[3],
            "detection: ECF detectado!\r\n\n   Modelo: TH\\x0D\\x0A   FAB: X\\x1B[31m\r\n"
            "   FAB: KV\\x07\\u0081\r\n   MFD: \r\n   Versão: \r\n\n"
            "   Porta: COM4\\x0A   Velocidade: 1\r\n   Velocidade: 9600\r\n\n");
}

// Each capture's progress reaches the window as it changes, and the window is told when the
// capture has ended; a library that cannot tell leaves the window to its busy indicator.
TEST(GenerationRun, CapturesReportTheirProgressWhenTheLibraryTellsIt) {
  Scenario telling;
  telling.inputs.automatic = true;
  telling.library.cotepeContents = ReadFile(VIZOD_RUN_DATA "/one_service_item.cotepe");
  telling.library.progressSteps =
      std::vector<DeviceLibrary::CaptureProgress>{{0, 400}, {100, 400}, {100, 400}, {400, 400}};
  ASSERT_EQ(telling.Run().end, RunOutcome::End::kWritten);
  const int unknown = RunUi::kProgressUnknown;
  EXPECT_EQ(telling.ui.Progress(), (std::vector<int>{0, 25, 100, unknown, 0, 25, 100, unknown}));

  Scenario silent;
  silent.inputs.automatic = true;
  silent.library.cotepeContents = telling.library.cotepeContents;
  ASSERT_EQ(silent.Run().end, RunOutcome::End::kWritten);
  EXPECT_TRUE(silent.ui.Progress().empty());
}

// A failed detection shows nothing of its own: the captures and everything after them still
// happen, and the reads use the captured paths.
TEST(GenerationRun, FailedDetectionGoesOnToTheCaptures) {
  for (const bool detectFails : {true, false}) {
    SCOPED_TRACE(detectFails ? "detection fails" : "connection fails");
    Scenario s;
    s.inputs.automatic = true;
    s.inputs.mfPath = "/typed/ignored";
    if (detectFails)
      s.library.detectResult = 0;
    else
      s.library.connectResult = 0;
    s.library.cotepeResult = 25;
    s.Run();
    Log expected = {kAskFolder, kDetect};
    if (!detectFails) expected.push_back(kConnect);
    const std::string cotepe = "ArquivoEletronicoCOTEPE /captured/MF.BIN|/captured/MFD.BIN|" +
                               s.CotepePath("KV0123") + "|" + FormatShortDate(s.inputs.start) +
                               "|" + FormatShortDate(s.inputs.end) + "|28";
    Log rest = {kCaptureMf,
                kCaptureMfd,
                "ExtrairInformacoesECF /captured/MF.BIN 1933 0",
                "ExtrairInformacoesECF /captured/MFD.BIN 1933 0",
                "ExtrairInformacoesECF /captured/MF.BIN 1933 0",
                cotepe,
                "error: A impressora não registrou movimento no período escolhido, e não há o que "
                "enviar à prefeitura.\r\nConfira as datas do período e a impressora escolhida."
                "\r\n\r\nDetalhe: código 25"};
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(s.log, expected);
  }
}

// A failed COTEPE call is reported with its code and text, and whatever the library left at the
// COTEPE path is deleted. The file names use the serial without its surrounding blanks.
TEST(GenerationRun, CotepeFailureIsReportedAndItsFileDeleted) {
  const std::vector<std::pair<int16_t, std::string>> rows = {
      {25,
       "A impressora não registrou movimento no período escolhido, e não há o que enviar à "
       "prefeitura.\r\nConfira as datas do período e a impressora escolhida.\r\n\r\n"
       "Detalhe: código 25"},
      {31,
       "Não foi possível gerar o arquivo do período.\r\nTente de novo; se a falha continuar, "
       "procure a assistência técnica com o detalhe abaixo.\r\n\r\nDetalhe: código 31"},
      {-1,
       "Não foi possível gerar o arquivo do período: Processo interrompido pela aplicação\r\n"
       "Tente de novo; se a falha continuar, procure a assistência técnica com o detalhe abaixo."
       "\r\n\r\nDetalhe: código -1"},
  };
  for (const auto& [code, message] : rows) {
    SCOPED_TRACE(code);
    Scenario s;
    s.inputs.end = s.inputs.start;  // a one-day period is a valid period
    SetSerial(s, " \tKV 0123  ");
    s.library.cotepeResult = code;
    s.library.cotepeContents = "partial";
    s.Run();
    EXPECT_EQ(s.log, (Log{kReadMf, kReadMfd, kReadMf, kAskFolder, s.CotepeCall("KV 0123"),
                          "error: " + message}));
    EXPECT_TRUE(s.FolderContents().empty());
  }
}

// When the library names the system's reason for a failed write, it follows the library's own
// text, before any hint; a library that cannot tell (the printer maker's) leaves the text as it is.
TEST(GenerationRun, FailedWritesNameTheSystemsReasonWhenTheLibraryGivesIt) {
  const std::string full = "não há espaço livre no disco";
  struct Row {
    const char* name;
    std::optional<std::string> reason;
    std::function<void(Scenario&)> arrange;
    std::string shown;
  };
  const auto cotepeFails = [](Scenario& s) { s.library.cotepeResult = 10; };
  const auto mfCaptureFails = [](Scenario& s) {
    s.inputs.automatic = true, s.library.captureMfResult = 15;
  };
  const std::string captureHint =
      "\r\nVerifique se há espaço livre e permissão de gravação na pasta do programa.";
  const std::vector<Row> rows = {
      {"COTEPE file", full, cotepeFails,
       "error: Não foi possível gravar na pasta {folder}: " + full +
           ".\r\nEscolha outra pasta (Documentos, por exemplo) e gere de novo.\r\n\r\n"
           "Detalhe: código 10"},
      {"COTEPE file, no reason known", std::nullopt, cotepeFails,
       "error: Não foi possível gravar na pasta {folder}: a pasta não aceita gravação ou está "
       "cheia.\r\nEscolha outra pasta (Documentos, por exemplo) e gere de novo.\r\n\r\n"
       "Detalhe: código 10"},
      {"captured dump", "sem permissão", mfCaptureFails,
       "error: Não foi possível capturar a MF da impressora." + captureHint +
           "\r\n\r\nDetalhe: código 15 (sem permissão)"},
      {"captured dump, no reason known", std::nullopt, mfCaptureFails,
       "error: Não foi possível capturar a MF da impressora." + captureHint +
           "\r\n\r\nDetalhe: código 15"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Scenario s;
    std::string shown = row.shown;
    if (const std::size_t at = shown.find("{folder}"); at != std::string::npos)
      shown.replace(at, 8, s.folder.string());
    s.library.failureReason = row.reason;
    row.arrange(s);
    s.Run();
    EXPECT_EQ(s.log.back(), shown);
  }
}

TEST(GenerationRun, ConversionErrorEndsTheRunAndRemovesTheCotepeFile) {
  Scenario s;
  s.library.cotepeContents = ReadFile(VIZOD_RUN_DATA "/one_service_item.cotepe");
  fs::create_directory(s.RpsPath("KV0123"));  // the RPS file cannot be written
  EXPECT_THROW(s.Run(), UserError);
  EXPECT_FALSE(fs::exists(fs::path(s.CotepePath("KV0123")).parent_path()));
}

// The library writes the COTEPE file into a new folder that only the user may enter, away from
// the output folder, and the folder is gone once the run ends, whether the run wrote the RPS file
// or the library failed. A file of the user's own with the COTEPE file's name stays.
TEST(GenerationRun, CotepeFileLivesInAPrivateFolderOfTheRunsOwn) {
  for (const int16_t result : {0, 25}) {
    SCOPED_TRACE(result);
    Scenario s;
    std::ofstream(s.UsersCotepePath("KV0123")) << "the user's own file";
    s.library.cotepeResult = result;
    s.library.cotepeContents = ReadFile(VIZOD_RUN_DATA "/one_service_item.cotepe");
    s.Run();
    const fs::path cotepeFolder = fs::path(s.library.cotepeOutput).parent_path();
    EXPECT_EQ(fs::path(s.library.cotepeOutput).filename(), "TDMKV0123.TXT");
    EXPECT_FALSE(fs::equivalent(cotepeFolder.parent_path(), s.folder));
#if !defined(_WIN32)
    EXPECT_EQ(s.library.cotepeFolderMode, fs::perms::owner_all);
#endif
    EXPECT_FALSE(fs::exists(cotepeFolder));
    EXPECT_EQ(ReadFile(s.UsersCotepePath("KV0123")), "the user's own file");
    // The user's file, then the batch and the period's report (HTML and CSV) when written.
    EXPECT_EQ(s.FolderContents().size(), result == 0 ? 4u : 1u);
  }
}

// The period's report beside the batch, named by the serial the batch is named by.
const std::string kReport = "RELATORIO_KV0123_20261101_20261130";

TEST(GenerationRun, WritesTheRpsFileAndDeletesTheCotepeFile) {
  Scenario s;
  s.library.cotepeContents = ReadFile(VIZOD_RUN_DATA "/one_service_item.cotepe");
  SetIm(s.library.mfdInfo, 1, "99999999");  // the conversion takes the IM of the MF dump
  const RunOutcome outcome = s.Run();
  EXPECT_EQ(s.log, (Log{kReadMf, kReadMfd, kReadMf, kAskFolder, s.CotepeCall("KV0123"),
                        "plain: Gerado o arquivo " + s.RpsPath("KV0123") +
                            "\r\n\r\nPeríodo: 01/11/2026 a 30/11/2026\r\nCupons lidos: 1"
                            "\r\nLinhas de RPS: 1\r\nTotal dos serviços: R$ 100,00"
                            "\r\n\r\nA prefeitura aceitaria o arquivo: 0 erros, 0 alertas."
                            // The printer's file holds no Z reduction to pair the coupon with.
                            "\r\n\r\nNenhuma redução Z no período para conferir; veja o "
                            "relatório"
                            "\r\nRelatório: " +
                            s.folder.string() + kPathSeparator + kReport + ".html"}));
  std::vector<fs::path> contents = s.FolderContents();
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<fs::path>{s.folder / (kReport + ".csv"),
                                             s.folder / (kReport + ".html"), s.RpsPath("KV0123")}));
  const std::string rps = ReadFile(s.RpsPath("KV0123"));
  EXPECT_NE(rps.substr(0, rps.find('\r')).find("12345678"), std::string::npos) << rps;

  EXPECT_EQ(outcome.end, RunOutcome::End::kWritten);
  EXPECT_TRUE(outcome.Succeeded());
  EXPECT_EQ(outcome.rpsPath, s.RpsPath("KV0123"));
  // What the outcome says agrees with the trailer written.
  const std::string trailer = rps.substr(rps.rfind("\r\n9") + 2);
  EXPECT_EQ(outcome.conversion.detailLines, std::stoll(trailer.substr(1, 7)));
  EXPECT_EQ(outcome.conversion.detailLines, 1);
  EXPECT_EQ(outcome.conversion.servicesTotal, std::stoll(trailer.substr(8, 15)));
  EXPECT_EQ(outcome.conversion.coupons, 1);
  EXPECT_EQ(outcome.conversion.periodStart, "20261101");
  EXPECT_EQ(outcome.conversion.periodEnd, "20261130");
  EXPECT_TRUE(outcome.conversion.check.Clean());
}

// The window learns the folder to offer opening; the summary names the dumps only when the run
// captured them.
TEST(GenerationRun, CompletionCarriesTheFolderAndTheCapturedDumps) {
  struct CompletionUi : RecordingUi {
    using RecordingUi::RecordingUi;
    std::vector<std::pair<bool, std::string>> completions;  // accepted, folder
    std::string text;
    std::string report;
    void OfferReport(const std::string& htmlPath) override { report = htmlPath; }
    void ShowCompletion(const std::string& shown, bool accepted,
                        const std::string& folder) override {
      completions.emplace_back(accepted, folder);
      text = shown;
    }
  };
  for (const bool automatic : {true, false}) {
    SCOPED_TRACE(automatic ? "automatic" : "manual");
    Scenario s;
    CompletionUi ui(s.log);
    ui.folder = s.folder.string();
    s.inputs.automatic = automatic;
    s.library.cotepeContents = ReadFile(VIZOD_RUN_DATA "/one_service_item.cotepe");
    const RunOutcome outcome = GenerationRun(s.inputs, s.library, s.deviceInfo, ui);
    EXPECT_EQ(ui.completions, (std::vector<std::pair<bool, std::string>>{{true, ui.folder}}));
    EXPECT_EQ(outcome.outputFolder, ui.folder);
    const std::string dumps =
        "\r\n\r\nBinários capturados:\r\n   MF: /captured/MF.BIN\r\n   MFD: /captured/MFD.BIN";
    EXPECT_EQ(ui.text.ends_with(dumps), automatic) << ui.text;
    EXPECT_EQ(ui.report, outcome.reportPath);
    EXPECT_EQ(outcome.reportPath, (s.folder / (kReport + ".html")).string());
    EXPECT_NE(ui.text.find("\r\nRelatório: " + outcome.reportPath), std::string::npos);
    EXPECT_EQ(outcome.capturedDumps.mf, automatic ? "/captured/MF.BIN" : "");
    EXPECT_EQ(outcome.capturedDumps.mfd, automatic ? "/captured/MFD.BIN" : "");
  }
}

TEST(GenerationRun, StagesFollowTheRunsSteps) {
  using enum RunStage;
  for (const bool automatic : {true, false}) {
    Scenario s;
    s.inputs.automatic = automatic;
    s.library.cotepeContents = ReadFile(VIZOD_RUN_DATA "/one_service_item.cotepe");
    ASSERT_EQ(s.Run().end, RunOutcome::End::kWritten);
    const std::vector<RunStage> expected =
        automatic
            ? std::vector{kDetecting, kCapturingMf, kCapturingMfd, kGeneratingCotepe, kConverting}
            : std::vector{kGeneratingCotepe, kConverting};
    EXPECT_EQ(s.ui.stages, expected) << (automatic ? "automatic" : "manual");
  }
}

// The printer's file holds dates São Paulo refuses on the day of the run: the file stays for the
// user to look at and the run says that it failed.
TEST(GenerationRun, FileThePrefeituraWouldRejectIsKeptAndReportedAsAnError) {
  Scenario s;
  s.library.cotepeContents = ReadFile(VIZOD_RUN_DATA "/one_service_item.cotepe");
  s.inputs.end = 2026y / November / 3;
  s.inputs.today = 2026y / November / 4;
  s.inputs.writeReport = false;
  const RunOutcome outcome = s.Run();
  ASSERT_EQ(s.log.size(), 6u);
  EXPECT_EQ(s.log.back(),
            "error: O arquivo foi gravado, mas a prefeitura o rejeitaria: 2 erros."
            "\r\nLinha 1: Erro 107: data final do cabeçalho não pode ser posterior a hoje: "
            "gere o arquivo após o fim do período (30/11/2026, hoje é 04/11/2026)"
            "\r\nLinha 2: Erro 313: data de emissão não pode ser posterior a hoje "
            "(05/11/2026, hoje é 04/11/2026)"
            "\r\n\r\nNão envie este arquivo: corrija o que os erros apontam e gere o lote de novo. "
            "Para ver todas as ocorrências: vizod-cli check " +
                s.RpsPath("KV0123") + "\r\n\r\nO arquivo está em: " + s.RpsPath("KV0123"));
  EXPECT_EQ(s.FolderContents(), std::vector<fs::path>{s.RpsPath("KV0123")});
  EXPECT_EQ(outcome.end, RunOutcome::End::kWritten);
  EXPECT_FALSE(outcome.Succeeded());
  EXPECT_EQ(outcome.conversion.check.errors, 2);
}

// A period whose coupons hold no service item has nothing to send: no RPS file is written, and
// an earlier batch of the folder is not touched; the report is written and says why.
TEST(GenerationRun, PeriodWithoutServicesWritesNoRpsFile) {
  Scenario s;
  std::string cotepe = ReadFile(VIZOD_RUN_DATA "/one_service_item.cotepe");
  cotepe.erase(cotepe.find("\nE15") + 1);  // the coupon keeps its goods only
  s.library.cotepeContents = cotepe;
  const RunOutcome outcome = s.Run();
  ASSERT_FALSE(s.log.empty());
  EXPECT_EQ(s.log.back().substr(0, s.log.back().find("\r\n\r\n")),
            "error: Não houve serviços no período de 01/11/2026 a 30/11/2026: nenhum dos 1 "
            "cupons lidos tem item de serviço, e não há RPS a enviar à prefeitura: nenhum arquivo "
            "RPS foi gravado. Se a loja prestou serviços nesse período, confira as datas e a "
            "impressora escolhida.");
  std::vector<fs::path> contents = s.FolderContents();
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents,
            (std::vector<fs::path>{s.folder / (kReport + ".csv"), s.folder / (kReport + ".html")}));
  EXPECT_NE(ReadFile(s.folder / (kReport + ".html")).find("Nenhum arquivo RPS gravado"),
            std::string::npos);
  EXPECT_TRUE(outcome.rpsPath.empty());
  EXPECT_TRUE(outcome.conversion.emptyBatchOmitted);
  EXPECT_FALSE(outcome.Succeeded());
}

// The same period written again into one folder asks first, naming the earlier file; "Cancelar"
// leaves it as it was and writes nothing, "Substituir" replaces it and the summary says so. An
// automatic run called off there keeps the dumps it captured, for the window to offer them.
TEST(GenerationRun, AsksBeforeReplacingAnEarlierBatchOfThePeriod) {
  for (const bool automatic : {false, true}) {
    for (const bool replace : {false, true}) {
      SCOPED_TRACE(std::string(automatic ? "automatic" : "manual") +
                   (replace ? ", Substituir" : ", Cancelar"));
      Scenario s;
      s.inputs.automatic = automatic;
      s.inputs.writeReport = false;
      s.ui.replace = replace;
      s.library.cotepeContents = ReadFile(VIZOD_RUN_DATA "/one_service_item.cotepe");
      std::ofstream(s.RpsPath("KV0123"), std::ios::binary) << "earlier batch";
      const RunOutcome outcome = s.Run();
      const auto asked = std::find_if(s.log.begin(), s.log.end(), [](const std::string& entry) {
        return entry.rfind("replace? ", 0) == 0;
      });
      ASSERT_NE(asked, s.log.end());
      EXPECT_EQ(asked->substr(0, asked->find(" (gravado em ")),
                "replace? Este período desta impressora já foi gerado nesta pasta:\r\n   " +
                    s.RpsPath("KV0123"));
      EXPECT_NE(asked->find("\"Substituir\" apaga o lote anterior"), std::string::npos);
      if (!replace) {
        EXPECT_EQ(asked + 1, s.log.end());  // nothing after the question
        EXPECT_EQ(outcome.end, RunOutcome::End::kCancelled);
        EXPECT_EQ(ReadFile(s.RpsPath("KV0123")), "earlier batch");
        EXPECT_EQ(outcome.capturedDumps.mf, automatic ? "/captured/MF.BIN" : "");
        EXPECT_EQ(outcome.capturedDumps.mfd, automatic ? "/captured/MFD.BIN" : "");
        continue;
      }
      EXPECT_TRUE(outcome.Succeeded());
      EXPECT_NE(ReadFile(s.RpsPath("KV0123")), "earlier batch");
      ASSERT_EQ(outcome.replaced.size(), 1u);
      EXPECT_NE(s.log.back().find("\r\n\r\nSubstituído o lote anterior do mesmo período: " +
                                  s.RpsPath("KV0123") + " (gravado em "),
                std::string::npos)
          << s.log.back();
    }
  }
}

// "Cancelar" (Esc) in the box of the printer found stops the run before the capture.
TEST(GenerationRun, CancelInTheDetectionBoxStopsBeforeTheCapture) {
  Scenario s;
  s.inputs.automatic = true;
  s.ui.goOnAfterDetection = false;
  EXPECT_EQ(s.Run().end, RunOutcome::End::kAborted);
  EXPECT_EQ(s.log, (Log{kAskFolder, kDetect, kConnect, kDetectedBlank}));
  EXPECT_TRUE(s.FolderContents().empty());
}

TEST(GenerationRun, OutcomeOfRunsThatWriteNothing) {
  Scenario invalid;
  invalid.inputs.start = 2026y / December / 1;
  EXPECT_EQ(invalid.Run().end, RunOutcome::End::kStopped);

  Scenario cancelled;
  cancelled.ui.folder.clear();
  EXPECT_EQ(cancelled.Run().end, RunOutcome::End::kCancelled);

  Scenario failed;
  failed.library.cotepeResult = 25;
  const RunOutcome outcome = failed.Run();
  EXPECT_EQ(outcome.end, RunOutcome::End::kStopped);
  EXPECT_FALSE(outcome.Succeeded());
}

// A dump kept in the output folder under the RPS file's name would be overwritten: the run
// refuses before the library writes anything.
TEST(GenerationRun, RefusesOutputsThatAreItsOwnDumps) {
  for (const bool mf : {true, false}) {
    SCOPED_TRACE(mf ? "MF" : "MFD");
    Scenario s;
    const std::string dump = s.RpsPath("KV0123");
    // Reached through another spelling of the same folder, as the file system sees it.
    const std::string named = s.folder.string() + "/./" + fs::path(dump).filename().string();
    std::ofstream(dump) << "dump bytes";
    s.library.cotepeContents = "written over";
    (mf ? s.inputs.mfPath : s.inputs.mfdPath) = named;
    if (mf) s.library.mfPath = named;
    s.Run();
    ASSERT_FALSE(s.log.empty());
    EXPECT_EQ(s.log.back(), "error: O arquivo de saída " + dump + " é o próprio arquivo " +
                                "binário da " + (mf ? "MF" : "MFD") + ". Escolha outra pasta.");
    EXPECT_EQ(ReadFile(dump), "dump bytes");
    EXPECT_EQ(s.FolderContents().size(), 1u);
  }
}

// A window whose user asks to stop the run as the run reaches `stage`.
struct CancellingUi : RecordingUi {
  CancellingUi(Log& log, RunCancellation& cancellation, RunStage stage)
      : RecordingUi(log), cancellation_(cancellation), stage_(stage) {}
  void ShowStage(RunStage stage) override {
    RecordingUi::ShowStage(stage);
    if (stage == stage_) cancellation_.Request();
  }

 private:
  RunCancellation& cancellation_;
  RunStage stage_;
};

// A stop asked for while the library captures the MFD: the library is asked to stop, the run
// ends without another message, and the MF dump it captured goes with its folder.
TEST(GenerationRun, StopDuringACaptureRemovesTheCapturedDumpsAndShowsNothing) {
  Scenario s;
  s.inputs.automatic = true;
  const fs::path captureFolder = s.scratch.path() / "capture";
  fs::create_directories(captureFolder);
  s.library.capturedMfPath = (captureFolder / "KV0123.MF").string();
  s.library.writesCapturedDumps = true;
  s.library.captureBlocksUntilCancelled = 1;
  RunCancellation cancellation;

  RunOutcome outcome;
  std::thread run(
      [&] { outcome = GenerationRun(s.inputs, s.library, s.deviceInfo, s.ui, &cancellation); });
  while (!s.library.capturing) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(fs::exists(s.library.capturedMfPath));
  cancellation.Request();
  run.join();

  EXPECT_EQ(outcome.end, RunOutcome::End::kAborted);
  EXPECT_GE(s.library.cancelRequests.load(), 1);
  // The folder, the detection, its box, and the two captures: nothing after.
  ASSERT_EQ(s.log.size(), 6u);
  EXPECT_EQ(s.log[5], kCaptureMfd);
  EXPECT_FALSE(fs::exists(captureFolder));
  EXPECT_TRUE(s.FolderContents().empty());
  EXPECT_TRUE(outcome.capturedDumps.mf.empty() && outcome.capturedDumps.mfd.empty());
}

// A stop between the steps, or while a step works that cannot be stopped midway: the run ends
// at the next step without a message, and leaves no COTEPE file, batch or report; a batch of an
// earlier run under the same name stays as it was.
TEST(GenerationRun, StopAtAnyStepLeavesNoFileAndShowsNothing) {
  struct Row {
    RunStage stage;
    bool automatic;
    std::size_t calls;  // what the log holds: the calls made before the stop
  };
  for (const Row& row :
       {Row{RunStage::kCapturingMf, true, 3}, Row{RunStage::kGeneratingCotepe, false, 6},
        Row{RunStage::kConverting, false, 6}}) {
    SCOPED_TRACE(static_cast<int>(row.stage));
    Scenario s;
    RunCancellation cancellation;
    CancellingUi ui(s.log, cancellation, row.stage);
    ui.folder = s.folder.string();
    s.inputs.automatic = row.automatic;
    s.library.detectResult = 0;  // no detection box
    s.library.cotepeContents = ReadFile(VIZOD_RUN_DATA "/one_service_item.cotepe");
    std::ofstream(s.RpsPath("KV0123"), std::ios::binary) << "earlier batch";

    const RunOutcome outcome = GenerationRun(s.inputs, s.library, s.deviceInfo, ui, &cancellation);

    EXPECT_EQ(outcome.end, RunOutcome::End::kAborted);
    EXPECT_EQ(s.log.size(), row.calls) << s.log.back();
    EXPECT_EQ(s.FolderContents(), (std::vector<fs::path>{s.RpsPath("KV0123")}));
    EXPECT_EQ(ReadFile(s.RpsPath("KV0123")), "earlier batch");
    if (!s.library.cotepeOutput.empty()) {
      EXPECT_FALSE(fs::exists(fs::path(s.library.cotepeOutput).parent_path()));
    }
  }
}

}  // namespace
}  // namespace vizod::testing
