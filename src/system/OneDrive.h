#pragma once
// The OneDrive check of the system information: whether OneDrive runs and whether the launcher
// and its work folder lie inside the OneDrive folder.
#include <string>

namespace vlm {

// Three characters, each "1" (no) or "2" (yes): OneDrive.exe running; the launcher's executable
// inside the folder named by the environment variable "ONEDRIVE"; workFolder inside it. The last
// two are "00" when the variable is missing or empty. Asked anew at every call.
std::u16string OneDriveUsageStatus(const std::string& workFolder);

// True when the full path of `path` is the full path of `folder` or lies below it. Both are
// expanded by the system; the comparison is exact (case matters). A path that cannot be
// expanded is not inside.
bool PathStartsWith(const std::string& folder, const std::string& path);

}  // namespace vlm
