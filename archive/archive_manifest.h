#pragma once

// The archive's manifest (MANIFESTO.TXT): who the printer is, which days its memory covers, until
// when the law asks the shop to keep it, and each file of the archive with its size and SHA-256.
// A plain UTF-8 text that a person reads and `archive --verify` reads back.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vizod {

inline constexpr const char* kManifestName = "MANIFESTO.TXT";
inline constexpr const char* kChecksumsName = "SHA256SUMS";
inline constexpr const char* kReadMeName = "LEIA-ME.TXT";

struct ArchivedFile {
  std::string name;  // relative to the archive's folder, with '/' between folders
  std::uint64_t size = 0;
  std::string sha256;  // 64 lower-case hexadecimal digits
};

struct PrinterUser {
  int number = 0;
  std::string im, cnpj, name, since;  // since: AAAAMMDD, when known
};

struct ArchiveManifest {
  std::string serial, brand, model, mfdSerial, firmware;
  std::vector<PrinterUser> users;
  std::string firstDocument, lastDocument;  // AAAAMMDD
  std::string programVersion;
  std::string archivedOn;  // AAAAMMDD
  std::string keepUntil;   // AAAAMMDD
  std::vector<ArchivedFile> files;
};

// The last day the law asks the data to be kept: five years counted from the first day of the
// year after the last document, so 31 December of that year plus five. Empty for no date.
std::string KeepUntil(std::string_view lastDocument);

std::string ManifestText(const ArchiveManifest& manifest);
// The lines sha256sum -c reads, for a check without this program.
std::string ChecksumsText(const ArchiveManifest& manifest);

// The files the manifest lists; nothing when the text is no manifest of ours.
std::optional<std::vector<ArchivedFile>> ManifestFiles(std::string_view text);

}  // namespace vizod

namespace vizod {

// The LEIA-ME that goes beside the files: what each is, why it is kept, how to check it, and to
// keep two copies on different media.
std::string ReadMeText(const ArchiveManifest& manifest);

}  // namespace vizod
