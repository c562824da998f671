// Paths are UTF-8 inside the program on every system: names that the Windows code page cannot
// say, and folders past the old path limit, are written and read like any other; a device name
// is refused before it is opened.
#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#endif

#include <filesystem>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/folders.h"
#include "base/system_text.h"
#include "base/whole_file.h"
#include "tests/support/files.h"

namespace vizod {
namespace {

// The standard library's own calls on Windows stop at the old path limit: the system's, there.
void MakeFolders(const std::string& utf8) {
#if defined(_WIN32)
  std::size_t next = utf8.find_first_of("\\/", 3);
  while (true) {
    CreateDirectoryW(WideFilePath(utf8.substr(0, next)).c_str(), nullptr);
    if (next == std::string::npos) break;
    next = utf8.find_first_of("\\/", next + 1);
  }
#else
  std::filesystem::create_directories(utf8);
#endif
}

std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
#if defined(_WIN32)
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(WideFilePath(folder + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = Utf8FromWide(found.cFileName);
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
#else
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
#endif
  return names;
}

TEST(SystemPaths, LongAndForeignNamesAreWrittenWholeAndReadBack) {
  test::TempFolder folder;
  std::string deep = Utf8FromPath(folder.path());
  for (int level = 0; level < 3; ++level) deep += "/pasta-de-nome-comprido-" + std::string(80, 'x');
  const std::string foreign = Utf8FromPath(folder.path()) + "/out_日本語 ação";
  for (const std::string& dir : {deep, foreign}) {
    SCOPED_TRACE(dir);
    MakeFolders(dir);
    const std::string path = dir + "/RPS_Ω.TXT";
    WriteWholeFile(path, std::string("old"));
    WriteWholeFile(path, std::string("new"));
    const WholeFileRead read = ReadWholeFile(path);
    EXPECT_EQ(read.status, ReadStatus::kRead) << read.reason;
    EXPECT_EQ(read.bytes, "new");
    // Nothing but the file: no temporary file left.
    EXPECT_EQ(NamesIn(dir), std::vector<std::string>{"RPS_Ω.TXT"});
  }
}

#if defined(_WIN32)
// A serial port or the console, opened, may wait for ever; they are refused by their name, in
// any folder and with any extension, and by their type.
TEST(SystemPaths, DevicesAreRefusedBeforeTheyAreOpened) {
  const char* devices[] = {"COM1",        "aux.txt",  "C:\\pasta\\nul.rps",
                           "lpt1 .txt",   "CONOUT$",  "con",
                           "\\\\.\\COM1", "//./COM1", "\\\\?\\GLOBALROOT\\Device\\Null"};
  for (const char* device : devices) {
    SCOPED_TRACE(device);
    const WholeFileRead read = ReadWholeFile(device);
    EXPECT_EQ(read.status, ReadStatus::kAbsent);
    EXPECT_EQ(read.reason, "não é um arquivo comum");
    EXPECT_THROW(WriteWholeFile(device, std::string("x")), FileError);
  }
}
#endif

}  // namespace
}  // namespace vizod
