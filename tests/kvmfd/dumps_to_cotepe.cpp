// The COTEPE file that the built device library writes from a pair of dumps, and the IM that a
// run would convert it with, for comparing conversions made outside a run:
//   dumps_to_cotepe MF MFD YYYY-MM-DD YYYY-MM-DD COTEPE_FILE
// prints the IM's digits. The library is the build's (KVMFD_LIBRARY_PATH).
#include <chrono>
#include <cstdio>
#include <string>

#include "device/device_info.h"
#include "device/library_loader.h"
#include "device/short_date.h"

namespace {

std::chrono::year_month_day ParseDate(const std::string& text) {
  int year = 0;
  unsigned month = 0, day = 0;
  if (std::sscanf(text.c_str(), "%d-%u-%u", &year, &month, &day) != 3) return {};
  return std::chrono::year_month_day{std::chrono::year{year}, std::chrono::month{month},
                                     std::chrono::day{day}};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: dumps_to_cotepe MF MFD YYYY-MM-DD YYYY-MM-DD COTEPE_FILE\n");
    return 2;
  }
  const std::chrono::year_month_day start = ParseDate(argv[3]), end = ParseDate(argv[4]);
  if (!start.ok() || !end.ok()) {
    std::fprintf(stderr, "dumps_to_cotepe: bad date\n");
    return 2;
  }
  auto library = vizod::OpenDeviceLibraryAt(KVMFD_LIBRARY_PATH);
  vizod::DeviceInfo info;
  const int16_t read = library->ExtrairInformacoesECF(argv[1], info.data(), info.kSize, 0);
  if (read != 2) {
    std::fprintf(stderr, "dumps_to_cotepe: the MF dump was not read (%d)\n", read);
    return 1;
  }
  std::string im;
  for (const char c : info.UserIm(info.CurrentUser()).value_or(""))
    if (c >= '0' && c <= '9') im += c;
  const int16_t written = library->ArquivoEletronicoCOTEPE(argv[1], argv[2], argv[5],
                                                           vizod::FormatShortDate(start).c_str(),
                                                           vizod::FormatShortDate(end).c_str(), 28);
  if (written != 0) {
    std::fprintf(stderr, "dumps_to_cotepe: no COTEPE file (%d)\n", written);
    return 1;
  }
  std::printf("%s\n", im.c_str());
  return 0;
}
