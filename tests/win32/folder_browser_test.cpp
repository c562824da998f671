// The shell's folder browser, answered as a user answers it: a watcher finds the dialog, reads
// what it shows and presses OK or Cancel. It needs a desktop (under Wine, an X display).
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "app/win32/folder_browser.h"
#include "base/folders.h"
#include "base/system_text.h"

namespace vizod {
namespace {

// The shell dialog's title text and its new-folder button.
constexpr int kTitleControl = 14146;
constexpr int kNewFolderButton = 14150;

struct Seen {
  bool dialog = false;
  std::string title;
  bool newFolderButton = false;
};

// Window enumeration callbacks are __stdcall on 32-bit Windows, which a lambda is not.
BOOL CALLBACK NoteBrowseDialog(HWND window, LPARAM into) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  char kind[16] = {};
  GetClassNameA(window, kind, sizeof kind);
  if (process != GetCurrentProcessId() || std::string(kind) != "#32770") return TRUE;
  *reinterpret_cast<HWND*>(into) = window;
  return FALSE;
}

BOOL CALLBACK NoteFolderTree(HWND window, LPARAM into) {
  char kind[32] = {};
  GetClassNameA(window, kind, sizeof kind);
  if (std::string(kind) != WC_TREEVIEWA) return TRUE;
  *reinterpret_cast<HWND*>(into) = window;
  return FALSE;
}

HWND FindBrowseDialog() {
  HWND found = nullptr;
  EnumWindows(NoteBrowseDialog, reinterpret_cast<LPARAM>(&found));
  return found;
}

HWND FindFolderTree(HWND dialog) {
  HWND found = nullptr;
  EnumChildWindows(dialog, NoteFolderTree, reinterpret_cast<LPARAM>(&found));
  return found;
}

// The dialog opens its tree on the initial folder a level at a time after it shows; a user sees
// the folder selected before answering. Waits until the selection has stayed put for a while.
void WaitForTheSelectionToSettle(HWND dialog) {
  HWND tree = FindFolderTree(dialog);
  if (tree == nullptr) return;
  LRESULT last = 0;
  for (int unchanged = 0, i = 0; unchanged < 3 && i < 50; ++i) {
    Sleep(100);
    const LRESULT selected = SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0);
    unchanged = selected != 0 && selected == last ? unchanged + 1 : 0;
    last = selected;
  }
}

// Waits for the dialog to show its OK button and settle, notes what it shows, then presses
// `button`.
class User {
 public:
  explicit User(int button)
      : thread_([this, button] {
          for (int i = 0; i < 300 && !stop_; ++i) {
            Sleep(100);
            HWND dialog = FindBrowseDialog();
            if (dialog == nullptr || !IsWindowVisible(GetDlgItem(dialog, IDOK))) continue;
            WaitForTheSelectionToSettle(dialog);
            wchar_t title[256] = {};
            GetDlgItemTextW(dialog, kTitleControl, title, 256);
            seen_.title = Utf8FromWide(title);
            HWND newFolder = GetDlgItem(dialog, kNewFolderButton);
            seen_.newFolderButton = newFolder != nullptr && IsWindowVisible(newFolder);
            seen_.dialog = true;
            PostMessageA(dialog, WM_COMMAND, button, 0);
            return;
          }
        }) {}
  ~User() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }

  const Seen& Wait() {
    thread_.join();
    return seen_;
  }

 private:
  Seen seen_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Title and folders are UTF-8 on our side, wide at the shell: an accented folder outside the
// system's code page's reach comes back as it went.
TEST(ShellFolderBrowser, OpensOnTheInitialFolderAndOkGivesIt) {
  const std::string folder =
      Utf8FromPath(std::filesystem::temp_directory_path() / PathFromUtf8("Relatórios ção Ω"));
  std::filesystem::create_directory(PathFromUtf8(folder));
  User user(IDOK);
  const std::string chosen =
      SelectFolder("Selecione a pasta de saída", folder, true, win32::ShellFolderBrowser());
  const Seen& seen = user.Wait();
  ASSERT_TRUE(seen.dialog) << "no folder browser appeared";
  EXPECT_EQ(seen.title, "Selecione a pasta de saída");
  EXPECT_TRUE(seen.newFolderButton);
  EXPECT_TRUE(std::filesystem::equivalent(PathFromUtf8(chosen), PathFromUtf8(folder)))
      << chosen << " / " << folder;
  std::filesystem::remove(PathFromUtf8(folder));
}

TEST(ShellFolderBrowser, CancelGivesNothingAndNoNewFolderButtonWhenNotAllowed) {
  User user(IDCANCEL);
  EXPECT_EQ(SelectFolder("Selecione", "C:\\", false, win32::ShellFolderBrowser()), "");
  const Seen& seen = user.Wait();
  ASSERT_TRUE(seen.dialog) << "no folder browser appeared";
  EXPECT_FALSE(seen.newFolderButton);
}

}  // namespace
}  // namespace vizod
