#include "device/library_loader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>
#include <vector>

#include "base/errors.h"
#include "base/folders.h"
#include "base/library_home.h"
#include "base/system_text.h"
#include "device/device_result.h"
#include "device/kvmfd_api.h"
#include "device/library_fault.h"
#include "device/shared_library.h"

namespace vizod {

namespace {

bool IsPath(const std::string& candidate) {
  return !FolderPart(candidate).empty();
}

bool IsFile(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(PathFromUtf8(path), error);
}

// Enough of a file to tell a library's format, width and processor.
std::string FirstBytes(const std::string& path) {
  std::ifstream file(PathFromUtf8(path), std::ios::binary);
  std::string bytes(4096, '\0');
  file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(file.gcount(), 0)));
  return bytes;
}

// The candidates of OpenDeviceLibrary, in order: the maker's library in an installation's home,
// then ours beside the program (in lib/vizod-u/ of a Linux package), then the system's search.
std::vector<std::string> DefaultCandidates() {
  const std::string name = DeviceLibraryFileName();
  const std::string folder = ProgramFolder();
  std::vector<std::string> candidates;
  if (!folder.empty()) {
#ifdef VIZOD_LIBRARY_FOLDER
    const std::string ours = folder + VIZOD_LIBRARY_FOLDER;
#else
    const std::string ours = folder;
#endif
    const std::string home = MakerLibraryHome(ours);
    if (!home.empty()) candidates.push_back(home + name);
    candidates.push_back(folder + name);
    if (ours != folder) candidates.push_back(ours + name);
  }
  candidates.push_back(name);
  return candidates;
}

// Imports the library when an operation is first needed, so that the program starts (and its
// window works) without it; each missing piece is reported when a run reaches for it.
class LazyDeviceLibrary final : public DeviceLibrary {
 public:
  // `candidates` are tried in order; `displayName` names the library in messages.
  LazyDeviceLibrary(std::vector<std::string> candidates, std::string displayName)
      : candidates_(std::move(candidates)), displayName_(std::move(displayName)) {}
  ~LazyDeviceLibrary() override {
    if (module_) shared_library::Free(module_);
  }
  LazyDeviceLibrary(const LazyDeviceLibrary&) = delete;
  LazyDeviceLibrary& operator=(const LazyDeviceLibrary&) = delete;

  int16_t DetectarECF(int32_t reserved, int16_t* port, int32_t* speed) override {
    return Operation<KAVRO_DetectarECF_t>("KAVRO_DetectarECF")(reserved, port, speed);
  }
  uint8_t ConectarECF(int32_t reserved, uint8_t* record, int32_t size) override {
    return Operation<KAVRO_ConectarECF_t>("KAVRO_ConectarECF")(reserved, record, size);
  }
  int16_t CapturarDispositivo(int32_t kind, int32_t reserved, char* buffer, int32_t size,
                              int32_t reserved2, int32_t reserved3, int32_t reserved4) override {
    const auto capture = Operation<KAVRO_CapturarDispositivo_t>("KAVRO_CapturarDispositivo");
    if (buffer == nullptr || size <= 0)
      return capture(kind, reserved, buffer, size, reserved2, reserved3, reserved4);
    // The library names the file in the system's code page; the program holds UTF-8.
    std::vector<char> systemPath(static_cast<std::size_t>(size), '\0');
    const int16_t result =
        capture(kind, reserved, systemPath.data(), size, reserved2, reserved3, reserved4);
    systemPath.back() = '\0';
    const std::string path = PathFromDeviceLibrary(systemPath.data());
    if (path.size() >= static_cast<std::size_t>(size))
      return result == 0 ? Code(DeviceResult::kBufferTooSmall) : result;
    path.copy(buffer, path.size());
    buffer[path.size()] = '\0';
    return result;
  }
  int16_t ExtrairInformacoesECF(const char* path, uint8_t* record, int32_t size,
                                int32_t reserved) override {
    return Operation<KAVRO_ExtrairInformacoesECF_t>("KAVRO_ExtrairInformacoesECF")(
        SystemPath(path), record, size, reserved);
  }
  int16_t ArquivoEletronicoCOTEPE(const char* mfPath, const char* mfdPath, const char* output,
                                  const char* startDate, const char* endDate,
                                  int32_t options) override {
    const std::string mf = mfPath ? PathForDeviceLibrary(mfPath) : std::string();
    const std::string mfd = mfdPath ? PathForDeviceLibrary(mfdPath) : std::string();
    const std::string out = output ? PathForDeviceLibrary(output) : std::string();
    return Operation<KAVRO_ArquivoEletronicoCOTEPE_t>("KAVRO_ArquivoEletronicoCOTEPE")(
        mfPath ? mf.c_str() : nullptr, mfdPath ? mfd.c_str() : nullptr,
        output ? out.c_str() : nullptr, startDate, endDate, options);
  }

  std::optional<std::string> DetectedPort() override {
    return AskForText<KVMFD_PortaDetectada_t, kPortBufferSize>("KVMFD_PortaDetectada");
  }

