#pragma once

#include <string_view>

namespace vizod::cli {

// The exit statuses of vizod-cli, the same in every command: a fault gives the same status
// wherever it happens. The help, the manual page and the README list this table.
enum ExitStatus : int {
  kExitDone = 0,
  kExitRejected = 1,
  kExitUsage = 2,
  kExitFailed = 3,
};

struct ExitStatusRow {
  ExitStatus status;
  std::string_view meaning;  // Portuguese, for the help and the manual page
};

inline constexpr ExitStatusRow kExitStatuses[] = {
    {kExitDone,
     "feito: o arquivo foi escrito ou conferido e a prefeitura o aceitaria (archive: os dados "
     "foram guardados, ou estão íntegros)"},
    {kExitRejected,
     "escrito ou conferido, mas não passa: a prefeitura rejeitaria o arquivo RPS (os erros estão "
     "na saída), ou um arquivo guardado não confere com o manifesto"},
    {kExitUsage,
     "uso incorreto: opção desconhecida, repetida ou sem valor, valor inválido, argumentos a "
     "mais ou a menos"},
    {kExitFailed,
     "não foi possível terminar: um arquivo ou uma pasta que não se pode ler ou escrever, uma "
     "falha da biblioteca do ECF ou da impressora, um período sem movimento, memória "
     "insuficiente"},
};

}  // namespace vizod::cli
