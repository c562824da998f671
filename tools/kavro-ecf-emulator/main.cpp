// kavro-ecf-emulator: a printer on a pseudo-terminal. Prints the port it serves on the first line
// of its output, then answers the serial link from a pair of dumps until it is stopped.

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>

#include "base/parse.h"
#include "base/whole_file.h"
#include "kvmfd/device_failure.h"
#include "kvmfd/dump_format.h"
#include "printer_emulator.h"

namespace {

using kvmfd::emulator::Options;

const char* const kUsage =
    "usage: kavro-ecf-emulator --mf FILE --mfd FILE [--baud N] [--unpaced]\n"
    "       [--model T] [--fab T] [--mfd-serial T] [--firmware T]\n"
    "       [--no-answer] [--answer-speed N] [--silence-after N] [--damage-once]\n"
    "       [--damage-always] [--slow]\n"
    "The identity comes from the MF dump; the text options replace parts of it.\n";

std::vector<uint8_t> ReadBytes(const std::string& path) {
  const std::string bytes = vizod::ReadWholeFileOrThrow(path);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

long ParseCount(const std::string& option, const char* text) {
  const auto value = vizod::ParseWholeNumber(text);
  if (!value || *value > 100'000'000) throw std::runtime_error(option + " needs a whole number");
  return static_cast<long>(*value);
}

// The printer tells who it is from its own fiscal memory; a memory that is no readable MF dump
// (a test's plain bytes) leaves a made-up identity that the options can replace.
kvmfd::link::Identity IdentityOf(const std::vector<uint8_t>& mf) {
  const kvmfd::link::Identity madeUp{"KAVRO EMULADA", "KV000000000000000001",
                                     "KVMFD0000000000000001", "01.00.00"};
  try {
    const kvmfd::Dump dump = kvmfd::ReadDump(mf);
    if (!dump.mf) return madeUp;
    const auto& id = dump.mf->id;
    return {id.model, id.serial, id.mfdSerial, id.firmware};
  } catch (const kvmfd::DeviceFailure&) {
    return madeUp;
  }
}

Options ParseOptions(int argc, char** argv) {
  Options options;
  std::string mf, mfd;
  std::optional<std::string> model, fab, mfdSerial, firmware;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) throw std::runtime_error(option + " needs a value");
      return argv[++i];
    };
    if (option == "--mf")
      mf = value();
    else if (option == "--mfd")
      mfd = value();
    else if (option == "--baud")
      options.baud = static_cast<int32_t>(ParseCount(option, value()));
    else if (option == "--unpaced")
      options.paced = false;
    else if (option == "--model")
      model = value();
    else if (option == "--fab")
      fab = value();
    else if (option == "--mfd-serial")
      mfdSerial = value();
    else if (option == "--firmware")
      firmware = value();
    else if (option == "--no-answer")
      options.faults.noAnswer = true;
    else if (option == "--answer-speed")
      options.faults.answerSpeed = static_cast<int32_t>(ParseCount(option, value()));
    else if (option == "--silence-after")
      options.faults.silenceAfter = ParseCount(option, value());
    else if (option == "--damage-once")
      options.faults.damageOnce = true;
    else if (option == "--damage-always")
      options.faults.damageAlways = true;
    else if (option == "--slow")
      options.faults.slow = true;
    else
      throw std::runtime_error("unknown option " + option);
  }
  if (mf.empty() || mfd.empty()) throw std::runtime_error("--mf and --mfd are needed");
  if (options.baud < 50) throw std::runtime_error("--baud is too low");
  options.mf = ReadBytes(mf);
  options.mfd = ReadBytes(mfd);
  options.identity = IdentityOf(options.mf);
  if (model) options.identity.model = *model;
  if (fab) options.identity.serial = *fab;
  if (mfdSerial) options.identity.mfdSerial = *mfdSerial;
  if (firmware) options.identity.firmware = *firmware;
  return options;
}

// Opens the pseudo-terminal and keeps its slave side open as well, so that the master does not
// see a hang-up each time the library closes the port between two operations.
int OpenTerminal(std::string& slavePath, int& slave) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
    throw std::runtime_error(std::string("cannot open a pseudo-terminal: ") + std::strerror(errno));
  const char* name = ptsname(master);
  if (name == nullptr) throw std::runtime_error("the pseudo-terminal has no name");
  slavePath = name;
  slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios tio{};
  if (slave < 0 || tcgetattr(slave, &tio) != 0)
    throw std::runtime_error("cannot open " + slavePath);
  // Until the library configures the port, no echo or line editing may turn answers into input.
  cfmakeraw(&tio);
  tcsetattr(slave, TCSANOW, &tio);
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  return master;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    Options options = ParseOptions(argc, argv);
    std::string slavePath;
    int slave = -1;
    const int master = OpenTerminal(slavePath, slave);
    std::cout << slavePath << std::endl;
    kvmfd::emulator::PrinterEmulator emulator(master, std::move(options));
    emulator.Serve();
    close(slave);
    close(master);
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "kavro-ecf-emulator: " << error.what() << "\n" << kUsage;
    return 2;
  }
}
