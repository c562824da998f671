#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "run/device_result_message.h"

namespace vizod {
namespace {

TEST(DeviceResultMessage, EveryKnownCodeHasItsTextAndOthersNone) {
  const std::vector<std::pair<int, std::string>> rows = {
      {-2, "Executando em segundo plano"},
      {-1, "Processo interrompido pela aplicação"},
      {1, "Falha na abertura do arquivo log!"},
      {2, "Data inválida."},
      {3, "Faixa inválida."},
      {4, "Número de arquivos excede a capacidade da fila. (100 arquivos)"},
      {5, "Nenhum arquivo encontrado."},
      {6, "Nenhum arquivo selecionado."},
      {7, "Arquivo não encontrado. (Origem)"},
      {8, "Memória insuficiente!"},
      {9, "Falha em arquivo temporário."},
      {10, "Não foi possível abrir o arquivo de saída."},
      {11, "Arquivo Inválido. (Origem)"},
      {12, "Falha na criação da instância."},
      {13, "O mês selecionado não está encerrado."},
      {14, "Buffer insuficiente."},
      {15, "Falha de gravação."},
      {16, "Falha de comunicação com o ECF(Timeout)."},
      {17, "ECF OFF-line ou não detectado."},
      {18, "Erro na impressora (Tampa aberta)."},
      {19, "Erro na impressora (Sem papel)."},
      {20, "Erro na impressora (Trocar bobina)."},
      {21, "Erro de sintaxe. Verificar parâmetros"},
      {22, "Comando inválido."},
      {23, "Falha na execução no comando."},
      {24, "Modelo incompatível."},
      {25, "Não houve movimento no período selecionado."},
      {26, "Não é possível gerar TDM a partir dos dados informados."},
      {27, "Arquivo não assinado."},
      {28, "Assinatura inválida."},
      {29, "Os arquivos de origem apresentam no. de fabricação distintos."},
      {30, "Argumento inválido."},
      {0, ""},
      {31, ""},
      {-3, ""},
      {32767, ""},
      {-32768, ""},
  };
  for (const auto& [code, text] : rows) EXPECT_EQ(DeviceResultMessage(code), text) << code;
}

}  // namespace
}  // namespace vizod
