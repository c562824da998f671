#pragma once

namespace vizod {

// The project's version, "1.0.0.1": set once, by the top CMakeLists.txt's project(), for the
// programs, their help, the window's caption and the packages.
inline constexpr const char* kVersion = VIZOD_VERSION;

}  // namespace vizod
