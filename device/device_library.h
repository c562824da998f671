#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vizod {

// The device library as the program sees it. The generation run talks only to this interface,
// so tests hand it a fake; the real one imports the library by name at run time.
class DeviceLibrary {
 public:
  virtual ~DeviceLibrary() = default;
  virtual int16_t DetectarECF(int32_t reserved, int16_t* port, int32_t* speed) = 0;
  virtual uint8_t ConectarECF(int32_t reserved, uint8_t* record, int32_t size) = 0;
  virtual int16_t CapturarDispositivo(int32_t kind, int32_t reserved, char* buffer, int32_t size,
                                      int32_t reserved2, int32_t reserved3, int32_t reserved4) = 0;
  virtual int16_t ExtrairInformacoesECF(const char* path, uint8_t* record, int32_t size,
                                        int32_t reserved) = 0;
  virtual int16_t ArquivoEletronicoCOTEPE(const char* mfPath, const char* mfdPath,
                                          const char* output, const char* startDate,
                                          const char* endDate, int32_t options) = 0;

  // Four questions our own library answers beyond the five operations, and one request; a
  // library without them (the printer maker's) gives nothing, and callers then do without.

  // The serial port that the last detection found, as the library opened it ("/dev/ttyS1",
  // "COM2").
  virtual std::optional<std::string> DetectedPort() { return std::nullopt; }

  struct CaptureProgress {
    int32_t done = 0;   // bytes of the memory received so far
    int32_t total = 0;  // bytes the memory holds
  };
  // How far the capture that is under way has got; nothing when none is or the library cannot
  // tell. May be asked from another thread while a capture works.
  virtual std::optional<CaptureProgress> CaptureProgressNow() { return std::nullopt; }

  // The system's reason, in Portuguese, why the last operation called on this thread failed
  // ("não há espaço livre no disco", "sem permissão"); nothing when it succeeded or the failure
  // had no such reason. Ask right after the failed call, from the thread that made it.
  virtual std::optional<std::string> LastFailureReason() { return std::nullopt; }

  // Asks the capture, dump read or COTEPE file under way to stop soon, with its result -1
  // (DeviceResult::kInterrupted) and no file of its own left; call from another thread than the
  // one the operation works on. False when the library cannot stop an operation midway (the
  // operation then runs to its end) or has not been loaded yet.
  virtual bool CancelOperation() { return false; }

  // Whether the last dump read or COTEPE file asked for on this thread was trusted under the
  // sample printer's demonstration key, the library having no settings file of its own.
  virtual bool TrustsDemonstrationKey() { return false; }
};

// The library file's name: "KVMFD.DLL" on Windows, "libkvmfd.so" elsewhere.
const char* DeviceLibraryFileName();

// The real library, imported on first use: looked up in the program's folder, then on the
// system's search path. Opening never fails, so the program starts without the library; each
// operation loads the library when needed and throws UserError with a Portuguese text naming
// the library (and the operation) when it or the operation is missing.
std::unique_ptr<DeviceLibrary> OpenDeviceLibrary();

}  // namespace vizod
