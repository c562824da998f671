#include "base/raw_file.h"

#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <windows.h>

#include <cerrno>
#include <cwctype>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/system_text.h"

// Every path goes to the wide calls: the narrow ones take the system's code page, which cannot
// say every name, and stop at MAX_PATH characters.

namespace vizod::raw_file {

namespace {

// errno for a system error, so that SystemErrorText gives the same reasons as on POSIX.
int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_PRIVILEGE_NOT_HELD:
      return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_FILE_TOO_LARGE:
      return EFBIG;
    default:
      return EIO;
  }
}

void KeepSystemError() {
  errno = ErrnoOf(GetLastError());
}

bool SameIgnoringCase(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::towupper(a[i]) != std::towupper(b[i])) return false;
  return true;
}

// Whether the path names a device rather than a file: the device namespace ("\\.\COM1",
// "\\?\GLOBALROOT\Device\..."), or a last part that Windows reads as a device in any folder and
// with any extension ("COM1", "C:\x\nul.txt", "aux .rps").
bool NamesDevice(std::wstring_view path) {
  if (path.rfind(L"\\\\.\\", 0) == 0 || path.rfind(L"//./", 0) == 0 ||
      path.rfind(L"\\\\?\\GLOBALROOT", 0) == 0)
    return true;
  // "\\?\" before anything but a drive or a share names an object of the system.
  if (path.rfind(L"\\\\?\\", 0) == 0) {
    const std::wstring_view rest = path.substr(4);
    const bool drive = rest.size() >= 2 && rest[1] == L':';
    if (!drive && rest.rfind(L"UNC\\", 0) != 0) return true;
  }
  std::size_t start = path.find_last_of(L"\\/:");
  start = start == std::wstring_view::npos ? 0 : start + 1;
  std::wstring_view name = path.substr(start);
  name = name.substr(0, name.find(L'.'));
  while (!name.empty() && (name.back() == L' ' || name.back() == L'\t')) name.remove_suffix(1);
  for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$", L"CLOCK$"})
    if (SameIgnoringCase(name, device)) return true;
  if (name.size() == 4 && (SameIgnoringCase(name.substr(0, 3), L"COM") ||
                           SameIgnoringCase(name.substr(0, 3), L"LPT"))) {
    const wchar_t digit = name[3];
    // The superscript digits count as well.
    return (digit >= L'0' && digit <= L'9') || digit == L'\u00b9' || digit == L'\u00b2' ||
           digit == L'\u00b3';
  }
  return false;
}

// A handle as a descriptor of the C library; -1 (the handle closed) when none is left.
int DescriptorOf(HANDLE handle, int flags) {
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), flags);
  if (fd < 0) {
    CloseHandle(handle);
    errno = EMFILE;
  }
  return fd;
}

}  // namespace

int ProcessId() {
  return _getpid();
}

int CreateExclusive(const std::string& path) {
  const std::wstring wide = WideFilePath(path);
  if (NamesDevice(wide)) {
    errno = EACCES;
    return -1;
  }
  const HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    KeepSystemError();
    return -1;
  }
  return DescriptorOf(file, _O_WRONLY | _O_BINARY);
}

long WriteSome(int fd, const char* data, std::size_t size) {
  // One call takes at most what a DWORD count holds.
  const DWORD chunk = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
  DWORD written = 0;
  if (!WriteFile(reinterpret_cast<HANDLE>(::_get_osfhandle(fd)), data, chunk, &written, nullptr)) {
    KeepSystemError();
    return -1;
  }
  return static_cast<long>(written);
}

bool SyncToDisk(int fd) {
  if (FlushFileBuffers(reinterpret_cast<HANDLE>(::_get_osfhandle(fd)))) return true;
  KeepSystemError();
  return false;
}

int OpenHeld(const std::string& path) {
  const std::wstring wide = WideFilePath(path);
  if (NamesDevice(wide)) {
    errno = EACCES;
    return -1;
  }
  // Others may read it while it is held, but neither write it nor open it for writing.
  const HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    errno = error == ERROR_SHARING_VIOLATION ? EBUSY : ErrnoOf(error);
    return -1;
  }
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    errno = EACCES;
    return -1;
  }
  return DescriptorOf(file, _O_RDWR | _O_BINARY);
}

long ReadSome(int fd, char* data, std::size_t size) {
  const DWORD chunk = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
  DWORD read = 0;
  if (!ReadFile(reinterpret_cast<HANDLE>(::_get_osfhandle(fd)), data, chunk, &read, nullptr)) {
    KeepSystemError();
    return -1;
  }
  return static_cast<long>(read);
}

