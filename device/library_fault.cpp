/*
 * Tells, from a library file's first bytes, why it could not be loaded and what to do. KindOf
 * reads just enough of an ELF or PE header to learn the format, the width and whether the
 * processor is x86. LibraryLoadFault compares that with this build, and passes on the system's
 * reason only when nothing there is wrong. Every remedy names a package through PackageOfWidth.
 */
#include "device/library_fault.h"

#include <cstdint>

namespace vizod {

namespace {

constexpr int kProgramBits = sizeof(void*) * 8;

// A file's format, as far as its first bytes tell.
struct BinaryKind {
  enum Format { kElf, kPe, kOther } format = kOther;
  int bits = 0;              // 32 or 64; 0 when unknown
  bool thisMachine = false;  // for this processor family (x86 at either width)
};

// Reads `width` bytes from `at`, lowest byte first: bytes 0x4C, 0x01 give 0x014C.
uint32_t LittleEndian(std::string_view bytes, std::size_t at, std::size_t width) {
  uint32_t value = 0;
  for (std::size_t i = width; i-- > 0;)
    value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

BinaryKind KindOf(std::string_view bytes) {
  BinaryKind kind;
  // 20 bytes reach the ELF machine field at offsets 18 and 19; byte 4 is the class, 1 for 32-bit
  // and 2 for 64-bit.
  if (bytes.size() >= 20 && bytes.substr(0, 4) ==
                                "\x7f"
                                "ELF") {
    kind.format = BinaryKind::kElf;
    kind.bits = bytes[4] == 1 ? 32 : bytes[4] == 2 ? 64 : 0;
    const uint32_t machine = LittleEndian(bytes, 18, 2);
    kind.thisMachine = machine == 3 || machine == 62;  // EM_386, EM_X86_64
    return kind;
  }
  if (bytes.size() >= 64 && bytes.substr(0, 2) == "MZ") {
    const uint32_t header = LittleEndian(bytes, 0x3C, 4);
    // The four signature bytes and the two-byte machine field need header + 6 bytes, and the
    // 64-byte minimum keeps size - 6 from wrapping; an MZ file without them stays kOther.
    if (header <= bytes.size() - 6 && bytes.substr(header, 4) == std::string_view("PE\0\0", 4)) {
      kind.format = BinaryKind::kPe;
      const uint32_t machine = LittleEndian(bytes, header + 4, 2);
      // A 64-bit machine value other than x86's sets the width but not thisMachine, so it is
      // reported as another processor.
      kind.bits = machine == 0x14C ? 32 : machine == 0x8664 || machine == 0xAA64 ? 64 : 0;
      kind.thisMachine = machine == 0x14C || machine == 0x8664;
    }
  }
  return kind;
}

#if defined(_WIN32)
constexpr BinaryKind::Format kOwnFormat = BinaryKind::kPe;
constexpr const char* kOwnFormatName = "uma DLL do Windows";
#else
constexpr BinaryKind::Format kOwnFormat = BinaryKind::kElf;
constexpr const char* kOwnFormatName = "uma biblioteca do Linux";
#endif

std::string PackageOfWidth(int bits) {
#if defined(_WIN32)
  return bits == 32 ? "vizod-u-windows-i686" : "vizod-u-windows-x86_64";
#else
  // Linux has only a 64-bit package, so 32 gives an empty name and callers word the message
  // without one.
  return bits == 64 ? "vizod-u (amd64)" : std::string();
#endif
}

// What to do when the file is not one this program can use.
std::string Remedy() {
  return "reinstale o pacote " + ThisProgramsPackage() +
         " ou copie de novo a biblioteca do fabricante do ECF";
}

}  // namespace

std::string ThisProgramsPackage() {
  return PackageOfWidth(kProgramBits).empty() ? "vizod-u" : PackageOfWidth(kProgramBits);
}

std::string LibraryLoadFault(const std::string& path, std::string_view firstBytes,
                             const std::string& systemReason) {
  const BinaryKind kind = KindOf(firstBytes);
  const std::string start = "A biblioteca do ECF " + path;
  // Order matters: not a library, other system, other width on x86, other processor, and only then
  // the system's reason.
  if (kind.format == BinaryKind::kOther)
    return start + " não é " + kOwnFormatName + ": " + Remedy() + ".";
  if (kind.format != kOwnFormat)
    return start + " é para outro sistema (" +
           (kind.format == BinaryKind::kPe ? "Windows" : "Linux") + "): " + Remedy() + ".";
  if (kind.thisMachine && kind.bits != 0 && kind.bits != kProgramBits) {
    const std::string other = PackageOfWidth(kind.bits);
    std::string text = start + " é de " + std::to_string(kind.bits) + " bits e este VIZOD-U é de " +
                       std::to_string(kProgramBits) + " bits: ";
    // Example: a 64-bit Linux build meeting a 32-bit x86 library finds no package to offer, so it
    // asks for the maker's 64-bit library.
    if (other.empty())
      return text + "peça ao fabricante do ECF a biblioteca de " + std::to_string(kProgramBits) +
             " bits.";
    return text + "instale o pacote " + other + " (o VIZOD-U de " + std::to_string(kind.bits) +
           " bits) ou peça ao fabricante a biblioteca de " + std::to_string(kProgramBits) +
           " bits.";
  }
  if (!kind.thisMachine)
    return start + " é para outro processador: peça ao fabricante do ECF a biblioteca para PCs (" +
           std::to_string(kProgramBits) + " bits).";
  std::string text = start + " não pôde ser carregada";
  if (!systemReason.empty()) text += " (" + systemReason + ")";
  return text + ": " + Remedy() + ".";
}

std::string MissingOperationFault(const std::string& path, const std::string& operation,
                                  bool hasNone) {
  if (hasNone)
    return "O arquivo " + path +
           " não é a biblioteca do ECF: não tem nenhuma das suas operações (" + operation +
           ", ...): " + Remedy() + ".";
  return "Operação " + operation + " não encontrada na biblioteca do ECF " + path +
         ": a biblioteca é de outra versão; use a do fabricante do ECF ou " + Remedy() + ".";
}

}  // namespace vizod
