/*
 * Builds the Portuguese texts a generation run shows the user: progress stages, failures with the
 * device library's code, a detected printer's identification, questions about earlier batches or
 * captured dumps, and the messages that end a run. Every function only composes strings from the
 * values it is given, with "\r\n" between lines. CompletionSummary picks one of three endings from
 * the conversion outcome: no services, a batch the check rejects, or the written batch with its
 * counts. The check verdict and the rejection both list errors up to kErrorsShown and end with a
 * "vizod-cli check" command naming every written file.
 */
#include "run/run_messages.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/text.h"
#include "device/device_result.h"
#include "run/device_result_message.h"

namespace vizod {

namespace {

// The errors a completion message shows; the check command lists them all.
constexpr std::size_t kErrorsShown = 5;

// The verdict of São Paulo's rules; when the prefeitura would reject the file, its first errors;
// and the command that lists what the verdict counts.
std::string CheckVerdict(const std::vector<std::string>& rpsPaths, const RpsCheckReport& check) {
  // The command names every path, so a batch split into several files is checked as a whole. An
  // accepted batch with no alerts gets only the summary. An accepted batch with alerts also gets
  // the command to read them.
  std::string text = FormatCheckSummary(check);
  std::string command = "vizod-cli check";
  for (const std::string& path : rpsPaths) command += " " + path;
  if (check.Accepted()) {
    return check.alerts == 0 ? text : text + "\r\nPara ler os alertas: " + command;
  }
  // Only a rejected batch gets here. Its first errors are listed; alerts never are.
  std::size_t shown = 0;
  for (const RpsFinding& finding : check.findings) {
    // The loop uses continue, not break, once kErrorsShown errors are listed, so it still walks
    // every finding. For example, with 7 errors the text gets 5 finding lines and then the
    // command.
    if (finding.severity != RpsSeverity::kError || shown == kErrorsShown) continue;
    text += "\r\n" + FormatFinding(finding);
    ++shown;
  }
  return text + "\r\nPara ver todas as ocorrências: " + command;
}

// The last lines of a failure's message: the device library's code and the system's reason.
std::string WithDetail(std::string message, int code,
                       const std::optional<std::string>& reason = std::nullopt) {
  // A blank line separates the detail from the message. The reason is added in parentheses only
  // when it is present and not empty.
  message += "\r\n\r\nDetalhe: código " + std::to_string(code);
  if (reason && !reason->empty()) message += " (" + *reason + ")";
  return message;
}

// The "other" memory is named by passing !mf, as in ReadFailureMessage.
const char* KindName(bool mf) {
  return mf ? "MF" : "MFD";
}

// The files a conversion wrote; the path it was given when it wrote none.
std::vector<std::string> WrittenPaths(const std::string& rpsPath,
                                      const ConversionOutcome& conversion) {
  std::vector<std::string> paths;
  for (const RpsFileWritten& file : conversion.files) paths.push_back(file.path);
  // A conversion that wrote no file, such as an omitted empty batch, still gets the path it was
  // given, so the messages always name at least one file.
  if (paths.empty()) paths.push_back(rpsPath);
  return paths;
}

// "Gerado o arquivo " and the path, or, for a batch split across files, each of them.
std::string FilesWrittenText(const std::vector<std::string>& paths) {
  if (paths.size() == 1) return "Gerado o arquivo " + paths.front();
  // The "over 10 MB, send all" wording is used only when every path has "_parte". A mix, such as
  // one batch per IM, gets the plain list.
  const bool parts = std::all_of(paths.begin(), paths.end(), [](const std::string& path) {
    return path.find("_parte") != std::string::npos;
  });
  std::string text = "Gerados " + std::to_string(paths.size()) +
                     (parts ? " arquivos (o lote passa de 10 MB, o máximo que a prefeitura aceita "
                              "por arquivo; envie todos):"
                            : " arquivos:");
  for (const std::string& path : paths) text += "\r\n   " + path;
  return text;
}

// How many RPS went out without the buyer's CPF/CNPJ, and why; empty when none did.
std::string BuyersLeftOutText(const ConversionOutcome& conversion) {
  const std::int64_t invalid = conversion.rpsWithInvalidBuyer;
  const std::int64_t alphanumeric = conversion.rpsWithAlphanumericBuyer;
  // Zero in both counts gives an empty string, and callers test for that to skip the line. For
  // example, 2 invalid and 1 alphanumeric gives "…: 3 (2 com número inválido, 1 com CNPJ
  // alfanumérico, …)".
  if (invalid + alphanumeric == 0) return {};
  std::string text = "RPS sem o CPF/CNPJ do comprador: " + std::to_string(invalid + alphanumeric);
  std::string why;
  if (invalid > 0) why = std::to_string(invalid) + " com número inválido";
  if (alphanumeric > 0) {
    if (!why.empty()) why += ", ";
    why += std::to_string(alphanumeric) + " com CNPJ alfanumérico, que o arquivo não aceita";
  }
  text += " (" + why + ")";
  // The COO list holds only what the conversion put in firstCoosWithoutBuyer, which can be shorter
  // than the count above.
  if (!conversion.firstCoosWithoutBuyer.empty()) {
    text += "; COO dos primeiros cupons:";
    for (const std::string& coo : conversion.firstCoosWithoutBuyer) text += " " + coo;
  }
  return text + ". Confira esses cupons: o comprador pode precisar da nota com o número certo.";
}

}  // namespace

// Returns empty when nothing was cancelled, so callers can skip the line.
std::string CancelledLeftOutText(const ConversionOutcome& conversion) {
  if (conversion.cancelled.empty()) return {};
  std::int64_t wholeCoupons = 0;
  const std::string* lastCoupon = nullptr;
  for (const CancelledItem& item : conversion.cancelled) {
    // An item of a whole cancelled coupon is counted only when its COO differs from the last
    // coupon counted. Repeated items of one coupon count once only if they are adjacent. For
    // example, A(whole), A(whole), B(partial), C(whole) gives 2.
    if (!item.wholeCoupon || (lastCoupon != nullptr && *lastCoupon == item.coo)) continue;
    ++wholeCoupons;
    // The pointer refers into conversion.cancelled, which is const and not changed while the loop
    // runs.
    lastCoupon = &item.coo;
  }
  // Counts every cancelled item, whether or not its whole coupon was cancelled.
  const auto items = static_cast<std::int64_t>(conversion.cancelled.size());
  std::string text = "Itens de serviço cancelados no ECF, fora do lote: " + std::to_string(items);
  if (wholeCoupons > 0) {
    text += " (" + std::to_string(wholeCoupons) +
            (wholeCoupons == 1 ? " cupom cancelado inteiro)" : " cupons cancelados inteiros)");
  }
  return text + ".";
}

namespace {

// "dd/mm/aaaa" for a date written AAAAMMDD; anything else as it is.
std::string ShownDate(const std::string& written) {
  // Only exactly eight digits, in year-month-day order, are rearranged to day/month/year with
  // slashes. Empty text, or any other length or character, is returned unchanged.
  const bool digits =
      written.size() == 8 && written.find_first_not_of("0123456789") == std::string::npos;
  if (!digits) return written;
  return written.substr(6, 2) + "/" + written.substr(4, 2) + "/" + written.substr(0, 4);
}

}  // namespace

const char* StageText(RunStage stage) {
  switch (stage) {
    case RunStage::kDetecting:
      return "Detectando o ECF...";
    case RunStage::kCapturingMf:
      return "Capturando a MF...";
    case RunStage::kCapturingMfd:
      return "Capturando a MFD...";
    case RunStage::kGeneratingCotepe:
      return "Gerando o arquivo COTEPE...";
    case RunStage::kConverting:
      return "Convertendo...";
  }
  // Reached only for a value outside the enumerators listed, which gets an empty text.
  return "";
}

std::string FailureHint(int code) {
  // A code that DeviceResultOf does not map, and any result not listed below, gets an empty hint.
  // Each caller then supplies its own fallback advice.
  const std::optional<DeviceResult> result = DeviceResultOf(code);
  if (!result) return "";
  switch (*result) {
    case DeviceResult::kSourceNotFound:
      return "Verifique se o caminho do arquivo binário está correto.";
    case DeviceResult::kInvalidSource:
      return "Verifique se o arquivo é o binário da memória certa (MF ou MFD) do ECF.";
    case DeviceResult::kUnsigned:
    case DeviceResult::kBadSignature:
      return "O arquivo pode ter sido alterado ou danificado: capture os binários de novo.";
    case DeviceResult::kDifferentPrinters:
      return "Escolha os binários da MF e da MFD do mesmo ECF.";
    case DeviceResult::kBufferTooSmall:
      return "O caminho do arquivo capturado é longo demais: instale o programa numa pasta de "
             "caminho mais curto.";
    case DeviceResult::kWriteFailed:
      return "Verifique se há espaço livre e permissão de gravação na pasta do programa.";
    case DeviceResult::kTimeout:
      return "Verifique o cabo, a porta e a velocidade configuradas e se o ECF está ligado.";
    case DeviceResult::kOffline:
      return "Verifique se o ECF está ligado e conectado ao computador.";
    default:
      return "";
  }
}

std::string IdentificationMessage(const DeviceInfo& identification, int16_t port, int32_t speed,
                                  const std::optional<std::string>& portName) {
  // What the printer says of itself may hold anything, line breaks among it: each value stays on
  // its own line.
  const auto shown = [](std::string_view text) {
    // Each value is converted from Windows-1252 and its control bytes are made visible. A line
    // break sent by the printer cannot then split or fake the fields below.
    return ShowControlBytes(Windows1252ToUtf8(text), LineBreaks::kShown);
  };
  // A known port name replaces "COM" followed by the number. The name also has its control bytes
  // shown.
  return "ECF detectado!\r\n\n"
         "   Modelo: " +
         shown(identification.Model()) + "\r\n   FAB: " + shown(identification.SerialNumber()) +
         "\r\n   MFD: " + shown(identification.MfdSerial()) +
         "\r\n   Versão: " + shown(identification.Firmware()) + "\r\n\n   Porta: " +
         (portName ? ShowControlBytes(*portName, LineBreaks::kShown)
                   : "COM" + std::to_string(port)) +
         "\r\n   Velocidade: " + std::to_string(speed) + "\r\n\n";
}

// A shorter ending than CompletionSummary: the written files, the cancelled and buyer lines when
// they apply, and the verdict only when the check found errors or alerts.
std::string CompletionMessage(const std::string& rpsPath, const ConversionOutcome& conversion) {
  const RpsCheckReport& check = conversion.check;
  const std::vector<std::string> paths = WrittenPaths(rpsPath, conversion);
  std::string text = FilesWrittenText(paths);
  if (const std::string cancelled = CancelledLeftOutText(conversion); !cancelled.empty()) {
    text += "\r\n" + cancelled;
  }
  if (const std::string buyers = BuyersLeftOutText(conversion); !buyers.empty()) {
    text += "\r\n" + buyers;
  }
  if (check.errors == 0 && check.alerts == 0) return text;
  return text + "\r\n\r\n" + CheckVerdict(paths, check);
}

std::string FormatReais(std::int64_t centavos) {
  // Negated as unsigned: the most negative amount has no positive counterpart.
  const bool negative = centavos < 0;
  // Negating as uint64 works modulo 2^64 and so gives the magnitude even for INT64_MIN. Negating
  // the signed value would overflow.
  const std::uint64_t amount =
      negative ? 0 - static_cast<std::uint64_t>(centavos) : static_cast<std::uint64_t>(centavos);
  const std::string whole = std::to_string(amount / 100);
  std::string text = negative ? "-R$ " : "R$ ";
  for (std::size_t i = 0; i < whole.size(); ++i) {
    // A dot goes before each digit that has a multiple of three digits after it. For example,
    // 123456789 centavos gives whole "1234567", which prints as "1.234.567".
    if (i > 0 && (whole.size() - i) % 3 == 0) text.push_back('.');  // thousands
    text.push_back(whole[i]);
  }
  const std::uint64_t cents = amount % 100;
  // Cents are padded to two digits: 5 centavos gives "R$ 0,05", and -123456789 gives "-R$
  // 1.234.567,89".
  text.append(cents < 10 ? ",0" : ",");
  return text.append(std::to_string(cents));
}

namespace {

std::string CapturedDumpsText(const CapturedDumps& dumps) {
  // Dumps are mentioned only when at least one path is known. Once shown, both lines appear even
  // if one path is empty.
  if (dumps.mf.empty() && dumps.mfd.empty()) return "";
  return "\r\n\r\nBinários capturados:\r\n   MF: " + dumps.mf + "\r\n   MFD: " + dumps.mfd;
}

std::string PeriodText(const ConversionOutcome& conversion) {
  return ShownDate(conversion.periodStart) + " a " + ShownDate(conversion.periodEnd);
}

// The files, one after the other.
std::string PathsText(const std::vector<std::string>& paths) {
  std::string text;
  // Joins the paths with ", ", with none before the first.
  for (const std::string& path : paths) text += (text.empty() ? "" : ", ") + path;
  return text;
}

std::string NoServicesMessage(const std::vector<std::string>& paths,
                              const ConversionOutcome& conversion) {
  // When the empty batch was omitted, it says no file was written. Otherwise it warns not to send
  // the file that was written without RPS, naming it.
  const std::string advice =
      conversion.emptyBatchOmitted
          ? ": nenhum arquivo RPS foi gravado."
          : ".\r\nNão envie o arquivo gravado sem RPS (" + PathsText(paths) + ").";
  // The cause is chosen in this order: no coupons at all; then coupons whose service items were
  // all cancelled (cancelled not empty); otherwise coupons with no service item.
  const std::string why = conversion.coupons == 0
                              ? std::string("a impressora não emitiu cupons nele")
                          : !conversion.cancelled.empty()
                              ? "os itens de serviço dos " + std::to_string(conversion.coupons) +
                                    " cupons lidos foram todos cancelados no ECF (" +
                                    std::to_string(conversion.cancelled.size()) + ")"
                              : "nenhum dos " + std::to_string(conversion.coupons) +
                                    " cupons lidos tem item de serviço";
  return "Não houve serviços no período de " + PeriodText(conversion) + ": " + why +
         ", e não há RPS a enviar à prefeitura" + advice +
         " Se a loja prestou serviços nesse período, confira as datas e a impressora escolhida.";
}

std::string RejectedBatchMessage(const std::vector<std::string>& paths,
                                 const RpsCheckReport& check) {
  // Uses the same error list and command as CheckVerdict, but adds the warning not to send the
  // file and the folder paths. "erro"/"erros" and "arquivo"/"arquivos" follow the counts.
  std::string text =
      "O arquivo foi gravado, mas a prefeitura o rejeitaria: " + std::to_string(check.errors) +
      (check.errors == 1 ? " erro." : " erros.");
  std::size_t shown = 0;
  for (const RpsFinding& finding : check.findings) {
    if (finding.severity != RpsSeverity::kError || shown == kErrorsShown) continue;
    text += "\r\n" + FormatFinding(finding);
    ++shown;
  }
  std::string command = "vizod-cli check";
  for (const std::string& path : paths) command += " " + path;
  return text +
         "\r\n\r\nNão envie este arquivo: corrija o que os erros apontam e gere o lote de "
         "novo. Para ver todas as ocorrências: " +
         command +
         (paths.size() == 1 ? "\r\n\r\nO arquivo está em: " : "\r\n\r\nOs arquivos estão em: ") +
         PathsText(paths);
}

}  // namespace

std::string CompletionSummary(const std::string& rpsPath, const ConversionOutcome& conversion,
                              const CapturedDumps& dumps) {
  const std::vector<std::string> paths = WrittenPaths(rpsPath, conversion);
  // Checked first: a batch with no RPS lines gets the no-services message even if its check
  // failed. Each of the three branches appends the captured dumps.
  if (conversion.detailLines == 0)
    return NoServicesMessage(paths, conversion) + CapturedDumpsText(dumps);
  if (!conversion.check.Accepted())
    return RejectedBatchMessage(paths, conversion.check) + CapturedDumpsText(dumps);
  std::string text = FilesWrittenText(paths) + "\r\n\r\n";
  // The period line appears when either bound is known. A missing bound shows as empty beside "a".
  if (!conversion.periodStart.empty() || !conversion.periodEnd.empty()) {
    text += "Período: " + ShownDate(conversion.periodStart) + " a " +
            ShownDate(conversion.periodEnd) + "\r\n";
  }
  text += "Cupons lidos: " + std::to_string(conversion.coupons) + "\r\n";
  text += "Linhas de RPS: " + std::to_string(conversion.detailLines) + "\r\n";
  if (const std::string cancelled = CancelledLeftOutText(conversion); !cancelled.empty()) {
    text += cancelled + "\r\n";
  }
  text += "Total dos serviços: " + FormatReais(conversion.servicesTotal) + "\r\n";
  if (const std::string buyers = BuyersLeftOutText(conversion); !buyers.empty()) {
    text += buyers + "\r\n";
  }
  // The verdict comes last here, whatever the check found, unlike CompletionMessage.
  text += "\r\n" + CheckVerdict(paths, conversion.check);
  return text + CapturedDumpsText(dumps);
}

namespace {

std::string FileAndTime(const EarlierBatchFile& file) {
  // The write time is added in parentheses only when the record has one.
  return file.path + (file.writtenAt.empty() ? "" : " (gravado em " + file.writtenAt + ")");
}

// The command line's option that names a dump.
std::string OptionOf(bool mf) {
  return mf ? "--mf" : "--mfd";
}

}  // namespace

std::string ReplaceQuestion(const std::vector<EarlierBatchFile>& files) {
  // The wording is singular for one file, and gives the count for several. The closing text
  // explains the two buttons, "Substituir" and "Cancelar".
  std::string text = files.size() == 1 ? "Este período desta impressora já foi gerado nesta pasta:"
                                       : "Este período desta impressora já foi gerado nesta pasta, "
                                         "em " +
                                             std::to_string(files.size()) + " arquivos:";
  for (const EarlierBatchFile& file : files) text += "\r\n   " + FileAndTime(file);
  return text +
         "\r\n\r\n\"Substituir\" apaga o lote anterior e grava o novo no lugar dele. Se o lote "
         "anterior já foi enviado à prefeitura, não envie o novo: os mesmos RPS seriam enviados "
         "de novo.\r\n\"Cancelar\" deixa a pasta como está.";
}

std::string ReplacedText(const std::vector<EarlierBatchFile>& files) {
  std::string text = files.size() == 1 ? "Substituído o lote anterior do mesmo período: "
                                       : "Substituídos os arquivos do lote anterior do mesmo "
                                         "período: ";
  // Lists the replaced files on one line, separated by commas, each with its write time when
  // known.
  for (std::size_t i = 0; i < files.size(); ++i)
    text += (i == 0 ? "" : ", ") + FileAndTime(files[i]);
  return text + ".";
}

std::string KeepCapturedDumpsQuestion(const std::string& mfPath, const std::string& mfdPath) {
  return "Nenhum arquivo foi gerado, mas os binários já foram capturados da impressora e estão "
         "gravados em:\r\n   MF: " +
         mfPath + "\r\n   MFD: " + mfdPath +
         "\r\n\r\nManter os binários e passar para \"Informar caminho para binários\" com eles, "
         "para gerar o lote sem capturar de novo? \"Não\" os apaga.";
}

std::string TypedPathTooLongMessage(bool mf) {
  // The kind named is MF or MFD, following mf.
  return std::string("O caminho do arquivo da ") + KindName(mf) +
         " é longo demais (máximo de 511 caracteres).\r\nMova o arquivo para uma pasta de caminho "
         "mais curto e escolha-o de novo.";
}

std::string CaptureFailureMessage(bool mf, int code, const std::optional<std::string>& reason,
                                  bool detected) {
  std::string text = std::string("Não foi possível capturar a ") + KindName(mf) + " da impressora";
  // The "did not answer on any port" wording is used only when detection had failed. Otherwise the
  // sentence just ends.
  text += detected ? "." : ": ela não respondeu em nenhuma porta.";
  const std::string hint = FailureHint(code);
  // The device library's hint, when there is one, replaces the generic advice to check the
  // printer's power and cable.
  text += "\r\n" + (hint.empty() ? std::string("Verifique se a impressora está ligada e "
                                               "conectada ao computador e tente de novo.")
                                 : hint);
  return WithDetail(text, code, reason);
}

std::string NoDumpChosenMessage(bool mf, DumpNaming naming) {
  const std::string kind = KindName(mf);
  // From the command line the user is pointed to --mf or --mfd. In the window, they are pointed to
  // the "..." button beside the field.
  if (naming == DumpNaming::kCommandLineOption)
    return "Nenhum arquivo foi informado para a " + kind + ".\r\nInforme o caminho do arquivo da " +
           kind + " com " + OptionOf(mf) + ".";
  return "Nenhum arquivo foi escolhido para a " + kind + ".\r\nEscolha o arquivo da " + kind +
         " com o botão \"...\" ao lado do campo.";
}

std::string ReadFailureMessage(bool mf, bool captured, int code, const std::string& path,
                               DumpNaming naming, const std::optional<std::string>& reason) {
  const bool byOption = naming == DumpNaming::kCommandLineOption;
  const char* other = KindName(!mf);
  // A file chosen by the user that came back with the other memory kind's code gets its own
  // message: the file is the other memory. A captured dump never takes this branch.
  if (!captured && code == Code(mf ? MemoryKind::kMfd : MemoryKind::kMf)) {
    return std::string("Este arquivo é a ") + other + " da impressora; " +
           (byOption ? "informe em " + OptionOf(mf) + " o arquivo da " + KindName(mf)
                     : std::string("escolha a ") + KindName(mf)) +
           ".\r\n" +
           (byOption ? "Arquivo informado em " + OptionOf(mf)
                     : std::string("Arquivo escolhido no campo da ") + KindName(mf)) +
           ": " + path;
  }
  std::string text = captured ? std::string("Não foi possível ler a ") + KindName(mf) +
                                    " capturada da impressora (" + path + ")."
                              : std::string("Não foi possível ler o arquivo ") +
                                    (byOption ? "informado" : "escolhido") + " como " +
                                    KindName(mf) + " (" + path + ").";
  std::string hint;
  // A system reason, when present, replaces every hint. Its control bytes are shown, and the code
  // is still given in the detail.
  if (reason && !reason->empty())
    return WithDetail(text + "\r\nMotivo: " + ShowControlBytes(*reason) + ".", code);
  // An unmapped code becomes kOk and falls to default. There FailureHint also gives nothing, so
  // the generic advice for option or window applies.
  switch (DeviceResultOf(code).value_or(DeviceResult::kOk)) {
    case DeviceResult::kSourceNotFound:
      hint = byOption ? "O arquivo não está nesse caminho: confira o caminho dado em " +
                            OptionOf(mf) + "."
                      : "O arquivo não está mais nesse caminho: escolha-o de novo com o botão "
                        "\"...\".";
      break;
    case DeviceResult::kInvalidSource:
      hint = std::string("O arquivo não é a ") + KindName(mf) +
             " de uma impressora: " + (byOption ? "informe" : "escolha") + " o arquivo da " +
             KindName(mf) + " gravado por ela.";
      break;
    default:
      hint = FailureHint(code);
      if (hint.empty())
        hint = byOption ? "Confira o arquivo ou capture-o outra vez da impressora."
                        : "Escolha o arquivo de novo ou capture-o outra vez da impressora.";
  }
  return WithDetail(text + "\r\n" + hint, code);
}

std::string DifferentPrintersMessage(std::string_view mfSerial, std::string_view mfdSerial) {
  // Both serials come from the printer and are converted from Windows-1252.
  return "A MF é da impressora " + Windows1252ToUtf8(mfSerial) + " e a MFD da impressora " +
         Windows1252ToUtf8(mfdSerial) + ".\r\nEscolha a MF e a MFD da mesma impressora.";
}

std::string NoImMessage(std::string_view serial) {
  return "A impressora " + Windows1252ToUtf8(serial) +
         " não tem gravada a Inscrição Municipal (IM) do estabelecimento, e sem ela o lote RPS "
         "não pode ser gerado.\r\nPeça à assistência técnica que grave a IM na impressora.";
}

std::string CotepeFailureMessage(int code, const std::optional<std::string>& reason,
                                 const std::string& folder) {
  // An unmapped code becomes kOk and skips the special cases, going on to the generic text below.
  switch (DeviceResultOf(code).value_or(DeviceResult::kOk)) {
    case DeviceResult::kCannotOpenOutput:
    case DeviceResult::kWriteFailed:
    case DeviceResult::kTemporaryFileFailed:
      // For folder write failures, the reason is part of the sentence rather than the detail line,
      // so WithDetail gets only the code. Without a reason, the folder is said to refuse writing
      // or be full.
      return WithDetail("Não foi possível gravar na pasta " + folder + ": " +
                            (reason && !reason->empty()
                                 ? *reason
                                 : std::string("a pasta não aceita gravação ou está cheia")) +
                            ".\r\nEscolha outra pasta (Documentos, por exemplo) e gere de novo.",
                        code);
    case DeviceResult::kNoMovement:
      return WithDetail(
          "A impressora não registrou movimento no período escolhido, e não há o que enviar à "
          "prefeitura.\r\nConfira as datas do período e a impressora escolhida.",
          code, reason);
    case DeviceResult::kDifferentPrinters:
      return WithDetail(
          "A MF e a MFD são de impressoras diferentes.\r\nEscolha a MF e a MFD da mesma "
          "impressora.",
          code, reason);
    default:
      break;
  }
  std::string text = "Não foi possível gerar o arquivo do período";
  // DeviceResultMessage text follows a colon when the code has one. Otherwise the sentence just
  // ends.
  const std::string what = DeviceResultMessage(code);
  text += what.empty() ? "." : ": " + what;
  const std::string hint = FailureHint(code);
  // FailureHint's advice replaces the generic "try again, then ask technical support" line when
  // there is advice.
  text += "\r\n" + (hint.empty() ? std::string("Tente de novo; se a falha continuar, procure a "
                                               "assistência técnica com o detalhe abaixo.")
                                 : hint);
  return WithDetail(text, code, reason);
}

std::string OutputFolderMissingMessage(const std::string& folder) {
  return "A pasta escolhida não existe: " + folder + ". Escolha outra pasta.";
}

std::string UnwritableFolderMessage(const std::string& folder, const std::string& reason) {
  // The reason appears in parentheses only when it is not empty.
  return "Não foi possível gravar na pasta " + folder +
         (reason.empty() ? std::string() : " (" + reason + ")") +
         ".\r\nEscolha outra pasta (Documentos, por exemplo) e gere de novo.";
}

std::string OutputIsDumpMessage(const std::string& outputPath, bool mf) {
  // Names the dump that the output path would overwrite.
  return "O arquivo de saída " + outputPath + " é o próprio arquivo binário da " +
         (mf ? "MF" : "MFD") + ". Escolha outra pasta.";
}

namespace {

// A printer's Windows-1252 text as UTF-8; control characters would garble the dialog, so they
// show as "?".
std::string ShownInDialog(std::string_view text) {
  std::string shown(text);
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
  return Windows1252ToUtf8(shown);
}

}  // namespace

std::string InvalidImMessage(std::string_view im, ImProblem problem) {
  std::string why;
  // Any problem not listed below gets the general wording, "not up to 8 digits".
  switch (problem) {
    case ImProblem::kTooManyDigits:
      why = "tem mais de 8 dígitos, fora os zeros à esquerda";
      break;
    case ImProblem::kAllZeros:
      why = "é feita só de zeros";
      break;
    default:
      why = "não é formada de até 8 dígitos";
      break;
  }
  // The IM is quoted as read, with control bytes shown as "?".
  return "A inscrição municipal (IM) do usuário do ECF, \"" + ShownInDialog(im) + "\", " + why +
         ", e a prefeitura recusaria o arquivo. Corrija o cadastro da impressora.";
}

std::string InvalidSerialMessage(std::string_view serial) {
  // The serial is shown as it was read, with control bytes replaced, inside quotes.
  return "Número de série do ECF inválido para nome de arquivo: \"" + ShownInDialog(serial) + "\"";
}

std::string NothingNewMessage(const ConversionOutcome& conversion) {
  // Used when the period had RPS but none new. The cancelled-items line is added only when items
  // were cancelled.
  std::string text = "Nenhum arquivo de lote foi gravado para o período de " +
                     PeriodText(conversion) + ": não há RPS novas a enviar à prefeitura nele.";
  if (const std::string cancelled = CancelledLeftOutText(conversion); !cancelled.empty()) {
    text += "\r\n" + cancelled;
  }
  return text;
}

}  // namespace vizod
