#include "kvmfd/serial_settings.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace kvmfd::link {

namespace {

std::string Trim(const std::string& text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= 32) ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32) --end;
  return text.substr(begin, end - begin);
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> items;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    item = Trim(item);
    if (!item.empty()) items.push_back(item);
  }
  return items;
}

// A whole number within [low, high], or nothing.
std::optional<long> ParseNumber(const std::string& text, long low, long high) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  const long value = std::stol(text);
  if (value < low || value > high) return std::nullopt;
  return value;
}

void ApplySetting(LinkSettings& settings, const std::string& section, const std::string& key,
                  const std::string& value) {
  if (section == "serial" && key == "ports") {
    auto ports = SplitList(value);
    if (!ports.empty()) settings.ports = ports;
  } else if (section == "serial" && key == "speeds") {
    std::vector<int32_t> speeds;
    for (const auto& item : SplitList(value))
      if (auto n = ParseNumber(item, 300, 4'000'000)) speeds.push_back(static_cast<int32_t>(*n));
    if (!speeds.empty()) settings.speeds = speeds;
  } else if (section == "serial" && key == "detecttimeout") {
    if (auto n = ParseNumber(value, 10, 60'000))
      settings.detectTimeout = std::chrono::milliseconds(*n);
  } else if (section == "serial" && key == "replytimeout") {
    if (auto n = ParseNumber(value, 10, 60'000))
      settings.replyTimeout = std::chrono::milliseconds(*n);
  } else if (section == "serial" && key == "attempts") {
    if (auto n = ParseNumber(value, 1, 20)) settings.attempts = static_cast<int>(*n);
  } else if (section == "capture" && key == "folder") {
    if (!value.empty()) settings.captureFolder = value;
  }
}

}  // namespace

std::vector<std::string> DefaultPorts() {
  std::vector<std::string> ports;
#if defined(_WIN32)
  for (int n = 1; n <= 16; ++n) ports.push_back("COM" + std::to_string(n));
#else
  // Only the devices this machine has; numbered ports in their numeric order.
  for (const char* prefix : {"/dev/ttyUSB", "/dev/ttyACM", "/dev/ttyS"}) {
    for (int n = 0; n < 32; ++n) {
      std::string path = prefix + std::to_string(n);
      std::error_code error;
      if (std::filesystem::exists(path, error)) ports.push_back(path);
    }
  }
#endif
  return ports;
}

std::vector<int32_t> DefaultSpeeds() {
  return {115200, 57600, 38400, 19200, 9600};
}

std::string DefaultCaptureFolder() {
  std::error_code error;
  std::filesystem::path temp = std::filesystem::temp_directory_path(error);
  if (error) temp = "/tmp";
  return (temp / "kvmfd").string();
}

LinkSettings ParseLinkSettings(const std::string& text) {
  LinkSettings settings;
  settings.ports = DefaultPorts();
  settings.speeds = DefaultSpeeds();
  settings.captureFolder = DefaultCaptureFolder();
  std::stringstream in(text);
  std::string line, section;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[' && line.back() == ']') {
      section = Lower(Trim(line.substr(1, line.size() - 2)));
      continue;
    }
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    ApplySetting(settings, section, Lower(Trim(line.substr(0, equals))),
                 Trim(line.substr(equals + 1)));
  }
  return settings;
}

LinkSettings LoadLinkSettings(const std::string& folder) {
  std::ifstream in(std::filesystem::path(folder) / kSettingsFileName, std::ios::binary);
  std::stringstream text;
  if (in) text << in.rdbuf();
  return ParseLinkSettings(text.str());
}

std::string LibraryFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&LibraryFolder), &info) == 0 || info.dli_fname == nullptr)
    return {};
  std::error_code error;
  auto path = std::filesystem::canonical(info.dli_fname, error);
  if (error) path = std::filesystem::path(info.dli_fname);
  return path.parent_path().string() + "/";
}

int16_t PortNumber(const std::string& path) {
  std::size_t begin = path.size();
  while (begin > 0 && std::isdigit(static_cast<unsigned char>(path[begin - 1]))) --begin;
  const std::string digits = path.substr(begin);
  if (digits.empty() || digits.size() > 4) return 0;
  return static_cast<int16_t>(std::stoi(digits));
}

}  // namespace kvmfd::link
