#include "run/run_messages.h"

#include <array>

namespace vizod {

namespace {

// Unicode code points of 0x80 to 0x9F in Windows-1252; its five unassigned bytes keep their own
// value, as Windows itself maps them.
// The errors a completion message shows; the check command lists them all.
constexpr std::size_t kErrorsShown = 5;

constexpr std::array<char32_t, 32> kWindows1252High{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

}  // namespace

std::string Windows1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    AppendUtf8(out, byte >= 0x80 && byte < 0xA0 ? kWindows1252High[byte - 0x80] : byte);
  }
  return out;
}

std::string IdentificationMessage(const DeviceInfo& identification, int16_t port, int32_t speed) {
  return "ECF detectado!\r\n\n"
         "   Modelo: " +
         Windows1252ToUtf8(identification.Model()) +
         "\r\n   FAB: " + Windows1252ToUtf8(identification.SerialNumber()) +
         "\r\n   MFD: " + Windows1252ToUtf8(identification.MfdSerial()) +
         "\r\n   Versão: " + Windows1252ToUtf8(identification.Firmware()) + "\r\n\n   Porta: COM" +
         std::to_string(port) + "\r\n   Velocidade: " + std::to_string(speed) + "\r\n\n";
}

std::string CompletionMessage(const std::string& rpsPath, const ConversionOutcome& conversion) {
  const RpsCheckReport& check = conversion.check;
  std::string text = "Gerado o arquivo " + rpsPath;
  if (check.errors == 0 && check.alerts == 0) return text;
  text += "\r\n\r\n" + FormatCheckSummary(check);
  const std::string command = "vizod-cli check " + rpsPath;
  if (check.Accepted()) return text + "\r\nPara ler os alertas: " + command;
  std::size_t shown = 0;
  for (const RpsFinding& finding : check.findings) {
    if (finding.severity != RpsSeverity::kError || shown == kErrorsShown) continue;
    text += "\r\n" + FormatFinding(finding);
    ++shown;
  }
  return text + "\r\nPara ver todas as ocorrências: " + command;
}

std::string TypedPathTooLongMessage(bool mf) {
  return std::string("Caminho do arquivo binário da ") + (mf ? "MF" : "MFD") +
         " longo demais (máximo de 511 caracteres).";
}

std::string InvalidSerialMessage(std::string_view serial) {
  // Control characters would garble the dialog; show them as "?".
  std::string shown(serial);
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
  return "Número de série do ECF inválido para nome de arquivo: \"" + Windows1252ToUtf8(shown) +
         "\"";
}

}  // namespace vizod
