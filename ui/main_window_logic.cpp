#include "ui/main_window_logic.h"

#include <utility>

#include "base/folders.h"
#include "base/ini_file.h"
#include "base/text.h"

namespace vizod {

namespace {

constexpr const char* kSaoPaulo = "SP";

// The settings files hold Windows-1252 text; the window shows UTF-8.
std::string ReadSetting(const std::string& iniPath, const char* section, const char* key,
                        const std::string& defaultValue) {
  return Windows1252ToUtf8(ReadIniString(iniPath, section, key, Utf8ToWindows1252(defaultValue)));
}

void WriteSetting(const std::string& iniPath, const char* section, const char* key,
                  const std::string& value) {
  WriteIniString(iniPath, section, key, Utf8ToWindows1252(value));
}

}  // namespace

MainWindowLogic::MainWindowLogic(std::string programFolder, MainWindowView& view)
    : programFolder_(std::move(programFolder)), view_(view) {}

std::string MainWindowLogic::RpsIniPath() const {
  return programFolder_ + "RPS.INI";
}

std::string MainWindowLogic::GeradorIniPath() const {
  return programFolder_ + "gerador.ini";
}

void MainWindowLogic::Activate() {
  if (activated_) return;
  activated_ = true;
  municipality_ = ReadSetting(RpsIniPath(), "CONFIG", "DEFAULT", kSaoPaulo);
  if (municipality_ == kSaoPaulo) SelectSaoPaulo();
  view_.SetPeriod(view_.Today());
  view_.FocusStartDate();
  view_.EnableDumpFiles(true);
}

void MainWindowLogic::SelectManualMode() {
  view_.EnableDumpFiles(true);
}

void MainWindowLogic::SelectAutomaticMode() {
  view_.EnableDumpFiles(false);
}

void MainWindowLogic::SelectSaoPaulo() {
  view_.ShowSaoPauloSelected();
  municipality_ = kSaoPaulo;
  WriteSetting(GeradorIniPath(), "Config", "DEFAULT", municipality_);
}

void MainWindowLogic::ChooseDumpFile(MemoryKind kind) {
  const std::string folder = ReadSetting(RpsIniPath(), "PATH", "Binarios", kRootFolder);
  const std::optional<std::string> chosen = view_.ChooseDumpFile(kind, folder);
  if (!chosen) return;
  view_.SetDumpPath(kind, *chosen);
  WriteSetting(RpsIniPath(), "PATH", "Binarios", FolderPart(*chosen));
}

RunInputs MainWindowLogic::GatherRunInputs() const {
  RunInputs inputs;
  inputs.start = view_.StartDate();
  inputs.end = view_.EndDate();
  inputs.automatic = view_.AutomaticSelected();
  inputs.mfPath = view_.DumpPath(MemoryKind::kMf);
  inputs.mfdPath = view_.DumpPath(MemoryKind::kMfd);
  inputs.discountEnabled = view_.DiscountEnabled();
  return inputs;
}

void MainWindowLogic::Generate(DeviceLibrary& library, RunUi& ui) {
  GenerationRun(GatherRunInputs(), library, deviceInfo_, ui);
}

}  // namespace vizod
