#include "kvmfd/serial_settings.h"

#include "kvmfd/library_settings.h"
#include "kvmfd/serial_port.h"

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

template <typename Apply>
void WithValue(const std::string& text, const char* section, const char* key, Apply apply) {
  if (auto value = IniValue(text, section, key); value && !value->empty()) apply(*value);
}

}  // namespace

std::vector<std::string> DefaultPorts() {
  return SystemSerialPorts();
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
  WithValue(text, "Serial", "Ports", [&](const std::string& value) {
    if (auto ports = SplitList(value); !ports.empty()) settings.ports = ports;
  });
  WithValue(text, "Serial", "Speeds", [&](const std::string& value) {
    std::vector<int32_t> speeds;
    for (const auto& item : SplitList(value))
      if (auto n = ParseNumber(item, 300, 4'000'000)) speeds.push_back(static_cast<int32_t>(*n));
    if (!speeds.empty()) settings.speeds = speeds;
  });
  auto milliseconds = [&](const char* key, std::chrono::milliseconds& into) {
    WithValue(text, "Serial", key, [&](const std::string& value) {
      if (auto n = ParseNumber(value, 10, 60'000)) into = std::chrono::milliseconds(*n);
    });
  };
  milliseconds("DetectTimeout", settings.detectTimeout);
  milliseconds("ReplyTimeout", settings.replyTimeout);
  WithValue(text, "Serial", "Attempts", [&](const std::string& value) {
    if (auto n = ParseNumber(value, 1, 20)) settings.attempts = static_cast<int>(*n);
  });
  WithValue(text, "Capture", "Folder",
            [&](const std::string& value) { settings.captureFolder = value; });
  return settings;
}

LinkSettings LoadLinkSettings(const std::string& folder) {
  std::ifstream in(std::filesystem::path(folder) / kvmfd::kSettingsFileName, std::ios::binary);
  std::stringstream text;
  if (in) text << in.rdbuf();
  LinkSettings settings = ParseLinkSettings(text.str());
  // A relative capture folder belongs beside the library, not wherever the program was started.
  const std::filesystem::path capture(settings.captureFolder);
  if (capture.is_relative() && !folder.empty())
    settings.captureFolder = (std::filesystem::path(folder) / capture).string();
  return settings;
}

int16_t PortNumber(const std::string& path) {
  std::size_t begin = path.size();
  while (begin > 0 && std::isdigit(static_cast<unsigned char>(path[begin - 1]))) --begin;
  const std::string digits = path.substr(begin);
  if (digits.empty() || digits.size() > 4) return 0;
  return static_cast<int16_t>(std::stoi(digits));
}

}  // namespace kvmfd::link
