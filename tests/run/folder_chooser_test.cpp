/*
 * Tests how BuildBrowseRequest fills a folder-browse request and how SelectFolder hands it to a
 * FolderBrowser. ScriptedBrowser records the request it is given and returns a preset answer.
 */
#include <gtest/gtest.h>

#include <string>

#include "run/browse_for_folder.h"

namespace vizod {
namespace {

class ScriptedBrowser : public FolderBrowser {
 public:
  std::string answer;
  BrowseRequest seen;
  std::string Browse(const BrowseRequest& request) override {
    seen = request;
    return answer;
  }
};

TEST(FolderChooser, RequestFlagsCallbackAndInitialFolder) {
  struct Row {
    std::string initialFolder;
    bool allowNewFolder;
    unsigned flags;
    bool hasCallback;
  };
  // Flags are 0x41 when a new folder is allowed and 0x241 when it is not. A callback is set only
  // for a non-empty initial folder, even "/". Accented text passes through unchanged.
  const Row rows[] = {
      {"C:\\Relatórios ção", true, 0x41, true},
      {"/", false, 0x241, true},
      {"", true, 0x41, false},
      {"", false, 0x241, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.initialFolder + (row.allowNewFolder ? " new" : " no new"));
    const BrowseRequest request =
        BuildBrowseRequest("Título", row.initialFolder, row.allowNewFolder);
    EXPECT_EQ(request.title, "Título");
    EXPECT_EQ(request.flags, row.flags);
    EXPECT_EQ(request.hasCallback, row.hasCallback);
    EXPECT_EQ(request.initialFolder, row.initialFolder);
  }
}

// The browser sees the request, the folder to preselect with it; its answer (the empty text on
// cancel) is the result.
TEST(FolderChooser, SelectFolderGivesTheBrowsersAnswer) {
  // The empty answer stands for a cancelled dialog, and it is passed back as is.
  for (const std::string answer : {"/home/user/saida", ""}) {
    ScriptedBrowser browser;
    browser.answer = answer;
    EXPECT_EQ(SelectFolder("Escolha", "/tmp", true, browser), answer);
    EXPECT_EQ(browser.seen.title, "Escolha");
    EXPECT_EQ(browser.seen.flags, 0x41u);
    EXPECT_EQ(browser.seen.initialFolder, "/tmp");
  }
}

}  // namespace
}  // namespace vizod
