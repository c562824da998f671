/*
 * Tests the settings-file reader and writer against fixtures in the test data folder.
 * ReadIniString finds a key by section and name, ReadIniSection lists a section's keys in file
 * order, and WriteIniString changes or adds one key. A missing file, section or key, and a file in
 * an encoding the reader refuses, all give the default passed in. A write that fails throws
 * UserError and leaves the folder as it was. Each write case compares the whole resulting file
 * with an expected fixture byte for byte.
 */
#include "base/ini_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/errors.h"
#include "tests/support/files.h"

namespace vizod {
namespace {

std::string Fixture(const std::string& name) {
  // VIZOD_TEST_DATA is a path fixed at build time; the fixtures for these tests sit in its base
  // folder.
  return std::string(VIZOD_TEST_DATA) + "/base/" + name;
}

TEST(IniFileTest, Reads) {
  struct Case {
    const char* what;
    const char* file;
    const char* section;
    const char* key;
    std::string expected;
  };
  // Quotes are stripped only in pairs of one kind, and names match without case. A key in a second
  // section of the same name is not found, so only the first section of a name is read.
  const Case cases[] = {
      {"exact names", "read.ini", "CONFIG", "DEFAULT", "SP"},
      {"names in another case", "read.ini", "config", "default", "SP"},
      {"blanks around name and value", "read.ini", "CONFIG", "spaced", "padded value"},
      {"double quotes, inner blanks kept", "read.ini", "CONFIG", "Quoted", " inner blanks "},
      {"single quotes", "read.ini", "CONFIG", "Single", "single"},
      {"quotes that do not pair", "read.ini", "CONFIG", "Unmatched", "\"abc'"},
      {"present but empty", "read.ini", "CONFIG", "Empty", ""},
      {"Windows-1252 bytes unchanged", "read.ini", "CONFIG", "Latin", "S\xE3o Paulo"},
      {"equals sign in the value", "read.ini", "CONFIG", "Equals", "a=b"},
      {"backslashes", "read.ini", "PATH", "Binarios", "D:\\Dumps\\"},
      {"same key, other section", "read.ini", "PATH", "DEFAULT", "from path"},
      {"a later section of the same name", "read.ini", "CONFIG", "Later", "<default>"},
      {"missing key", "read.ini", "CONFIG", "Binarios", "<default>"},
      {"missing section", "read.ini", "Config2", "DEFAULT", "<default>"},
      {"LF line ends", "read-lf.ini", "a", "K", "v"},
      {"last line without line end", "read-lf.ini", "B", "k", "w"},
      {"missing file", "no-such.ini", "CONFIG", "DEFAULT", "<default>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadIniString(Fixture(c.file), c.section, c.key, "<default>"), c.expected) << c.what;
  }
}

TEST(IniFileTest, ReadsASectionsKeysInOrderWithTheirValues) {
  using Entries = std::vector<std::pair<std::string, std::string>>;
  // The section name matches without case, and the keys come in the order the file lists them.
  EXPECT_EQ(ReadIniSection(Fixture("read.ini"), "path"),
            (Entries{{"Binarios", "D:\\Dumps\\"}, {"DEFAULT", "from path"}}));
  EXPECT_EQ(ReadIniSection(Fixture("read.ini"), "none"), Entries{});
}

TEST(IniFileTest, ReadsAtMost2047Characters) {
  test::TempFolder folder;
  // The value is 3000 characters inside quotes; the reader returns the first 2047 without the
  // quotes.
  test::WriteFile(folder.Path("long.ini"), "[S]\r\nK=\"" + std::string(3000, 'x') + "\"\r\n");
  EXPECT_EQ(ReadIniString(folder.Path("long.ini"), "S", "K", ""), std::string(2047, 'x'));
}

// Notepad saves a settings file with a UTF-8 mark, or as "Unicode" (UTF-16 with its mark): the
// settings read the same. Bytes that hold no text, and files too large to be settings, give no
// settings, and a write does not replace them.
TEST(IniFileTest, ReadsTheEncodingsNotepadSavesAndNothingElse) {
  // Builds UTF-16 bytes from ASCII text: the byte-order mark, then two bytes per character, with
  // the zero byte first when big is set.
  const auto utf16 = [](std::string_view ascii, bool big) {
    std::string bytes = big ? "\xFE\xFF" : "\xFF\xFE";
    for (const char c : ascii) bytes.append(big ? std::string{'\0', c} : std::string{c, '\0'});
    return bytes;
  };
  const std::string settings = "[CONFIG]\r\nDEFAULT=S\xC3\xA3o\r\n";  // UTF-8 "São"
  struct Case {
    const char* what;
    std::string bytes;
    const char* expected;
  };
  // The mark decides the encoding. UTF-8 comes back as Windows-1252, with the ã as one byte, and
  // both UTF-16 marks read alike. UTF-16 with no mark, a lone surrogate, or a file past 64 KiB
  // reads as no settings and gives '-'.
  const Case cases[] = {
      {"UTF-8 with its mark", "\xEF\xBB\xBF" + settings, "S\xE3o"},
      {"UTF-16 little endian", utf16("[CONFIG]\r\nDEFAULT=SP\r\n", false), "SP"},
      {"UTF-16 big endian", utf16("[CONFIG]\r\nDEFAULT=SP\r\n", true), "SP"},
      {"UTF-16 without its mark", utf16("[CONFIG]\r\nDEFAULT=SP\r\n", false).substr(2), "-"},
      {"a lone surrogate", std::string("\xFF\xFE\x00\xD8", 4), "-"},
      {"larger than 64 KiB", "[CONFIG]\r\nDEFAULT=SP\r\n" + std::string(64 * 1024, ';'), "-"},
  };
  for (const Case& c : cases) {
    test::TempFolder folder;
    const std::string path = folder.Path("RPS.INI");
    test::WriteFile(path, c.bytes);
    EXPECT_EQ(ReadIniString(path, "CONFIG", "DEFAULT", "-"), c.expected) << c.what;
    // Only the refused files go on to the write check: the write must throw and keep the file's
    // bytes as they were.
    if (std::string(c.expected) != "-") continue;
    EXPECT_THROW(WriteIniString(path, "CONFIG", "DEFAULT", "SP"), UserError) << c.what;
    EXPECT_EQ(test::ReadFile(path), c.bytes) << c.what;
  }
}

TEST(IniFileTest, ReadsAFolderAsAMissingFile) {
  test::TempFolder folder;
  // A folder path reads as absent and returns the default instead of throwing.
  EXPECT_EQ(ReadIniString(folder.path().string(), "S", "K", "d"), "d");
}

TEST(IniFileTest, WritesChangingOnlyTheKey) {
  struct Case {
    const char* what;
    const char* input;  // empty: no file before the write
    const char* section;
    const char* key;
    const char* value;
    const char* expected;
  };
  const Case cases[] = {
      {"new file", "", "PATH", "Binarios", "/d/", "new-file.out.ini"},
      {"key changed in place, other lines kept", "change-key.in.ini", "Config", "DEFAULT", "SP",
       "change-key.out.ini"},
      {"key added after the section's last line", "add-key.in.ini", "path", "Binarios", "/d/",
       "add-key.out.ini"},
      {"section added after a last line without end", "add-section.in.ini", "PATH", "Binarios",
       "/d/", "add-section.out.ini"},
      {"key added to an empty last section", "empty-section.in.ini", "PATH", "Binarios", "/d/",
       "empty-section.out.ini"},
      {"Windows-1252 bytes unchanged", "", "PATH", "Binarios", "/S\xE3o Paulo/", "latin.out.ini"},
  };
  for (const Case& c : cases) {
    test::TempFolder folder;
    const std::string path = folder.Path("settings.ini");
    // An empty input means no file before the write; otherwise the fixture is copied first, so the
    // write never changes the fixture itself.
    if (*c.input) test::WriteFile(path, test::ReadFile(Fixture(c.input)));
    WriteIniString(path, c.section, c.key, c.value);
    EXPECT_EQ(test::ReadFile(path), test::ReadFile(Fixture(c.expected))) << c.what;
    // Only settings.ini may be left, so the write leaves no temporary file behind.
    EXPECT_EQ(folder.FileNames(), std::vector<std::string>{"settings.ini"}) << c.what;
    // Reading the key back must give the value just written; '?' would show it was not found.
    EXPECT_EQ(ReadIniString(path, c.section, c.key, "?"), c.value) << c.what;
  }
}

TEST(IniFileTest, FailedWriteNamesTheFullPathAndLeavesNothing) {
  for (const bool pathIsFolder : {false, true}) {
    test::TempFolder folder;
    // Two failures are tried: a missing parent folder, and a folder standing where the file should
    // be.
    const std::string path = folder.Path(pathIsFolder ? "gerador.ini" : "missing/gerador.ini");
    if (pathIsFolder) std::filesystem::create_directory(path);
    try {
      WriteIniString(path, "Config", "DEFAULT", "SP");
      ADD_FAILURE() << "the write did not fail";
    } catch (const UserError& error) {
      EXPECT_EQ(std::string(error.what()), "Unable to write to " + path);
    }
    // After the failure, the folder holds only what the test made: nothing at all, or the folder
    // that blocked the write.
    EXPECT_EQ(folder.FileNames(),
              pathIsFolder ? std::vector<std::string>{"gerador.ini"} : std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace vizod