  std::optional<CaptureProgress> CaptureProgressNow() override {
    const auto query = OptionalOperation<KVMFD_ProgressoCaptura_t>("KVMFD_ProgressoCaptura");
    if (!query) return std::nullopt;
    CaptureProgress progress;
    if (query(&progress.done, &progress.total) == 0 || progress.total <= 0) return std::nullopt;
    return progress;
  }

  bool CancelOperation() override {
    const auto cancel = OptionalOperation<KVMFD_CancelarOperacao_t>("KVMFD_CancelarOperacao");
    return cancel && cancel() != 0;
  }

  std::optional<std::string> LastFailureReason() override {
    return AskForText<KVMFD_MotivoUltimaFalha_t, kReasonBufferSize>("KVMFD_MotivoUltimaFalha");
  }

 private:
  // A path for the library's 8-bit interface; the storage lives until the call's statement ends.
  struct SystemPath {
    explicit SystemPath(const char* utf8)
        : text(utf8 ? PathForDeviceLibrary(utf8) : std::string()), given(utf8 != nullptr) {}
    operator const char*() const { return given ? text.c_str() : nullptr; }
    std::string text;
    bool given;
  };

  static constexpr const char* kOperations[] = {
      "KAVRO_DetectarECF", "KAVRO_ConectarECF", "KAVRO_CapturarDispositivo",
      "KAVRO_ExtrairInformacoesECF", "KAVRO_ArquivoEletronicoCOTEPE"};
  static constexpr int32_t kPortBufferSize = 260;
  static constexpr int32_t kReasonBufferSize = 256;

  template <typename Function>
  Function Operation(const char* name) {
    std::lock_guard lock(mutex_);
    Load(name);
    void* symbol = shared_library::Find(module_, name);
    if (symbol == nullptr) {
      bool hasNone = true;
      for (const char* operation : kOperations)
        hasNone = hasNone && shared_library::Find(module_, operation) == nullptr;
      throw UserError(MissingOperationFault(loadedName_, name, hasNone));
    }
    return reinterpret_cast<Function>(symbol);
  }

  // Nothing when the library is not loaded yet or lacks the operation: a question, unlike the
  // five operations, never loads the library nor fails.
  template <typename Function>
  Function OptionalOperation(const char* name) {
    std::lock_guard lock(mutex_);
    if (!module_) return nullptr;
    return reinterpret_cast<Function>(shared_library::Find(module_, name));
  }

  // A question whose answer is a text the library writes into a buffer of `Size` bytes; nothing
  // when the library lacks the question or has no answer.
  template <typename Question, int32_t Size>
  std::optional<std::string> AskForText(const char* name) {
    const auto query = OptionalOperation<Question>(name);
    if (!query) return std::nullopt;
    char buffer[Size + 1] = {};
    if (query(buffer, Size) == 0 || buffer[0] == '\0') return std::nullopt;
    return std::string(buffer);
  }

  // The first candidate that is there is the one: a file that is there and cannot be loaded (of
  // the other width, say) is reported, never passed over for another copy, which would read the
  // printer with a library the shop did not choose.
  void Load(const char* operation) {
    if (module_) return;
    for (const auto& candidate : candidates_) {
      if (IsPath(candidate) && !IsFile(candidate)) continue;
      module_ = shared_library::Load(candidate);
      if (module_) {
        loadedName_ = IsPath(candidate) ? candidate : displayName_;
        return;
      }
      if (IsPath(candidate))
        throw UserError(
            LibraryLoadFault(candidate, FirstBytes(candidate), shared_library::LoadFailure()));
    }
    throw UserError("Biblioteca do ECF não encontrada: " + displayName_ + " (" + operation + ").");
  }

  std::vector<std::string> candidates_;
  std::string displayName_;
  std::string loadedName_;
  // Captures run on a thread of their own while another asks how far they have got.
  std::mutex mutex_;
  shared_library::Handle module_ = nullptr;
};

}  // namespace

const char* DeviceLibraryFileName() {
  return shared_library::DeviceLibraryName();
}

// In an installation the maker's library has a home of its own that no upgrade touches, tried
// first (base/library_home.h). Then the program's own folder, so that the library installed
// beside the program wins over any other copy on the system's search path. A Linux package keeps
// it apart from the programs, in a folder of its own under lib/ (VIZOD_LIBRARY_FOLDER, relative
// to the programs' folder, so that an unpacked package works wherever it lies).
std::unique_ptr<DeviceLibrary> OpenDeviceLibrary() {
  return std::make_unique<LazyDeviceLibrary>(DefaultCandidates(), DeviceLibraryFileName());
}

std::string DeviceLibraryInUse() {
  for (const auto& candidate : DefaultCandidates())
    if (!IsPath(candidate) || IsFile(candidate)) return candidate;
  return {};
}

std::unique_ptr<DeviceLibrary> OpenDeviceLibraryAt(const std::string& path) {
  return std::make_unique<LazyDeviceLibrary>(std::vector<std::string>{path}, path);
}

}  // namespace vizod
