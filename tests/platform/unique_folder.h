#pragma once

#include <filesystem>
#include <string>

namespace vizod::test {

// Makes a new, empty folder under the system's temporary folder, named `prefix` and a random
// suffix; never one that existed before.
std::filesystem::path MakeUniqueFolder(const std::string& prefix);

}  // namespace vizod::test
