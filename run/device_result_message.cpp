/*
 * Maps each device library result to its Portuguese message, either from the result itself or from
 * a raw code the library returned, which DeviceResultOf first turns into a result. kOk and any
 * code that DeviceResultOf does not recognise both give the empty text, so callers cannot tell
 * them apart by the message alone.
 */
#include "run/device_result_message.h"

namespace vizod {

namespace {

// A switch rather than a table: the compiler names any result left without its text.
const char* TextOf(DeviceResult result) {
  switch (result) {
    case DeviceResult::kRunningInBackground:
      return "Executando em segundo plano";
    case DeviceResult::kInterrupted:
      return "Processo interrompido pela aplicação";
    case DeviceResult::kOk:
      // kOk is success and carries no message, so the empty text here means there is nothing to
      // show.
      return "";
    case DeviceResult::kLogOpenFailed:
      return "Falha na abertura do arquivo log!";
    case DeviceResult::kInvalidDate:
      return "Data inválida.";
    case DeviceResult::kInvalidRange:
      return "Faixa inválida.";
    case DeviceResult::kQueueFull:
      return "Número de arquivos excede a capacidade da fila. (100 arquivos)";
    case DeviceResult::kNoFileFound:
      return "Nenhum arquivo encontrado.";
    case DeviceResult::kNoFileSelected:
      return "Nenhum arquivo selecionado.";
    case DeviceResult::kSourceNotFound:
      return "Arquivo não encontrado. (Origem)";
    case DeviceResult::kOutOfMemory:
      return "Memória insuficiente!";
    case DeviceResult::kTemporaryFileFailed:
      return "Falha em arquivo temporário.";
    case DeviceResult::kCannotOpenOutput:
      return "Não foi possível abrir o arquivo de saída.";
    case DeviceResult::kInvalidSource:
      return "Arquivo Inválido. (Origem)";
    case DeviceResult::kInstanceFailed:
      return "Falha na criação da instância.";
    case DeviceResult::kMonthNotClosed:
      return "O mês selecionado não está encerrado.";
    case DeviceResult::kBufferTooSmall:
      return "Buffer insuficiente.";
    case DeviceResult::kWriteFailed:
      return "Falha de gravação.";
    case DeviceResult::kTimeout:
      return "Falha de comunicação com o ECF(Timeout).";
    case DeviceResult::kOffline:
      return "ECF OFF-line ou não detectado.";
    case DeviceResult::kCoverOpen:
      return "Erro na impressora (Tampa aberta).";
    case DeviceResult::kOutOfPaper:
      return "Erro na impressora (Sem papel).";
    case DeviceResult::kChangeRoll:
      return "Erro na impressora (Trocar bobina).";
    case DeviceResult::kSyntaxError:
      return "Erro de sintaxe. Verificar parâmetros";
    case DeviceResult::kInvalidCommand:
      return "Comando inválido.";
    case DeviceResult::kCommandFailed:
      return "Falha na execução no comando.";
    case DeviceResult::kIncompatibleModel:
      return "Modelo incompatível.";
    case DeviceResult::kNoMovement:
      return "Não houve movimento no período selecionado.";
    case DeviceResult::kCannotGenerate:
      return "Não é possível gerar TDM a partir dos dados informados.";
    case DeviceResult::kUnsigned:
      return "Arquivo não assinado.";
    case DeviceResult::kBadSignature:
      return "Assinatura inválida.";
    case DeviceResult::kDifferentPrinters:
      return "Os arquivos de origem apresentam no. de fabricação distintos.";
    case DeviceResult::kInvalidArgument:
      return "Argumento inválido.";
  }
  // Reached only when a value outside the named enumerators is cast into DeviceResult; it shares
  // kOk's empty text.
  return "";
}

}  // namespace

// Converts the C string from TextOf into a std::string; every pointer TextOf returns points at a
// string literal, which lives for the whole program.
std::string DeviceResultMessage(DeviceResult result) {
  return TextOf(result);
}

// DeviceResultOf gives no value for a code outside the library's numbering, and such a code yields
// the empty text rather than a generic message.
std::string DeviceResultMessage(int code) {
  const std::optional<DeviceResult> result = DeviceResultOf(code);
  return result ? TextOf(*result) : std::string();
}

}  // namespace vizod
