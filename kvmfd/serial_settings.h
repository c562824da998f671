#pragma once

// The library's own settings, "KVMFD.INI" in the library's folder:
//
//   [Serial]
//   Ports=/dev/ttyUSB0,/dev/ttyS0      ports tried in this order (COM1.. on Windows)
//   Speeds=115200,9600                 speeds tried at each port, in this order
//   DetectTimeout=300                  milliseconds a port may take to answer while detecting
//   ReplyTimeout=1000                  milliseconds an answer may take beyond its transfer time
//   Attempts=4                         sends of one request, retransmissions included
//   [Capture]
//   Folder=/var/lib/kvmfd              where captured dumps are written (relative: to the
//                                      library's folder)
//
// Every key may be left out; the defaults below then apply.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace kvmfd::link {

struct LinkSettings {
  std::vector<std::string> ports;
  std::vector<int32_t> speeds;
  std::chrono::milliseconds detectTimeout{300};
  std::chrono::milliseconds replyTimeout{1000};
  int attempts = 4;
  std::string captureFolder;
};

// Settings from the text of a settings file, defaults where it says nothing usable.
LinkSettings ParseLinkSettings(const std::string& text);
// Settings from "KVMFD.INI" in `folder`; the defaults when there is no such file. A relative
// capture folder is taken from `folder`.
LinkSettings LoadLinkSettings(const std::string& folder);

std::vector<std::string> DefaultPorts();
std::vector<int32_t> DefaultSpeeds();
// "kvmfd" in the user's temporary folder.
std::string DefaultCaptureFolder();

// The number at the end of a port's device name: 7 for /dev/pts/7, 3 for COM3; 0 when none.
int16_t PortNumber(const std::string& path);

}  // namespace kvmfd::link
