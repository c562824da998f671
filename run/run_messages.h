#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "convert/cotepe_to_rps.h"
#include "convert/field_helpers.h"
#include "device/device_info.h"
#include "run/earlier_batches.h"
#include "run/run_stage.h"

namespace vizod {

inline constexpr const char* kOutputFolderTitle = "Selecione a pasta para salvar o(s) arquivo(s)";

// The status bar's text while a run is in `stage`: "Detectando o ECF...", ...
const char* StageText(RunStage stage);

// The status bar's text while a close waits for the run to end.
inline constexpr const char* kClosingAfterRun =
    "Aguarde: a janela fecha assim que a geração terminar.";

// One line telling the user what to check after the device library's result `code`; empty for
// results with nothing to suggest.
std::string FailureHint(int code);

// The failures of a run as the user reads them: what happened, then what to do, then the device
// library's code (and the system's reason, when there is one) as a detail for the support.

// A capture of a dump from the printer failed; `detected` whether the printer answered the
// detection before it.
std::string CaptureFailureMessage(bool mf, int code, const std::optional<std::string>& reason,
                                  bool detected);
// Who the user named a dump through, which the advice of a message follows: a window's field and
// its "..." button, or a command line's option (--mf, --mfd).
enum class DumpNaming { kWindowField, kCommandLineOption };
// The field of a dump is empty.
std::string NoDumpChosenMessage(bool mf, DumpNaming naming = DumpNaming::kWindowField);
// A dump could not be read: `path` is the file the user named (or the run captured), `code` the
// library's answer, which names the other kind when the file is the other dump of the printer.
// The library's own reason, when it gave one (a settings file it cannot use, no usable key), is
// the hint: choosing the file again would not help.
std::string ReadFailureMessage(bool mf, bool captured, int code, const std::string& path,
                               DumpNaming naming = DumpNaming::kWindowField,
                               const std::optional<std::string>& reason = std::nullopt);
// The MF and the MFD named come from two printers (their serials, Windows-1252).
std::string DifferentPrintersMessage(std::string_view mfSerial, std::string_view mfdSerial);
// The printer (its serial, Windows-1252) holds no municipal registration.
std::string NoImMessage(std::string_view serial);
// The device library could not write the period's file into `folder`.
std::string CotepeFailureMessage(int code, const std::optional<std::string>& reason,
                                 const std::string& folder);

// What the detection box says about a printer that answered: its model, serial numbers,
// firmware, port and speed, lines ended by CR LF (CR LF LF between groups). The port is the one
// the library names (`portName`, "/dev/ttyUSB0"), else "COM" and its number.
std::string IdentificationMessage(const DeviceInfo& identification, int16_t port, int32_t speed,
                                  const std::optional<std::string>& portName = std::nullopt);

// The refusal of a typed dump path that does not fit the library's 512-byte path buffer.
std::string TypedPathTooLongMessage(bool mf);

// The refusal of a printer whose IM the batch's header cannot hold (more than 8 digits, only
// zeros, other characters).
std::string InvalidImMessage(std::string_view im, ImProblem problem);

// The refusal of a serial number that cannot stand in a file name.
std::string InvalidSerialMessage(std::string_view serial);

// The refusal of an output path that is one of the run's own dump files.
std::string OutputIsDumpMessage(const std::string& outputPath, bool mf);

// The refusal of an output folder where no file can be made, with the system's reason.
std::string UnwritableFolderMessage(const std::string& folder, const std::string& reason);

// The refusal of an output folder that is not an existing folder.
std::string OutputFolderMissingMessage(const std::string& folder);

// The completion's line when the device library accepted the dumps under the sample printer's
// demonstration key, having no settings file of its own.
inline constexpr const char* kDemonstrationKeyLine =
    "Atenção: as memórias foram aceitas com a chave de demonstração do exemplo, porque não há "
    "arquivo de configuração KVMFD.INI; qualquer um pode assinar com ela. Nomeie as chaves das "
    "impressoras da loja em KVMFD.INI ([Assinatura], ChavePublica1=...).";

// The question before a new batch replaces the files an earlier run of the same printer and
// period left in the folder: which they are and when they were written.
std::string ReplaceQuestion(const std::vector<EarlierBatchFile>& files);
// The completion's line naming the files the new batch replaced.
std::string ReplacedText(const std::vector<EarlierBatchFile>& files);
// The captions of the question's two answers.
inline constexpr const char* kReplaceAnswer = "Substituir";
inline constexpr const char* kKeepAnswer = "Cancelar";

// The question after a run that captured the dumps ended before writing anything: where the
// dumps are, and whether to keep them for manual mode.
std::string KeepCapturedDumpsQuestion(const std::string& mfPath, const std::string& mfdPath);

// "Gerado o arquivo " and the path; when São Paulo's rules found anything in the file, then the
// verdict, the first errors and the command that lists every finding.
std::string CompletionMessage(const std::string& rpsPath, const ConversionOutcome& conversion);

// "Itens de serviço cancelados no ECF, fora do lote: 3 (1 cupom cancelado inteiro)."; empty when
// the printer cancelled none of the period's service items.
std::string CancelledLeftOutText(const ConversionOutcome& conversion);

// A run that wrote no batch because none of the period's RPS is to be sent in one: they were
// sent before, or go by another way (the run's notes say which).
std::string NothingNewMessage(const ConversionOutcome& conversion);

// The dump files an automatic run captured and left on disk; both empty in manual mode, where
// the dumps are the user's own.
struct CapturedDumps {
  std::string mf;
  std::string mfd;
};

// An amount in centavos as Brazilians write reais: "R$ 1.234,56", "-R$ 0,05".
std::string FormatReais(std::int64_t centavos);

// What the run tells after writing the RPS file: "Gerado o arquivo " and the path, the period,
// the coupons read and the RPS lines written, the services total, the prefeitura's verdict, and
// where the captured dumps are. A file the prefeitura would reject has its own message: that it
// would, its first errors and where the file is; so has a period without services.
std::string CompletionSummary(const std::string& rpsPath, const ConversionOutcome& conversion,
                              const CapturedDumps& dumps);

}  // namespace vizod
