/*
 * Builds the plain-text read-me for an archive folder, in Portuguese with CR LF line ends, from
 * the manifest's serial and three of its days. The text names each kind of file in the folder,
 * taking the manifest and checksum file names from their constants, so the read-me always names
 * those files as the archive writes them. It also tells how to check them with the program, or
 * with sha256sum and Get-FileHash.
 */
#include "account/report_text.h"
#include "archive/archive_manifest.h"

namespace vizod {

// The three days come from m.firstDocument, m.lastDocument and m.keepUntil through DayText.
// Nothing here derives keepUntil from lastDocument, so the "five years" the text explains must
// already be in the manifest.
std::string ReadMeText(const ArchiveManifest& m) {
  // Adjacent literals join at compile time; only the pieces around the serial, the days and the
  // two names are joined at run time, with the first operand a std::string so each + stays a
  // string append.
  std::string text =
      "DADOS DO ECF " + m.serial +
      " GUARDADOS PELO VIZOD-U\r\n"
      "\r\n"
      "Esta pasta guarda os dados fiscais da impressora (ECF) número de fabricação " +
      m.serial + ", do primeiro documento, em " + DayText(m.firstDocument) + ", ao último, em " +
      DayText(m.lastDocument) +
      ".\r\n"
      "\r\n"
      "POR QUE GUARDAR\r\n"
      "A legislação (RICMS/SP, art. 202) manda guardar a Memória Fiscal, a MFD e os arquivos\r\n"
      "gerados a partir delas pelo prazo de cinco anos, contados do primeiro dia do ano "
      "seguinte\r\n"
      "ao do último documento: até " +
      DayText(m.keepUntil) +
      ". Se houver processo administrativo ou judicial\r\n"
      "pendente, guarde até o fim dele. O fisco pode pedir estes arquivos a qualquer momento.\r\n"
      "\r\n"
      "O QUE HÁ NESTA PASTA\r\n"
      "- *.MF e *.MFD: as duas memórias da impressora, byte a byte como foram lidas. Cada uma\r\n"
      "  traz a assinatura da impressora.\r\n"
      "- COTEPE_*.TXT: o arquivo do Ato COTEPE/ICMS 17/04 de toda a memória, como a biblioteca\r\n"
      "  do ECF o escreveu, com o seu registro de assinatura (EAD).\r\n"
      "- REDUCOES_Z_*.csv: cada redução Z (data, CRZ, COO, CRO, venda bruta e totalizadores),\r\n"
      "  para abrir numa planilha.\r\n"
      "- LEITURA_MF_*.html: a Leitura da Memória Fiscal de toda a memória, para ler e imprimir\r\n"
      "  no navegador.\r\n"
      "- LOTES/: os lotes de RPS, arquivos de reemissão e de cancelamento e relatórios que o\r\n"
      "  VIZOD-U escreveu para esta impressora, quando há.\r\n"
      "- " +
      std::string(kManifestName) +
      ": a impressora, os seus usuários, as datas e, de cada arquivo, o tamanho\r\n"
      "  e o resumo SHA-256.\r\n"
      "- " +
      std::string(kChecksumsName) +
      ": os mesmos resumos, no formato do programa sha256sum.\r\n"
      "\r\n"
      "COMO CONFERIR QUE NADA MUDOU\r\n"
      "Com o VIZOD-U: vizod-cli archive --verify <esta pasta>\r\n"
      "Ele confere cada arquivo com o manifesto e a assinatura das duas memórias e diz, arquivo\r\n"
      "por arquivo, se está íntegro.\r\n"
      "Sem o VIZOD-U: no Linux, nesta pasta, sha256sum -c SHA256SUMS; no Windows, no\r\n"
      "PowerShell, Get-FileHash <arquivo> e compare o resumo com a linha do arquivo no\r\n"
      "manifesto.\r\n"
      "\r\n"
      "DUAS CÓPIAS\r\n"
      "Faça duas cópias desta pasta inteira, em mídias diferentes que não possam ser regravadas\r\n"
      "(por exemplo um DVD-R e um disco guardado em outro lugar), e confira cada cópia depois "
      "de\r\n"
      "gravada. Não altere nem renomeie os arquivos: a conferência acusaria a diferença.\r\n";
  // The serial is placed as given, twice, with no escaping, since the text is plain text and not
  // markup.
  return text;
}

}  // namespace vizod
