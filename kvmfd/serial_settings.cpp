/*
 * Builds LinkSettings from the library's INI text. Every field starts at its default, and a key
 * replaces it only when the key is present, not empty and valid. A list that keeps no valid item
 * leaves the default, and so does a number out of range. LoadLinkSettings adds the reading of the
 * file and anchors a relative capture folder at the library's folder.
 */
#include "kvmfd/serial_settings.h"

#include "kvmfd/library_settings.h"
#include "kvmfd/serial_port.h"

#include <cctype>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string_view>

#include "base/folders.h"
#include "base/ini_file.h"
#include "base/parse.h"
#include "base/text.h"
#include "base/whole_file.h"

namespace kvmfd::link {

namespace {

std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> items;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    // Blank items are dropped: " a, ,b " gives a and b.
    item = vizod::Trim(item);
    if (!item.empty()) items.push_back(item);
  }
  return items;
}

// A whole number within [low, high], or nothing.
std::optional<long> ParseNumber(const std::string& text, long low, long high) {
  const auto value = vizod::ParseWholeNumber(text);
  // The bounds are inclusive: with 10 to 60000, 9 is refused and 60000 is kept.
  if (!value || *value < static_cast<std::uint64_t>(low) ||
      *value > static_cast<std::uint64_t>(high))
    return std::nullopt;
  return static_cast<long>(*value);
}

template <typename Apply>
void WithValue(const vizod::IniText& ini, const char* section, const char* key, Apply apply) {
  // An empty value counts as absent, so "Ports=" keeps the default.
  if (auto value = ini.Value(section, key); value && !value->empty()) apply(*value);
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
  // /tmp is used when the system reports no temporary folder.
  if (error) temp = "/tmp";
  return vizod::Utf8FromPath(temp / "kvmfd");
}

LinkSettings ParseLinkSettings(const std::string& text) {
  const vizod::IniText ini(text);
  LinkSettings settings;
  settings.ports = DefaultPorts();
  settings.speeds = DefaultSpeeds();
  settings.captureFolder = DefaultCaptureFolder();
  WithValue(ini, "Serial", "Ports", [&](const std::string& value) {
    if (auto ports = SplitList(value); !ports.empty()) settings.ports = ports;
  });
  WithValue(ini, "Serial", "Speeds", [&](const std::string& value) {
    std::vector<int32_t> speeds;
    // Items outside 300 to 4,000,000 are skipped one by one; only an empty result keeps the
    // default list.
    for (const auto& item : SplitList(value))
      if (auto n = ParseNumber(item, 300, 4'000'000)) speeds.push_back(static_cast<int32_t>(*n));
    if (!speeds.empty()) settings.speeds = speeds;
  });
  auto milliseconds = [&](const char* key, std::chrono::milliseconds& into) {
    WithValue(ini, "Serial", key, [&](const std::string& value) {
      // Both timeouts take 10 to 60,000 ms.
      if (auto n = ParseNumber(value, 10, 60'000)) into = std::chrono::milliseconds(*n);
    });
  };
  milliseconds("DetectTimeout", settings.detectTimeout);
  milliseconds("ReplyTimeout", settings.replyTimeout);
  WithValue(ini, "Serial", "Attempts", [&](const std::string& value) {
    // Attempts take 1 to 20.
    if (auto n = ParseNumber(value, 1, 20)) settings.attempts = static_cast<int>(*n);
  });
  WithValue(ini, "Capture", "Folder",
            [&](const std::string& value) { settings.captureFolder = value; });
  return settings;
}

LinkSettings LoadLinkSettings(const std::string& folder) {
  LinkSettings settings =
      ParseLinkSettings(kvmfd::ReadSettingsText(folder, vizod::DeviceResult::kOffline));
  // A relative capture folder belongs beside the library, not wherever the program was started.
  const std::filesystem::path capture = vizod::PathFromUtf8(settings.captureFolder);
  // An empty folder leaves a relative path as it is.
  if (capture.is_relative() && !folder.empty())
    settings.captureFolder = vizod::Utf8FromPath(vizod::PathFromUtf8(folder) / capture);
  return settings;
}

int16_t PortNumber(const std::string& path) {
  // Walks back over the trailing digits: /dev/ttyUSB12 gives 12.
  std::size_t begin = path.size();
  while (begin > 0 && std::isdigit(static_cast<unsigned char>(path[begin - 1]))) --begin;
  const std::string_view digits = std::string_view(path).substr(begin);
  // At most four digits keep the value within int16_t, at 9999 at the highest; longer runs give 0.
  if (digits.size() > 4) return 0;
  return static_cast<int16_t>(vizod::ParseWholeNumber(digits).value_or(0));
}

}  // namespace kvmfd::link
