#pragma once

// The five C operations of the fiscal device library, as it exports them, and five optional
// exports of our own library. Integers are 32-bit,
// texts zero-terminated 8-bit strings; results are read at the width given here.

#include <cstdint>

#if defined(_WIN32)
// The convention of DLLs made for Delphi and Visual Basic callers. KVMFD.DLL names its exports in
// kvmfd/kvmfd.def, without the decoration (@12 ...) that __declspec(dllexport) would add.
#define KVMFD_CALL __stdcall
#define KVMFD_EXPORT
#else
#define KVMFD_CALL
#define KVMFD_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

// Nonzero: a printer was found; its port number and speed are stored.
using KAVRO_DetectarECF_t = int16_t(KVMFD_CALL*)(int32_t reserved, int16_t* port, int32_t* speed);
// Nonzero: `record` (of `size` bytes, laid out as DeviceInfo) holds the printer's identification.
using KAVRO_ConectarECF_t = uint8_t(KVMFD_CALL*)(int32_t reserved, uint8_t* record, int32_t size);
// kind 2 MF, 1 MFD. 0: captured; `buffer` holds the zero-terminated path of the dump file.
using KAVRO_CapturarDispositivo_t = int16_t(KVMFD_CALL*)(int32_t kind, int32_t reserved,
                                                         char* buffer, int32_t size,
                                                         int32_t reserved2, int32_t reserved3,
                                                         int32_t reserved4);
// 2 for an MF dump, 1 for an MFD dump, any other value a failure; `record` is refilled.
using KAVRO_ExtrairInformacoesECF_t = int16_t(KVMFD_CALL*)(const char* path, uint8_t* record,
                                                           int32_t size, int32_t reserved);
// 0: the COTEPE file for the period was written at `output`; else a device result code.
using KAVRO_ArquivoEletronicoCOTEPE_t = int16_t(KVMFD_CALL*)(const char* mfPath,
                                                             const char* mfdPath,
                                                             const char* output,
                                                             const char* startDate,
                                                             const char* endDate, int32_t options);

// Optional exports of our own library, looked up by the caller only if present.
// Nonzero: `buffer` (of `size` bytes) holds the zero-terminated path of the port that the last
// detection found; 0 when no printer was detected or the path does not fit.
using KVMFD_PortaDetectada_t = int16_t(KVMFD_CALL*)(char* buffer, int32_t size);
// Nonzero while a capture is under way and knows the memory's size: `done` and `total` bytes.
using KVMFD_ProgressoCaptura_t = int16_t(KVMFD_CALL*)(int32_t* done, int32_t* total);
// Nonzero: `buffer` (of `size` bytes) holds the system's reason, zero-terminated UTF-8, for the
// failure of the last operation this thread called ("não há espaço livre no disco"); 0 when it
// succeeded, its failure had no such reason, or the reason does not fit.
using KVMFD_MotivoUltimaFalha_t = int16_t(KVMFD_CALL*)(char* buffer, int32_t size);
// Asks the capture, dump read or COTEPE file under way to stop, from any thread; it then answers
// -1 (kInterrupted) within a fraction of a second, leaving no file of its own behind. A request
// made while nothing works is forgotten when the next operation starts. Always 1.
using KVMFD_CancelarOperacao_t = int16_t(KVMFD_CALL*)();
// Nonzero when the last dump read or COTEPE file this thread asked for trusted the sample
// printer's demonstration key, because the library has no settings file of its own.
using KVMFD_ChaveDemonstracao_t = int16_t(KVMFD_CALL*)();
}
