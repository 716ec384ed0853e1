#include "system/OneDrive.h"

#include "platform/Platform.h"
#include "system/SystemPorts.h"

namespace vlm {
namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

bool EqualsIgnoringAsciiCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

bool OneDriveRunning() {
  auto names = SysPorts().processes->ExecutableNames();
  if (!names) return false;
  for (const std::string& name : *names) {
    if (EqualsIgnoringAsciiCase(name, "OneDrive.exe")) return true;
  }
  return false;
}

}  // namespace

bool PathStartsWith(const std::string& folder, const std::string& path) {
  auto fullFolder = SysPorts().paths->FullPath(folder);
  auto fullPath = SysPorts().paths->FullPath(path);
  if (!fullFolder || !fullPath || fullFolder->empty()) return false;
  if (fullPath->compare(0, fullFolder->size(), *fullFolder) != 0) return false;
  if (fullPath->size() == fullFolder->size()) return true;
  // The prefix must end at a folder boundary, or "C:\Users\a\OneDriveBackup" would count as
  // inside "C:\Users\a\OneDrive". The folder's last character is judged in UTF-16, since in code
  // page 932 a backslash byte can be the second byte of a double-byte character.
  if (IsSeparator(static_cast<unsigned char>((*fullPath)[fullFolder->size()]))) return true;
  std::u16string wideFolder = Sys().codePage->ToWide(*fullFolder);
  return !wideFolder.empty() && IsSeparator(wideFolder.back());
}

std::u16string OneDriveUsageStatus(const std::string& workFolder) {
  std::u16string status = OneDriveRunning() ? u"2" : u"1";
  auto variable = Sys().environment->Get(u"ONEDRIVE");
  if (!variable || variable->empty()) return status + u"00";
  std::string folder = Sys().codePage->ToAnsi(*variable);
  status += PathStartsWith(folder, SysPorts().paths->ModuleFileName()) ? u"2" : u"1";
  status += PathStartsWith(folder, workFolder) ? u"2" : u"1";
  return status;
}

}  // namespace vlm