bool CutAndGoToEnd(int fd, std::uint64_t size) {
  const HANDLE file = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  LARGE_INTEGER length;
  LARGE_INTEGER keep;
  keep.QuadPart = static_cast<LONGLONG>(size);
  LARGE_INTEGER none;
  none.QuadPart = 0;
  if (!GetFileSizeEx(file, &length) ||
      (length.QuadPart > keep.QuadPart &&
       (!SetFilePointerEx(file, keep, nullptr, FILE_BEGIN) || !SetEndOfFile(file))) ||
      !SetFilePointerEx(file, none, nullptr, FILE_END)) {
    KeepSystemError();
    return false;
  }
  return true;
}

bool Close(int fd) {
  return ::_close(fd) == 0;
}

void Remove(const std::string& path) {
  DeleteFileW(WideFilePath(path).c_str());
}

// A plain rename does not replace an existing file on Windows; the write-through flag returns
// only once the move is on the disk.
bool Replace(const std::string& from, const std::string& to) {
  if (MoveFileExW(WideFilePath(from).c_str(), WideFilePath(to).c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  KeepSystemError();
  return false;
}

TargetKind TargetIsWritable(const std::string& path, std::optional<unsigned>& keptMode) {
  keptMode.reset();
  const std::wstring wide = WideFilePath(path);
  if (NamesDevice(wide)) return TargetKind::kOther;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? TargetKind::kNew
                                                                          : TargetKind::kOther;
  }
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
    return TargetKind::kOther;
  }
  return TargetKind::kRegular;
}

// Windows keeps no permission bits of ours to carry over.
void KeepMode(int, unsigned) {}

int OpenRegularForReading(const std::string& path, bool& notRegular) {
  const std::wstring wide = WideFilePath(path);
  // A device is refused by its name before it is opened: opening a serial port or a console may
  // wait for it.
  notRegular = NamesDevice(wide);
  if (notRegular) return -1;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
    notRegular = true;
    return -1;
  }
  const HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    KeepSystemError();
    return -1;
  }
  // Whatever got past the name (a pipe, a device under another name): only a disk file is read.
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    notRegular = true;
    return -1;
  }
  return DescriptorOf(file, _O_RDONLY | _O_BINARY);
}

std::FILE* StreamOf(int fd) {
  return ::_fdopen(fd, "rb");
}

void RemoveInSignalHandler(const char* path) {
  DeleteFileW(WideFilePath(path).c_str());
}

// The user's temporary folder lies in the user's profile, which only the user (and the
// administrators) may enter; a folder made in it inherits that.
const std::string_view kPrivateFolderPrefix = "vizod-u-";
const char kPrivateFolderSeparator = '-';

std::string PrivateFolderParent() {
  wchar_t parent[MAX_PATH + 1];
  const DWORD length = ::GetTempPathW(MAX_PATH + 1, parent);
  if (length == 0 || length > MAX_PATH) return {};
  return Utf8FromWide(std::wstring_view(parent, length));
}

bool IsUsersOwnFolder(const std::string& path) {
  // The user's temporary folder is the user's own; what is in it is too.
  const DWORD attributes = ::GetFileAttributesW(WideFilePath(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

std::uint64_t CurrentProcess() {
  return ::GetCurrentProcessId();
}

bool ProcessHasEnded(std::uint64_t process) {
  if (process > 0xFFFFFFFFull) return true;
  HANDLE handle =
      ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(process));
  // Access denied: a process of that number runs, under another user.
  if (handle == nullptr) return ::GetLastError() == ERROR_INVALID_PARAMETER;
  DWORD exitCode = 0;
  const bool ended = ::GetExitCodeProcess(handle, &exitCode) && exitCode != STILL_ACTIVE;
  ::CloseHandle(handle);
  return ended;
}

std::string MakePrivateFolder() {
  const std::string parentUtf8 = PrivateFolderParent();
  if (parentUtf8.empty()) {
    errno = ENOENT;
    return {};
  }
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string path = parentUtf8 + std::string(kPrivateFolderPrefix) +
                             std::to_string(_getpid()) + kPrivateFolderSeparator +
                             std::to_string(::GetTickCount()) + "-" + std::to_string(counter++);
    if (::CreateDirectoryW(WideFilePath(path).c_str(), nullptr)) return path;
    if (::GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  errno = EACCES;
  return {};
}

// A console's Ctrl+C handler runs on a thread of its own on Windows, where the usual calls are
// safe.
void RemoveFolderInSignalHandler(const char* path) {
  std::error_code error;
  std::filesystem::remove_all(std::filesystem::path(WideFromUtf8(path)), error);
}

}  // namespace vizod::raw_file
