/*
 * Writes the archive's manifest and its sha256sum list from an ArchiveManifest, and reads the file
 * list back from a manifest text. ManifestText ends each line with CR LF and lists each file after
 * the files heading as size, digest and name separated by single spaces; ManifestFiles splits on
 * LF, drops a trailing CR and parses exactly that form, so a text it wrote gives back the same
 * files. KeepUntil derives the keep-until day from the last document's day.
 */
#include "archive/archive_manifest.h"

#include <charconv>

#include "account/report_text.h"

namespace vizod {
namespace {

constexpr std::string_view kTitle = "MANIFESTO DO ARQUIVO DOS DADOS DO ECF";
constexpr std::string_view kFormat = "Formato: 1";
constexpr std::string_view kFilesHeading = "Arquivos (tamanho em bytes, SHA-256, nome):";

bool IsHexDigest(std::string_view text) {
  // Only exactly 64 lower-case hexadecimal characters pass, the form ArchivedFile::sha256 holds;
  // upper case is refused.
  if (text.size() != 64) return false;
  for (const char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// A name the archive itself wrote: plain, inside the archive's folder.
bool IsArchiveName(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos ||
      name.find(':') != std::string_view::npos)
    return false;
  std::size_t start = 0;
  // Splits on '/' including the part after the last one: "a/b" gives "a" and "b", while "a//b",
  // "a/" and "a/../b" each hold an empty, "." or ".." part and are refused.
  while (start <= name.size()) {
    const std::size_t end = std::min(name.find('/', start), name.size());
    const std::string_view part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

std::string KeepUntil(std::string_view lastDocument) {
  if (lastDocument.size() != 8) return {};
  int year = 0;
  // Only the first four characters are read, as the year: "20231015" gives 2023, and the result is
  // "20281231".
  const auto [end, error] = std::from_chars(lastDocument.data(), lastDocument.data() + 4, year);
  if (error != std::errc() || end != lastDocument.data() + 4) return {};
  return std::to_string(year + 5) + "1231";
}

std::string ManifestText(const ArchiveManifest& m) {
  std::string text = std::string(kTitle) + "\r\n" + std::string(kFormat) + "\r\n\r\n";
  const auto line = [&](std::string_view name, const std::string& value) {
    text += std::string(name) + ": " + value + "\r\n";
  };
  line("ECF (número de fabricação)", m.serial);
  line("Marca", m.brand);
  line("Modelo", m.model);
  line("Número de série da MFD", m.mfdSerial);
  line("Versão do software básico", m.firmware);
  for (const PrinterUser& u : m.users) {
    // A missing IM is written as "não informada" and the other parts are left out when empty: user
    // 1 with IM "123" and name "Loja" gives "Usuário 1: IM 123, Loja".
    std::string user = "IM " + (u.im.empty() ? std::string("não informada") : u.im);
    if (!u.cnpj.empty()) user += ", CNPJ " + u.cnpj;
    if (!u.name.empty()) user += ", " + u.name;
    if (!u.since.empty()) user += ", desde " + DayText(u.since);
    line("Usuário " + std::to_string(u.number), user);
  }
  line("Primeiro documento", DayText(m.firstDocument));
  line("Último documento", DayText(m.lastDocument));
  line("Programa", "VIZOD-U " + m.programVersion);
  line("Arquivado em", DayText(m.archivedOn));
  line("Guardar até", DayText(m.keepUntil) +
                          " (cinco anos contados do primeiro dia do ano seguinte ao do último "
                          "documento; um processo administrativo ou judicial pendente estende "
                          "esse prazo até o seu fim)");
  text += "\r\n" + std::string(kFilesHeading) + "\r\n";
  for (const ArchivedFile& f : m.files)
    text += std::to_string(f.size) + " " + f.sha256 + " " + f.name + "\r\n";
  return text;
}

std::string ChecksumsText(const ArchiveManifest& m) {
  std::string text;
  // Each line is the digest, two spaces and the name, with LF endings, the form sha256sum -c
  // checks.
  for (const ArchivedFile& f : m.files) text += f.sha256 + "  " + f.name + "\n";
  return text;
}

std::optional<std::vector<ArchivedFile>> ManifestFiles(std::string_view text) {
  std::vector<std::string_view> lines;
  // A final line break adds no empty line, since the loop stops once start reaches the end of the
  // text.
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  // The title and the format line must open the text, in that order, or it is taken for no
  // manifest of ours.
  if (lines.size() < 2 || lines[0] != kTitle || lines[1] != kFormat) return std::nullopt;
  std::size_t at = 2;
  while (at < lines.size() && lines[at] != kFilesHeading) ++at;
  if (at == lines.size()) return std::nullopt;
  std::vector<ArchivedFile> files;
  for (++at; at < lines.size(); ++at) {
    const std::string_view line = lines[at];
    // Blank lines among the entries are skipped; any other line without two spaces, a whole number
    // before the first, a valid digest or an archive name makes the whole manifest refused rather
    // than partly read.
    if (line.empty()) continue;
    const std::size_t firstSpace = line.find(' ');
    if (firstSpace == std::string_view::npos) return std::nullopt;
    const std::size_t secondSpace = line.find(' ', firstSpace + 1);
    if (secondSpace == std::string_view::npos) return std::nullopt;
    ArchivedFile file;
    const auto [end, error] = std::from_chars(line.data(), line.data() + firstSpace, file.size);
    if (error != std::errc() || end != line.data() + firstSpace) return std::nullopt;
    file.sha256 = std::string(line.substr(firstSpace + 1, secondSpace - firstSpace - 1));
    // The name is everything after the second space, so it may itself hold spaces.
    file.name = std::string(line.substr(secondSpace + 1));
    if (!IsHexDigest(file.sha256) || !IsArchiveName(file.name)) return std::nullopt;
    files.push_back(std::move(file));
  }
  return files;
}

}  // namespace vizod
