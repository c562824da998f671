/*
 * Checks that ConvertCotepeToRps fails with one exact message, and with the expected UserError
 * subclass, on malformed records, unreadable inputs and targets it cannot write. Each case writes
 * a COTEPE file with the shared record builders and runs it through FailingConversion. That helper
 * catches the UserError, checks its dynamic class with IsKind and returns what() for comparison.
 * After each failure the test lists the folder to show that no RPS file or leftover file appeared.
 * It also shows that an RPS file already there and the COTEPE input keep their bytes.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <typeinfo>

#include "base/errors.h"
#include "convert/cotepe_to_rps.h"
#include "tests/convert/cotepe_records.h"
#include "tests/support/files.h"

namespace vizod {
namespace {

using test::E01;
using test::E14;
using test::E15;
using test::Lines;

// kUser accepts any UserError, so a case marked with it pins only the message and not the
// subclass.
enum class Kind { kConversion, kFloat, kFile, kUser };

// A subclass of the named class also matches, since the test uses dynamic_cast and not an exact
// typeid comparison.
bool IsKind(const UserError& error, Kind kind) {
  switch (kind) {
    case Kind::kConversion:
      return dynamic_cast<const ConversionError*>(&error) != nullptr;
    case Kind::kFloat:
      return dynamic_cast<const FloatError*>(&error) != nullptr;
    case Kind::kFile:
      return dynamic_cast<const FileError*>(&error) != nullptr;
    case Kind::kUser:
      return true;
  }
  // Reached only for a value outside the enumerators; returning false makes the EXPECT in
  // FailingConversion fail.
  return false;
}

// One malformed COTEPE file, the error class its conversion must throw and the exact what() text
// expected.
struct BadInput {
  const char* name;
  std::string cotepe;
  Kind kind;
  std::string message;
};

// Runs a conversion that must fail; returns the error's text ("" when it did not fail).
std::string FailingConversion(const std::string& cotepePath, const std::string& rpsPath,
                              Kind kind) {
  // Runs with IM 4567 and discount spreading on. An exception that is not a UserError is not
  // caught here and fails the test on its own.
  try {
    ConvertCotepeToRps(cotepePath, rpsPath, "4567", true, LocalToday());
  } catch (const UserError& error) {
    EXPECT_TRUE(IsKind(error, kind)) << typeid(error).name();
    return error.what();
  }
  // Getting here means nothing was thrown. The failure is recorded, and the empty string makes the
  // caller's message comparison fail as well.
  ADD_FAILURE() << "the conversion did not fail";
  return "";
}

// A failed conversion creates no RPS file, leaves an existing one as it was, leaves no temporary
// file behind and does not touch the COTEPE file.
TEST(ConversionErrorsTest, BadInputEndsWithAClearErrorAndNoRpsFile) {
  const BadInput cases[] = {
      {"non-numeric net total", Lines({E01(), E14({}), E15({.netTotal = "00000000001O00"})}),
       Kind::kConversion,
       "'00000000001O00' não é um número inteiro válido (linha 3 do arquivo COTEPE)"},
      {"non-numeric subtotal",
       Lines({E01(), E14({.subtotal = "0000000000ABCD", .discount = "100"})}), Kind::kConversion,
       "'0000000000ABCD' não é um número decimal válido (linha 2 do arquivo COTEPE)"},
      {"value discount on a zero subtotal",
       Lines({E01(), E14({.subtotal = "0", .discount = "100", .discountType = "V"})}), Kind::kFloat,
       "Desconto em valor num cupom de subtotal zero: o desconto não pode ser repartido entre os "
       "itens (linha 2 do arquivo COTEPE)"},
      {"service item without its coupon",
       Lines({E01(), E14({.coo = "1"}), E15({.coo = "99", .netTotal = "100"})}), Kind::kUser,
       "Item de serviço sem cupom: COO 000099, CCF 000001 na linha 3"},
      {"discount above the subtotal drives the services value below zero",
       Lines({E01(), E14({.subtotal = "1000", .discount = "2000", .discountType = "V"}),
              E15({.netTotal = "1000"})}),
       Kind::kUser,
       "Valor dos serviços não cabe no campo de 15 dígitos do arquivo RPS (-1000) na linha 3"},
  };
  for (const BadInput& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempFolder folder;
    const std::string cotepePath = folder.Path("TDM.TXT");
    const std::string rpsPath = folder.Path("RPS.TXT");
    test::WriteFile(cotepePath, c.cotepe);

    // First run, with no RPS file present: only the COTEPE file may remain, so neither the target
    // nor a temporary file was left.
    EXPECT_EQ(FailingConversion(cotepePath, rpsPath, c.kind), c.message);
    EXPECT_EQ(folder.FileNames(), std::vector<std::string>{"TDM.TXT"});

    // Second run, over an existing RPS file: the failure must leave that file byte for byte, with
    // nothing beside it.
    test::WriteFile(rpsPath, "previous batch\r\n");
    FailingConversion(cotepePath, rpsPath, c.kind);
    EXPECT_EQ(test::ReadFile(rpsPath), "previous batch\r\n");
    EXPECT_EQ(folder.FileNames(), (std::vector<std::string>{"RPS.TXT", "TDM.TXT"}));
    EXPECT_EQ(test::ReadFile(cotepePath), c.cotepe);
  }
}

TEST(ConversionErrorsTest, UnreadableCotepeFile) {
  test::TempFolder folder;
  const std::string missing = folder.Path("TDM.TXT");
  // A missing input is reported with the system's reason, and nothing is created in the folder.
  EXPECT_EQ(FailingConversion(missing, folder.Path("RPS.TXT"), Kind::kFile),
            "Não foi possível abrir o arquivo " + missing + " (arquivo ou pasta inexistente)");
  EXPECT_TRUE(folder.FileNames().empty());

  // A folder where a file is expected is refused before it is read.
  EXPECT_EQ(
      FailingConversion(folder.path().string(), folder.Path("RPS.TXT"), Kind::kFile),
      "Não foi possível abrir o arquivo " + folder.path().string() + " (não é um arquivo comum)");
  EXPECT_TRUE(folder.FileNames().empty());
}

TEST(ConversionErrorsTest, RpsPathNamingTheCotepeFileLeavesItAlone) {
  test::TempFolder folder;
  const std::string cotepePath = folder.Path("TDM.TXT");
  const std::string cotepe = Lines({E01(), E14({}), E15({.netTotal = "100"})});
  test::WriteFile(cotepePath, cotepe);
  // The same path and a spelling of it through "/./" must both be recognised as the input, so the
  // comparison cannot be a plain string match.
  for (const std::string& rpsPath : {cotepePath, folder.path().string() + "/./TDM.TXT"}) {
    EXPECT_EQ(FailingConversion(cotepePath, rpsPath, Kind::kFile),
              "O arquivo RPS " + rpsPath + " é o próprio arquivo COTEPE");
  }
  EXPECT_EQ(test::ReadFile(cotepePath), cotepe);
  EXPECT_EQ(folder.FileNames(), std::vector<std::string>{"TDM.TXT"});
}

TEST(ConversionErrorsTest, OutputFolderThatCannotBeWritten) {
  test::TempFolder folder;
  const std::string cotepePath = folder.Path("TDM.TXT");
  test::WriteFile(cotepePath, Lines({E01(), E14({}), E15({.netTotal = "100"})}));
  const std::string rpsPath = folder.Path("missing/RPS.TXT");
  // The target's folder does not exist: the file cannot be created, and no folder is made for it.
  EXPECT_EQ(FailingConversion(cotepePath, rpsPath, Kind::kFile),
            "Não foi possível criar o arquivo " + rpsPath + " (arquivo ou pasta inexistente)");

  // The target is a folder: refused before anything is written, nothing is left.
  const std::string folderTarget = folder.Path("RPS.TXT");
  // An existing folder stands where the RPS file should go.
  std::filesystem::create_directory(folderTarget);
  EXPECT_EQ(FailingConversion(cotepePath, folderTarget, Kind::kFile),
            "Não foi possível gravar o arquivo " + folderTarget + " (não é um arquivo comum)");
  // The folder target is still there, and no file was written beside it.
  EXPECT_EQ(folder.FileNames(), (std::vector<std::string>{"RPS.TXT", "TDM.TXT"}));
}

}  // namespace
}  // namespace vizod
