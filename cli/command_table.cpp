// The commands of vizod-cli and their options: the one table that the parser, the help and the
// manual page are made from. A new option or command is a row here.

#include <span>

#include "cli/command_line.h"
#include "cli/commands.h"

namespace vizod::cli {

namespace {

using Need = Option::Need;

// Required --im for convert and report. Its help describes the accepted form, and ImOption does
// the actual check, throwing UsageError.
constexpr Option kImOption = {
    "--im", "IM", Need::kRequired,
    "a inscrição municipal do prestador: até 8 dígitos, fora os zeros à esquerda, agrupados por "
    "\".\", \"-\" ou \"/\" se quiser (04.789.123-5)"};
// A switch: its empty value makes the parser reject "--no-discount=…" and the synopsis show it
// bare in brackets. It is shared by generate, convert and report.
constexpr Option kNoDiscountOption = {"--no-discount", "", Need::kOptional,
                                      "não distribui o desconto do cupom pelos itens de serviço"};
// Required folder shared by generate and report; archive declares its own optional --out with a
// different help.
constexpr Option kOutOption = {"--out", "PASTA", Need::kRequired,
                               "a pasta onde os arquivos são escritos; ela precisa existir"};
// First operand of convert; report uses its own ARQUIVO operand instead, which also accepts RPS
// batches.
constexpr Operand kCotepeOperand = {
    "ARQUIVO_COTEPE",
    "o arquivo COTEPE (Ato COTEPE/ICMS 17/04) do período, como a biblioteca do "
    "ECF o escreve"};

// Optional in every command that has it (generate, batches, mark), since each of them falls back
// to a default folder.
constexpr Option kRegisterOption = {
    "--register", "PASTA", Need::kOptional,
    "a pasta do registro de RPS; sem ela, a pasta registro ao lado das configurações"};
// Same name as kImOption but optional; a command should list only one of the two, because
// FindOption would reach only the first.
constexpr Option kRegisterImOption = {"--im", "IM", Need::kOptional,
                                      "só a inscrição municipal dada"};

// Generate's rows: --mf and --mfd together (kFirstWay), or --automatic alone (kSecondWay), never a
// mix, and --from, --to and --out always. Row order is the synopsis and help order, so the way
// group is printed where --mf stands. --sent and --not-sent take comma-separated lists that
// generate_command splits.
constexpr Option kGenerateOptions[] = {
    {"--mf", "MF", Need::kFirstWay, "o arquivo da memória fiscal (MF) da impressora"},
    {"--mfd", "MFD", Need::kFirstWay, "o arquivo da memória de fita-detalhe (MFD) da impressora"},
    {"--automatic", "", Need::kSecondWay,
     "captura a MF e a MFD da impressora pela porta serial, em lugar de --mf e --mfd"},
    {"--from", "AAAA-MM-DD", Need::kRequired, "o primeiro dia do período"},
    {"--to", "AAAA-MM-DD", Need::kRequired, "o último dia do período, anterior a hoje"},
    kOutOption,
    kNoDiscountOption,
    {"--no-report", "", Need::kOptional, "não escreve o relatório do período ao lado do lote"},
    {"--regime", "simples|mei|outro", Need::kOptional,
     "o regime do prestador: Simples Nacional (ME/EPP), MEI ou outro; o registro o guarda para "
     "a IM"},
    {"--sent", "LOTE[,LOTE...]", Need::kOptional,
     "lotes anteriores que cobrem dias do período e foram enviados e aceitos: só as RPS novas "
     "saem (LOTE: o nome do arquivo, o número no registro ou todos)"},
    {"--not-sent", "LOTE[,LOTE...]", Need::kOptional,
     "lotes anteriores que cobrem dias do período e não foram enviados: as RPS deles saem de "
     "novo"},
    kRegisterOption,
};

// Listed order puts --no-discount before --im in the synopsis.
constexpr Option kConvertOptions[] = {kNoDiscountOption, kImOption};
// Two operands with no repeat, so the parser demands exactly two words, which RunConvertCommand
// reads by index.
constexpr Operand kConvertOperands[] = {
    kCotepeOperand,
    {"ARQUIVO_RPS", "o arquivo de lote RPS a escrever; um que já exista é substituído"},
};

// All optional, so check runs with files alone; its command row allows one or more ARQUIVO_RPS.
constexpr Option kCheckOptions[] = {
    {"--all", "", Need::kOptional,
     "mostra todos os erros e alertas, não só os 20 primeiros de cada tipo"},
    {"--function", "emissao|reemissao|cancelamento", Need::kOptional,
     "a funcionalidade da prefeitura a que os arquivos vão, em lugar da que o nome de cada um "
     "diz"},
    {"--regime", "simples|mei|outro", Need::kOptional,
     "o regime do prestador: as linhas de um MEI ou de uma ME/EPP do Simples Nacional desde a "
     "data em que as regras os tiram do sistema da prefeitura são erros"},
};
// The single operand repeats, since check's row sets lastOperandRepeats.
constexpr Operand kCheckOperands[] = {
    {"ARQUIVO_RPS", "um arquivo de lote RPS; vários são conferidos na ordem dada"},
};

// Both --im and --out are required here, unlike generate, where --im is absent.
constexpr Option kReportOptions[] = {kNoDiscountOption, kImOption, kOutOption};
// Repeated through report's row, so one COTEPE file per printer may be given.
constexpr Operand kReportOperands[] = {
    {"ARQUIVO",
     "o arquivo COTEPE (Ato COTEPE/ICMS 17/04) do período de uma impressora da loja, como a "
     "biblioteca do ECF o escreve; ou um lote RPS já escrito, para ser conferido no lugar de um "
     "lote feito para o relatório"},
};

// Three ways: both memory files, --automatic, or --verify with a folder. The synopsis becomes
// "(--mf MF --mfd MFD | --automatic | --verify PASTA)". --out is optional, so only the ways are
// enforced.
constexpr Option kArchiveOptions[] = {
    {"--out", "PASTA", Need::kOptional,
     "a pasta onde a pasta ARQUIVO_<série>_<AAAAMMDD> é criada; ela precisa existir, e é "
     "pedida para guardar"},
    {"--mf", "MF", Need::kFirstWay, "o arquivo da memória fiscal (MF) da impressora"},
    {"--mfd", "MFD", Need::kFirstWay, "o arquivo da memória de fita-detalhe (MFD) da impressora"},
    {"--automatic", "", Need::kSecondWay,
     "captura a MF e a MFD da impressora pela porta serial, em lugar de --mf e --mfd"},
    {"--verify", "PASTA", Need::kThirdWay,
     "confere cada arquivo de uma pasta ARQUIVO_... com o seu manifesto, em lugar de guardar"},
};

// Nothing required and no operands, so batches runs with no arguments at all.
constexpr Option kBatchesOptions[] = {kRegisterImOption, kRegisterOption};
// --sent and --not-sent are switches in two different ways, so exactly one must be given.
// Generate's options of the same names take lists, since each command's table is read on its own.
constexpr Option kMarkOptions[] = {
    {"--sent", "", Need::kFirstWay, "o lote foi enviado e aceito pela prefeitura"},
    {"--not-sent", "", Need::kSecondWay,
     "o lote não foi enviado (ou foi recusado): as RPS dele saem de novo no próximo lote"},
    kRegisterImOption,
    kRegisterOption,
};
// Exactly one batch per run, as mark's row does not repeat it.
constexpr Operand kMarkOperands[] = {
    {"LOTE", "o nome do arquivo do lote, ou o seu número no registro"},
};

// Array order is the order ProgramHelp lists. Each description's paragraphs are split on "\n\n" by
// WrappedParagraphs. An empty {} operand span means no Argumentos section and that any operand
// word is "argumento a mais".
constexpr Command kCommands[] = {
    {"generate",
     "gera o arquivo de lote RPS de um período a partir das memórias da impressora",
     "Faz o que a janela do VIZOD-U faz: a biblioteca do ECF lê a MF e a MFD (arquivos, ou "
     "capturadas da impressora pela porta serial com --automatic) e escreve o arquivo COTEPE do "
     "período, que o programa converte no arquivo de lote RPS "
     "RPS_<série>_<AAAAMMDD>_<AAAAMMDD>.TXT na pasta de saída (o primeiro e o último dia do "
     "período). Um lote maior que 10 MB, o máximo que a prefeitura aceita num arquivo, vai em "
     "partes: ..._parte1.TXT, ..._parte2.TXT.\n\n"
     "Ao lado do lote fica o relatório do período, RELATORIO_<série>_<AAAAMMDD>_<AAAAMMDD>.html "
     "e .csv (a não ser com --no-report). Cada arquivo escrito é listado na saída padrão; o código "
     "de saída é 0 só quando o lote foi escrito e a prefeitura o aceitaria.",
     kGenerateOptions,
     {},
     false,
     RunGenerateCommand},
    {"convert", "converte um arquivo COTEPE no arquivo de lote RPS",
     "Converte um arquivo COTEPE já escrito no arquivo de lote RPS, com a inscrição municipal do "
     "prestador no cabeçalho, e confere o arquivo escrito pelas regras da prefeitura.",
     kConvertOptions, kConvertOperands, false, RunConvertCommand},
    {"check", "confere arquivos de lote RPS pelas regras da prefeitura de São Paulo",
     "Confere cada arquivo RPS pelas regras que a prefeitura de São Paulo aplica (manual do "
     "lote, versão 3.20), antes que seja enviado: uma linha por erro ou alerta, com o código da "
     "prefeitura (os 20 primeiros de cada tipo, a não ser com --all), e o veredito.\n\n"
     "A funcionalidade de cada arquivo vem do nome: ..._REEMISSAO.TXT é reemissão, "
     "..._CANCELAMENTO.TXT cancelamento, outro nome emissão; --function a diz para todos. Uma "
     "linha de situação C só cabe num cancelamento, e um cancelamento só tem linhas C.\n\n"
     "Vários arquivos são também comparados entre si, como lotes de um prestador enviados um "
     "depois do outro; um arquivo que a prefeitura rejeitaria não conta. Um RPS enviado de novo "
     "sem alterações é erro; com alterações, só pela reemissão.",
     kCheckOptions, kCheckOperands, true, RunCheckCommand},
    {"report", "escreve o relatório do período de arquivos COTEPE",
     "Escreve o relatório do período de um ou mais arquivos COTEPE na pasta de saída, "
     "RELATORIO_<série>_<AAAAMMDD>_<AAAAMMDD>.html e .csv (a série do primeiro): cada redução Z "
     "com os cupons que fechou e as suas linhas de RPS, conferidas centavo a centavo, os "
     "totalizadores da impressora conferidos com os cupons, os serviços por código e alíquota "
     "com o ISS nota a nota, e o que o lote deixou de fora e por quê.\n\n"
     "Um arquivo COTEPE por impressora da loja dá uma só conta da inscrição municipal, com o "
     "subtotal de cada impressora. Cada um é convertido num lote feito só para o relatório, que "
     "não fica; com lotes RPS já escritos entre os arquivos, são eles que o relatório confere.",
     kReportOptions, kReportOperands, true, RunReportCommand},
    {"archive",
     "guarda os dados da impressora como a lei pede, ou confere o que foi guardado",
     "Guarda os dados da impressora pelos cinco anos que a lei pede: as duas memórias (MF e "
     "MFD, arquivos ou capturadas da impressora com --automatic), o arquivo COTEPE de toda a "
     "memória, as reduções Z (REDUCOES_Z_<série>.csv) e a "
     "Leitura da Memória Fiscal (LEITURA_MF_<série>.html), numa pasta nova "
     "ARQUIVO_<série>_<AAAAMMDD> (o dia de hoje) com um manifesto que prova cada arquivo "
     "(MANIFESTO.TXT, SHA256SUMS).\n\n"
     "Com --verify, lê de novo cada arquivo de uma pasta assim e o compara com o manifesto, e a "
     "biblioteca do ECF confere as assinaturas das memórias; cada arquivo alterado ou ausente é "
     "nomeado, e o código de saída é 1.",
     kArchiveOptions,
     {},
     false,
     RunArchiveCommand},
    {"batches",
     "lista os lotes do registro de RPS",
     "Lista, por inscrição municipal, as impressoras da loja com o seu número e cada lote que o "
     "programa escreveu: o arquivo, a função (emissão, reemissão, cancelamento), o período, "
     "quando foi gravado, quantas RPS tem e se foi enviado.",
     kBatchesOptions,
     {},
     false,
     RunBatchesCommand},
    {"mark", "diz ao registro de RPS se um lote foi enviado",
     "Guarda no registro de RPS se o lote foi enviado e aceito pela prefeitura (--sent: as RPS "
     "dele não saem de novo) ou não (--not-sent: saem de novo no próximo lote do período).",
     kMarkOptions, kMarkOperands, false, RunMarkCommand},
};

}  // namespace

// A span over a constexpr array with static storage, valid for the whole run.
std::span<const Command> Commands() {
  return kCommands;
}

}  // namespace vizod::cli
