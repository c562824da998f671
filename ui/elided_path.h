#pragma once

#include <functional>
#include <string>

namespace vizod {

// A path shown in a field narrower than it: folders taken out of its middle for "...", the
// first and the last ones kept as long as they fit, and the file's name always whole
// ("C:\Users\...\Dumps\ECF1.MFD"), so that two dumps in one folder never look the same. `fits`
// says whether a text fits the field. A path that fits, or has no folder to take out, comes back
// as it is.
std::string ElidedPath(const std::string& path,
                       const std::function<bool(const std::string&)>& fits);

}  // namespace vizod
