/*
 * Tests the archive manifest. KeepUntil derives a keep-until day from the last document day.
 * ManifestText writes a manifest, and ManifestFiles reads its file list back. ChecksumsText writes
 * one digest line per listed file. The round-trip test renders a manifest and reads its files
 * back, while the refusal test feeds hand-made manifests whose file lines break the expected form.
 */
#include "archive/archive_manifest.h"

#include <gtest/gtest.h>

#include <string>

namespace vizod {
namespace {

// A 64-character hex text, the length of a SHA-256 hex digest, used as the digest of every listed
// file.
const std::string kDigest(64, 'a');

TEST(ArchiveManifestTest, KeepsForFiveYearsFromTheYearAfterTheLastDocument) {
  // Only the year of the last document counts: any day in 2026 gives the end of 2026 plus five
  // years, 20311231, and 2027 gives 20321231. An empty day gives an empty result.
  EXPECT_EQ(KeepUntil("20261130"), "20311231");
  EXPECT_EQ(KeepUntil("20260101"), "20311231");
  EXPECT_EQ(KeepUntil("20271231"), "20321231");
  EXPECT_EQ(KeepUntil(""), "");
}

TEST(ArchiveManifestTest, ReadsBackTheFilesItListsAndNothingElse) {
  ArchiveManifest manifest;
  manifest.serial = "KV1";
  manifest.users = {{1, "4.789.123-5", "45997418000153", "Papelaria Conceição", "20240902"}};
  manifest.firstDocument = "20261031";
  manifest.lastDocument = "20261201";
  manifest.keepUntil = KeepUntil(manifest.lastDocument);
  manifest.files = {{"KV1.MF", 468, kDigest}, {"LOTES/RPS_KV1_20261101_20261130.TXT", 7, kDigest}};
  const std::string text = ManifestText(manifest);
  // The manifest shows days as DD/MM/YYYY: the 20311231 from KeepUntil appears as 31/12/2031, and
  // the user's 20240902 appears as 02/09/2024.
  EXPECT_NE(text.find("Guardar até: 31/12/2031"), std::string::npos);
  EXPECT_NE(text.find("desde 02/09/2024"), std::string::npos);

  const auto files = ManifestFiles(text);
  ASSERT_TRUE(files);
  ASSERT_EQ(files->size(), 2u);
  EXPECT_EQ((*files)[1].name, "LOTES/RPS_KV1_20261101_20261130.TXT");
  EXPECT_EQ((*files)[1].size, 7u);
  // Each checksum line is the digest, two blanks and the name, in the order of manifest.files.
  EXPECT_EQ(ChecksumsText(manifest),
            kDigest + "  KV1.MF\n" + kDigest + "  LOTES/RPS_KV1_20261101_20261130.TXT\n");
}

// A manifest is read back by --verify from a folder anyone may have changed: a name in it must
// never lead outside the archive.
TEST(ArchiveManifestTest, RefusesAManifestWhoseLinesAreNotItsOwn) {
  const std::string head =
      "MANIFESTO DO ARQUIVO DOS DADOS DO ECF\r\nFormato: 1\r\n\r\n"
      "Arquivos (tamanho em bytes, SHA-256, nome):\r\n";
  // Each line breaks one rule: a parent step, an absolute path, parent steps behind backslashes, a
  // drive prefix, a size that is no number, a digest that is not hex, an empty path step, and a
  // line with no name.
  for (const std::string& line :
       {"1 " + kDigest + " ../fora.txt", "1 " + kDigest + " /etc/passwd",
        "1 " + kDigest + " a\\..\\b", "1 " + kDigest + " C:x", "x " + kDigest + " a",
        "1 " + std::string(64, 'G') + " a", "1 " + kDigest + " LOTES//a", "1 " + kDigest}) {
    SCOPED_TRACE(line);
    EXPECT_FALSE(ManifestFiles(head + line + "\r\n"));
  }
  // The same header with a plain relative name is accepted, so each refusal above comes from its
  // file line.
  EXPECT_TRUE(ManifestFiles(head + "1 " + kDigest + " a\r\n"));
  // A text without the title and the file heading is refused as well.
  EXPECT_FALSE(ManifestFiles("Formato: 1\r\n"));
}

}  // namespace
}  // namespace vizod
