/*
 * Tests the final message a GenerationRun shows when the fake library's COTEPE operation returns a
 * chosen code. WhatTheUserSees sets up a manual run whose dumps pass the earlier checks, so the
 * run reaches the COTEPE call, then returns the last log entry. Every nonzero code from -2 to 30
 * must give an "error: " text with the cause and advice on separate lines, ending with the code.
 * Codes outside that range get the general advice.
 */
#include <gtest/gtest.h>

#include <string>

#include "run/generation_run.h"
#include "run_fakes.h"
#include "tests/support/files.h"

namespace vizod::testing {
namespace {

// The run's last words when the library's COTEPE operation answers `code`.
std::string WhatTheUserSees(int16_t code) {
  Log log;
  FakeDeviceLibrary library(log);
  // Both dumps get the same serial and current user 1, with an IM in user 1's slot, so the serial
  // match and IM checks pass.
  for (DeviceInfo* info : {&library.mfInfo, &library.mfdInfo}) {
    info->SetText(DeviceInfo::kSerialOffset, DeviceInfo::kSerialWidth, "KV0123");
    info->SetCurrentUser(1);
    info->SetText(DeviceInfo::kImOffset + DeviceInfo::kImStride, DeviceInfo::kImWidth, "1234");
  }
  library.cotepeResult = code;
  test::TempFolder folder;
  RecordingUi ui(log);
  ui.folder = folder.path().string();
  RunInputs inputs;
  // A one-day period ending before today is valid, so the run is not stopped on its dates.
  inputs.start = inputs.end = std::chrono::year(2026) / 11 / 1;
  inputs.today = std::chrono::year(2026) / 12 / 1;
  inputs.mfPath = library.mfPath;
  inputs.mfdPath = "/dumps/SAMPLE.MFD";
  DeviceInfo deviceInfo;
  GenerationRun(inputs, library, deviceInfo, ui);
  return log.back();
}

// Every failure says what happened and what to do, with the library's code as the last line.
TEST(DeviceResultMessage, EveryFailureOfTheLibraryEndsWithItsCode) {
  // Code 0 is skipped because it is the one value not expected to end the run in an error.
  for (int16_t code = -2; code <= 30; ++code) {
    if (code == 0) continue;
    const std::string seen = WhatTheUserSees(code);
    const std::string detail = "\r\n\r\nDetalhe: código " + std::to_string(code);
    // rfind at position 0 only matches a prefix, so this checks that the message starts with
    // "error: ".
    ASSERT_EQ(seen.rfind("error: ", 0), 0u) << seen;
    ASSERT_TRUE(seen.ends_with(detail)) << seen;
    // What happened, then what to do, on a line of its own.
    EXPECT_NE(seen.substr(0, seen.size() - detail.size()).find("\r\n"), std::string::npos) << seen;
  }
  EXPECT_EQ(WhatTheUserSees(26),
            "error: Não foi possível gerar o arquivo do período: Não é possível gerar TDM a "
            "partir dos dados informados.\r\nTente de novo; se a falha continuar, procure a "
            "assistência técnica com o detalhe abaixo.\r\n\r\nDetalhe: código 26");
  EXPECT_EQ(WhatTheUserSees(28),
            "error: Não foi possível gerar o arquivo do período: Assinatura inválida.\r\n"
            "O arquivo pode ter sido alterado ou danificado: capture os binários de novo."
            "\r\n\r\nDetalhe: código 28");
}

TEST(DeviceResultMessage, CodesOutsideTheLibrarysNumberingGetTheGeneralAdvice) {
  // These are the int16 extremes and the values just outside -2..30.
  for (int16_t code : {-32768, -3, 31, 32767})
    EXPECT_EQ(WhatTheUserSees(code),
              "error: Não foi possível gerar o arquivo do período.\r\nTente de novo; se a falha "
              "continuar, procure a assistência técnica com o detalhe abaixo.\r\n\r\n"
              "Detalhe: código " +
                  std::to_string(code))
        << code;
}

}  // namespace
}  // namespace vizod::testing
