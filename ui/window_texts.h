#pragma once

// The captions and fixed texts of the main window and the About box, in UTF-8, for every
// toolkit that shows them; each window converts them to its own form of text.

#include <string>
#include <string_view>

#include "base/version.h"

namespace vizod {

// The taskbar name, the caption of the plain messages and of the general error report, the
// product name in the About box.
inline constexpr const char* kApplicationTitle = "VIZOD-U (Registro Provisório de Serviços NFS-e)";

// The main window's title bar: the caption and the version, one after the other.
inline constexpr const char* kMainWindowCaption =
    "Gerador de Arquivo RPS de Cupons Fiscais (NFS-e) ";
inline constexpr const char* kMainWindowVersion = "Versão " VIZOD_VERSION;

inline constexpr const char* kSourceGroupCaption = "F&onte de Dados ";
inline constexpr const char* kManualModeCaption = "&Informar caminho para binários";
inline constexpr const char* kAutomaticModeCaption = "Download &automático dos binários";
inline constexpr const char* kPeriodGroupCaption = "Seleção da da&ta de movimento";
inline constexpr const char* kStartDateCaption = "Data i&nicial:";
inline constexpr const char* kEndDateCaption = "Data &final:";
inline constexpr const char* kDumpFilesGroupCaption = "Seleção dos arqui&vos binários";
inline constexpr const char* kMfPathCaption = "Binário &MF:";
inline constexpr const char* kMfdPathCaption = "Binário MF&D:";
inline constexpr const char* kChooseFileCaption = "...";
inline constexpr const char* kDiscountCaption = "D&esconto para ISSQN habilitado no ECF";
inline constexpr const char* kGenerateCaption = "&Gera Arquivo de lote RPS";

inline constexpr const char* kProgramMenuCaption = "&Programa";
inline constexpr const char* kSaoPauloMenuCaption = "SP - Nota Fiscal &Paulistana ";
inline constexpr const char* kAboutMenuCaption = "&Sobre";
// Opens the user's guide.
inline constexpr const char* kHelpMenuCaption = "A&juda";
inline constexpr const char* kExitMenuCaption = "Sai&r";
// Panel 1 of the upper status bar once São Paulo is selected.
inline constexpr const char* kSaoPauloPanelText = "Nota Fiscal Paulistana (São Paulo-SP)";

// The dump choosers' filters: description and pattern pairs separated by "|". The chooser
// selects the second entry.
inline constexpr const char* kMfFilter = "Todos (*.*)|*.*|Dispositivos de MF (*.MF)|*.MF";
inline constexpr const char* kMfdFilter = "Todos (*.*)|*.*|Dispositivos de MFD (*.MFD)|*.MFD";
inline constexpr int kDumpFilterIndex = 2;

inline constexpr const char* kAboutCaption = "Sobre";
// The program's one version, in the title bar and the About box alike.
inline constexpr const char* kAboutVersion = kMainWindowVersion;
// The device library as the About box names it: its file's name on this system and its version.
std::string AboutLibraryText();
// The device library file the program loads, so that the shop sees whether the maker's library
// is the one in use (device/library_loader.h).
std::string AboutLibraryInUseText();
inline constexpr const char* kAboutCopyright = "Copyright © VIZOD-U. Todos os direitos reservados.";
inline constexpr const char* kAboutComments =
    "Aplicativo gerador do arquivo digital para ECFs térmicos.";

// Captions of the run's messages: a failure, a batch written that should not be sent, a batch
// ready to send, and the detection box.
inline constexpr const char* kErrorCaption = "Erro";
inline constexpr const char* kWarningCaption = "Atenção";
inline constexpr const char* kDoneCaption = "Concluído";
inline constexpr const char* kDetectionCaption = "Detecção Automática";
// The completion message's second button, which opens the output folder.
inline constexpr const char* kOpenFolderCaption = "Abrir pasta";
// The completion message's button that opens the period's report in the user's browser.
inline constexpr const char* kOpenReportCaption = "Ver relatório";
// Told when the shell's folder browser hands back a choice that has no path on disk.
inline constexpr const char* kFolderNotOnDisk =
    "A pasta escolhida não fica no disco. Escolha outra pasta.";

// The general error report's text for an error's own: a full stop is added when the last
// character's code is above that of ".". UTF-8 in and out (a last byte of a multi-byte
// character is above "." as its character is).
std::string ErrorReportText(std::string_view text);

// The status bar's text while the device library reads a dump chosen in a file chooser.
inline constexpr const char* kReadingChosenDump = "Lendo o arquivo escolhido...";

// The progress panel's busy indicator moves by this much of its 0 to 100 range at each step.
inline constexpr int kBusyStepMilliseconds = 100;
int NextBusyPosition(int position);

// What the progress panel shows for a capture's progress as the run reports it (0 to 100, or
// RunUi::kProgressUnknown): the bar at that position, or the busy indicator when the capture
// cannot tell.
struct ProgressPanel {
  bool busy = true;
  int position = 0;
};
ProgressPanel ProgressPanelFor(int percent);

// The status bar's text while a capture tells how far it has got: the stage's text, the
// percentage and, once there is something to go by, the time left at the pace so far
// ("Capturando a MFD... 40% (faltam 1 min 30 s)").
std::string CaptureStatusText(std::string_view stageText, int percent, double elapsedSeconds);

// The button that stops a run (btnCancelar), usable only while a run works; Esc presses it then.
inline constexpr const char* kCancelCaption = "&Cancelar";
// The question a close asked for during a run puts, with "Sim" and "Não".
inline constexpr const char* kStopRunQuestion =
    "A geração ainda está em andamento. Deseja interrompê-la e fechar o programa?";
// The status bar's text while a stopped run winds down, and once it has.
inline constexpr const char* kCancellingRun = "Cancelando a geração...";
inline constexpr const char* kRunCancelled = "Geração cancelada.";

}  // namespace vizod
