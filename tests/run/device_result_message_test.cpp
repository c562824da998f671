#include <gtest/gtest.h>

#include <set>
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
  inputs.start = inputs.end = std::chrono::year(2026) / 11 / 1;
  inputs.mfPath = library.mfPath;
  inputs.mfdPath = "/dumps/SAMPLE.MFD";
  DeviceInfo deviceInfo;
  GenerationRun(inputs, library, deviceInfo, ui);
  return log.back();
}

TEST(DeviceResultMessage, EveryFailureOfTheLibraryReachesTheUserWithATextOfItsOwn) {
  std::set<std::string> texts;
  for (int16_t code = -2; code <= 30; ++code) {
    if (code == 0) continue;
    const std::string prefix = "plain: Erro: " + std::to_string(code) + "-";
    const std::string seen = WhatTheUserSees(code);
    ASSERT_EQ(seen.substr(0, prefix.size()), prefix) << seen;
    const std::string text = seen.substr(prefix.size());
    EXPECT_FALSE(text.empty()) << code;
    EXPECT_TRUE(texts.insert(text).second) << code << " repeats " << text;
  }
  EXPECT_EQ(WhatTheUserSees(26),
            "plain: Erro: 26-Não é possível gerar TDM a partir dos dados "
            "informados.");
  // Failures the user can act on add what to check, on a line of its own.
  EXPECT_EQ(WhatTheUserSees(28),
            "plain: Erro: 28-Assinatura inválida.\r\n"
            "O arquivo pode ter sido alterado ou danificado: capture os binários de novo.");
}

TEST(DeviceResultMessage, CodesOutsideTheLibrarysNumberingHaveNoText) {
  for (int16_t code : {-32768, -3, 31, 32767})
    EXPECT_EQ(WhatTheUserSees(code), "plain: Erro: " + std::to_string(code) + "-") << code;
}

}  // namespace
}  // namespace vizod::testing
